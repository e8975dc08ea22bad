// SPDX-License-Identifier: MIT
#include "platform/gathering_file_system.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/real_file_system.h"
#include "run_harness.h"
#include "scratch_dir.h"

namespace tamzo {
namespace {

using testing::ScratchDir;

struct Gathering {
  ScratchDir dir;
  RealFileSystem real{DriveMap::Parse("C=" + dir.Path().string()), "/"};
  GatheringFileSystem fs{real};

  GatheredFile Gather(const char* name, bool sizeOnly, size_t maxBytes) {
    GatheredFile file;
    EXPECT_FALSE(fs.Gather(name, sizeOnly, 0, maxBytes, &file, nullptr)) << name;
    return file;
  }
  uint64_t Size(const char* name) {
    uint64_t size = 0;
    EXPECT_FALSE(fs.Size(name, &size)) << name;
    return size;
  }
  std::string Read(FileId id, uint64_t offset, size_t n) {
    std::string bytes(n, '\0');
    size_t got = 0;
    EXPECT_FALSE(fs.Read(id, offset, bytes.data(), n, &got));
    bytes.resize(got);
    return bytes;
  }
  uint64_t Length(FileId id) {
    uint64_t length = 0;
    EXPECT_FALSE(fs.Length(id, &length));
    return length;
  }
};

// The files change on disk after they were gathered: what the operations give tells
// whether they were served from what was gathered or from the disk.
TEST(GatheringFileSystem, ServesEachOfferedFileOnceAndReadsPastItFromTheDisk) {
  Gathering g;
  g.dir.Write("LIST", std::string(96 * 3, 'L'));
  g.dir.Write("BASE", "0123456789AB-and-more");
  g.dir.Write("DOORS", "ONE\r\nTWO\r\n");
  std::vector<GatheredFile> files = {g.Gather("C:\\LIST", true, 0), g.Gather("C:\\BASE", false, 12),
                                     g.Gather("c:\\doors", false, 64 * 1024)};
  g.dir.Write("LIST", std::string(96, 'L'));
  g.dir.Write("BASE", "abcdefghijklmnopqrstuvwxyz0123");
  g.dir.Write("DOORS", "CHANGED\r\n");
  g.fs.Offer(std::move(files));

  EXPECT_EQ(g.Size("C:\\LIST"), 96u * 3) << "served";
  EXPECT_EQ(g.Size("C:\\LIST"), 96u) << "once";

  FileId doors = 0;
  ASSERT_FALSE(g.fs.Open("C:\\DOORS", OpenMode::kRead, Create::kNo, &doors));
  EXPECT_EQ(g.Length(doors), 10u);
  EXPECT_EQ(g.Read(doors, 0, 4096), "ONE\r\nTWO\r\n") << "a list gathered whole";
  g.fs.Close(doors);

  FileId base = 0;
  ASSERT_FALSE(g.fs.Open("C:\\BASE", OpenMode::kRead, Create::kNo, &base));
  EXPECT_EQ(g.Read(base, 8, 4), "89AB") << "within what was gathered";
  EXPECT_EQ(g.Length(base), 30u) << "not taken with the first bytes: measured on disk";
  EXPECT_EQ(g.Read(base, 8, 8), "ijklmnop") << "past them: from the disk";
  g.fs.Close(base);

  ASSERT_FALSE(g.fs.Open("C:\\DOORS", OpenMode::kRead, Create::kNo, &doors));
  EXPECT_EQ(g.Read(doors, 0, 4096), "CHANGED\r\n") << "once";
  g.fs.Close(doors);
}

TEST(GatheringFileSystem, OnlyReadingOpensAreServedAndDroppedOffersAreNot) {
  Gathering g;
  g.dir.Write("LIST", "gathered");
  g.dir.Write("BASE", "gathered");
  std::vector<GatheredFile> files = {g.Gather("C:\\LIST", true, 0),
                                     g.Gather("C:\\BASE", false, 64)};
  g.dir.Write("LIST", "on disk now");
  g.dir.Write("BASE", "on disk now");
  g.fs.Offer(std::move(files));
  FileId id = 0;
  ASSERT_FALSE(g.fs.Open("C:\\BASE", OpenMode::kReadWrite, Create::kNo, &id));
  EXPECT_EQ(g.Read(id, 0, 64), "on disk now");
  g.fs.Close(id);
  g.fs.DropOffers();
  EXPECT_EQ(g.Size("C:\\LIST"), 11u);
  ASSERT_FALSE(g.fs.Open("C:\\BASE", OpenMode::kRead, Create::kNo, &id));
  EXPECT_EQ(g.Read(id, 0, 64), "on disk now");
  g.fs.CloseAll();
}

}  // namespace
}  // namespace tamzo
