// SPDX-License-Identifier: MIT
// The commit's own steps, each failed through the fault seam: the files it puts in
// place are all old or all new, and a failed commit can be tried again.
#include "platform/file_commit.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/faulty_file_system.h"
#include "platform/real_file_system.h"
#include "run_harness.h"
#include "scratch_dir.h"

namespace tamzo {
namespace {

using testing::ScratchDir;

constexpr char kJournal[] = "C:\\TAMZO.JNL";

// Two old files on drive C and their replacements started, as a run leaves them for
// its commit.
struct Committing {
  Committing() {
    for (const char* name : {"TABLE", "MENU"}) dir.Write(name, std::string("old ") + name);
    for (const char* name : {"C:\\TABLE", "C:\\MENU"}) {
      FileId id = 0;
      EXPECT_FALSE(commit.CreateTemp(name, &id));
      const std::string bytes = std::string("new ") + (name + 3);
      EXPECT_FALSE(faulty.Append(id, bytes.data(), bytes.size()));
      group.push_back(faulty.FinishTemp(id));
      ids.push_back(id);
    }
  }
  ~Committing() {
    for (FileId id : ids) faulty.DiscardTemp(id);
  }
  // "old" or "new" when both files are, else "mixed".
  std::string State() const {
    const std::string table = dir.Read("TABLE"), menu = dir.Read("MENU");
    if (table == "old TABLE" && menu == "old MENU") return "old";
    if (table == "new TABLE" && menu == "new MENU") return "new";
    return "mixed: " + table + ", " + menu;
  }
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      const std::string name = entry.path().filename().string();
      if (name != "TABLE" && name != "MENU") names.push_back(name);
    }
    return names;
  }

  ScratchDir dir;
  RealFileSystem real{DriveMap::Parse("C=" + dir.Path().string()), "/"};
  FaultyFileSystem faulty{real};
  FileCommit commit{faulty};
  std::vector<HostReplacement> group;
  std::vector<FileId> ids;
};

TEST(FileCommit, AnyOfItsPrimitivesFailingLeavesAllOldOrAllNew) {
  const struct {
    const char* what;
    FsOp op;
  } primitives[] = {
      {"sync of a file", FsOp::kReplace},
      {"look at a name", FsOp::kInspect},
      {"link", FsOp::kLink},
      {"journal's write", FsOp::kWriteHost},
      {"rename", FsOp::kRename},
      {"unlink", FsOp::kUnlink},
      {"sync of a directory", FsOp::kSyncDirectory},
  };
  for (const auto& primitive : primitives) {
    int fired = 0;
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(std::string(primitive.what) + ", call " + std::to_string(nth));
      Committing c;
      c.faulty.Arm(primitive.op, nth, kDeviceIo);
      size_t failed = 0;
      Failure failure = c.commit.Replace(c.group, kJournal, &failed);
      if (!c.faulty.Fired()) {
        EXPECT_FALSE(failure);
        EXPECT_EQ(c.State(), "new");
        break;
      }
      ++fired;
      // A failure the commit reports leaves the old files; one it goes past, the new.
      EXPECT_EQ(c.State(), failure ? "old" : "new");
      if (failure) {
        EXPECT_EQ(failure.code, kDeviceIo);
      }
    }
    EXPECT_GT(fired, 0) << primitive.what;
  }
}

// A temporary file that was synced as it was finished is not synced again; every other
// one is, once.
TEST(FileCommit, SyncsEachTemporaryFileNotSyncedYetOnce) {
  const struct {
    bool tableSynced;
    const char* counted;
    int syncs;
  } cases[] = {{false, "TABLE", 1}, {false, "MENU", 1}, {true, "TABLE", 0}, {true, "MENU", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.counted) + (c.tableSynced ? ", the table synced before" : ""));
    Committing committing;
    committing.group[0].synced = c.tableSynced;
    committing.faulty.Arm(FsOp::kReplace, INT_MAX, kDeviceIo, FaultSpan::kOnce, c.counted);
    EXPECT_FALSE(committing.commit.Replace(committing.group, kJournal));
    EXPECT_EQ(committing.State(), "new");
    EXPECT_EQ(committing.faulty.Calls(), c.syncs);
  }
}

// A name the commit cannot look at is a failure, never a missing file: an old file taken
// as none would be removed when a later rename fails and the commit is undone.
TEST(FileCommit, ANameItCannotLookAtFailsItWithTheOldFilesKept) {
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE("look " + std::to_string(nth));
    Committing c;
    c.faulty.Arm(FsOp::kInspect, nth, kDeviceIo);
    c.faulty.ArmAlso(FsOp::kRename, 2, kDeviceIo);
    const Failure failure = c.commit.Replace(c.group, kJournal);
    if (c.faulty.Calls() < nth) break;
    EXPECT_EQ(failure.code, kDeviceIo);
    EXPECT_EQ(c.State(), "old");
  }
}

// The menu's rename fails after the table's went through: the table goes back, the
// journal and the backups go, and both new files keep their temporary names, so that
// the error handler's retry puts them in place.
TEST(FileCommit, ARenameThatFailsPutsTheOthersBackAndTheRetryPutsAllInPlace) {
  Committing c;
  c.faulty.Arm(FsOp::kRename, 2, kDeviceIo);
  size_t failed = 0;
  Failure failure = c.commit.Replace(c.group, kJournal, &failed);
  ASSERT_TRUE(c.faulty.Fired());
  EXPECT_EQ(failure.code, kDeviceIo);
  EXPECT_EQ(failed, 1u);
  EXPECT_EQ(c.State(), "old");
  std::vector<std::string> left = c.Leftovers();
  EXPECT_EQ(left.size(), 2u);
  for (const HostReplacement& r : c.group) {
    EXPECT_TRUE(std::filesystem::exists(r.temp)) << r.temp;
  }
  EXPECT_FALSE(c.commit.Replace(c.group, kJournal));
  EXPECT_EQ(c.State(), "new");
  EXPECT_TRUE(c.Leftovers().empty()) << c.Leftovers().front();
}

}  // namespace
}  // namespace tamzo
