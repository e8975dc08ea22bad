// SPDX-License-Identifier: MIT
#include "platform/real_file_system.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "lock_holder.h"
#include "platform/file_commit.h"
#include "run_harness.h"

namespace tamzo {
namespace {

using testing::ScratchDir;

std::vector<std::string> Entries(const std::string& hostDir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(hostDir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadAll(RealFileSystem& fs, FileId id) {
  uint64_t length = 0;
  EXPECT_FALSE(fs.Length(id, &length));
  std::string bytes(length, '\0');
  size_t got = 0;
  EXPECT_FALSE(fs.Read(id, 0, bytes.data(), bytes.size(), &got));
  bytes.resize(got);
  return bytes;
}

class RealFileSystemTest : public ::testing::Test {
 protected:
  RealFileSystem Drives(const std::string& cwd = "/") {
    return RealFileSystem(DriveMap::Parse("C=" + dir_.At("c") + ";D=" + dir_.At("d")), cwd);
  }
  std::string Host(RealFileSystem& fs, std::string_view dos,
                   PathPurpose purpose = PathPurpose::kExisting) {
    std::string host;
    Failure failure = fs.HostPath(dos, purpose, &host);
    return failure ? "failure " + std::to_string(failure.code) : host;
  }

  ScratchDir dir_;
};

// The first bytes of a file, taken into a buffer reused from file to file: all of a short
// one, and of a long one as much as was asked, whatever the sizes around the page the
// read starts in.
TEST_F(RealFileSystemTest, GatherTakesTheFirstBytesOfFilesOfEverySize) {
  RealFileSystem fs = Drives();
  constexpr size_t kAsked = 64 * 1024;
  GatheredFile file;
  for (size_t size : {size_t{0}, size_t{10}, size_t{4095}, size_t{4096}, size_t{4097},
                      kAsked - 1, kAsked, kAsked + 1, size_t{200'000}}) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
    dir_.Write("c/LIST", bytes);
    ASSERT_FALSE(fs.Gather("C:\\LIST", false, 0, kAsked, &file, nullptr)) << size;
    EXPECT_EQ(file.bytes, bytes.substr(0, kAsked)) << size;
    EXPECT_EQ(file.complete, size < kAsked) << size;
    if (size < kAsked) {
      EXPECT_EQ(file.size, size) << size;
    }
  }
}

// A whole file read by the commit's primitives: all of it up to the limit, in memory as
// large as the file, not as the limit (a level menu is read with a limit of 64 MiB).
TEST_F(RealFileSystemTest, ReadHostFileTakesAsMuchMemoryAsTheFileHolds) {
  RealFileSystem fs = Drives();
  constexpr size_t kLimit = size_t{1} << 26;
  for (size_t size : {size_t{0}, size_t{10}, size_t{4097}, size_t{200'000}}) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
    dir_.Write("c/MENU", bytes);
    std::string read;
    HostFileInfo info;
    ASSERT_FALSE(fs.ReadHostFile(dir_.At("c/MENU"), kLimit, &read, &info)) << size;
    EXPECT_EQ(read, bytes) << size;
    EXPECT_LT(read.capacity(), 2 * size + 4096) << size;
    // And no more than the limit asks.
    ASSERT_FALSE(fs.ReadHostFile(dir_.At("c/MENU"), 7, &read, &info)) << size;
    EXPECT_EQ(read, bytes.substr(0, 7)) << size;
  }
}

TEST_F(RealFileSystemTest, FindsEveryComponentWithoutRegardToLetterCase) {
  dir_.Write("c/pcb/Main/cnames.@@@", "names");
  RealFileSystem fs = Drives();
  FileId id = 0;
  ASSERT_FALSE(fs.Open("C:\\PCB\\MAIN\\CNAMES.@@@", OpenMode::kRead, Create::kNo, &id));
  EXPECT_EQ(ReadAll(fs, id), "names");
  EXPECT_EQ(Host(fs, "c:\\Pcb\\main\\Cnames.@@@"), dir_.At("c/pcb/Main/cnames.@@@"));
}

TEST_F(RealFileSystemTest, ANewFileKeepsTheProgramsSpellingInsideAFoldedDirectory) {
  dir_.MakeDir("c/pcb/Gen");
  RealFileSystem fs = Drives();
  FileId id = 0;
  ASSERT_FALSE(fs.Open("C:\\PCB\\GEN\\NewFile.Txt", OpenMode::kAppend, Create::kYes, &id));
  ASSERT_FALSE(fs.Append(id, "x", 1));
  fs.Close(id);
  EXPECT_EQ(Entries(dir_.At("c/pcb/Gen")), std::vector<std::string>{"NewFile.Txt"});
}

TEST_F(RealFileSystemTest, ReusesAnExistingFileOfOtherLetterCaseInsteadOfAddingATwin) {
  dir_.Write("c/Gen/cnfn", "old menu");
  dir_.Write("c/Gen/cmd.lst", "old list");
  RealFileSystem fs = Drives();

  FileId id = 0;
  ASSERT_FALSE(fs.CreateTemp("C:\\GEN\\CNFN", &id));
  ASSERT_FALSE(fs.Append(id, "new menu", 8));
  ASSERT_FALSE(FileCommit(fs).Replace({fs.FinishTemp(id)}, ""));
  fs.DiscardTemp(id);

  ASSERT_FALSE(fs.Open("C:\\GEN\\CMD.LST", OpenMode::kAppend, Create::kYes, &id));
  ASSERT_FALSE(fs.Append(id, "+", 1));
  fs.Close(id);

  EXPECT_EQ(Entries(dir_.At("c/Gen")), (std::vector<std::string>{"cmd.lst", "cnfn"}));
  EXPECT_EQ(dir_.Read("c/Gen/cnfn"), "new menu");
  EXPECT_EQ(dir_.Read("c/Gen/cmd.lst"), "old list+");
}

TEST_F(RealFileSystemTest, FilesTheProgramCreatesAreFoundDespiteTheCachedListing) {
  dir_.Write("c/Work/old.txt", "x");
  RealFileSystem fs = Drives();
  // The first lookups cache the directory's listing.
  ASSERT_TRUE(fs.Exists("C:\\WORK\\OLD.TXT"));
  ASSERT_FALSE(fs.Exists("C:\\WORK\\NEW.TXT"));

  FileId id = 0;
  ASSERT_FALSE(fs.Open("C:\\WORK\\New.txt", OpenMode::kAppend, Create::kYes, &id));
  fs.Close(id);
  EXPECT_TRUE(fs.Exists("C:\\WORK\\NEW.TXT"));

  ASSERT_FALSE(fs.CreateTemp("C:\\WORK\\MENU", &id));
  ASSERT_FALSE(FileCommit(fs).Replace({fs.FinishTemp(id)}, ""));
  fs.DiscardTemp(id);
  EXPECT_TRUE(fs.Exists("C:\\work\\menu"));

  ASSERT_FALSE(fs.Remove("C:\\WORK\\OLD.TXT"));
  EXPECT_FALSE(fs.Exists("C:\\WORK\\OLD.TXT"));
  ASSERT_FALSE(fs.Open("C:\\WORK\\OLD.TXT", OpenMode::kAppend, Create::kYes, &id));
  fs.Close(id);
  EXPECT_TRUE(fs.Exists("C:\\WORK\\old.txt"));
  EXPECT_EQ(Entries(dir_.At("c/Work")), (std::vector<std::string>{"MENU", "New.txt", "OLD.TXT"}));
}

TEST_F(RealFileSystemTest, AnUnmappedDriveIsDeviceUnavailableSayingHowToMapIt) {
  RealFileSystem fs = Drives();
  FileId id = 0;
  for (Create create : {Create::kNo, Create::kYes}) {
    Failure failure = fs.Open("Q:\\PCB\\X", OpenMode::kRead, create, &id);
    EXPECT_EQ(failure.code, kDeviceUnavailable);
    EXPECT_NE(failure.detail.find("Q:"), std::string::npos) << failure.detail;
    EXPECT_NE(failure.detail.find("KORVATH_DRIVES"), std::string::npos) << failure.detail;
  }
  EXPECT_TRUE(fs.Paths().NamesUnmappedDrive("q:\\X"));
  EXPECT_FALSE(fs.Paths().NamesUnmappedDrive("c:\\X"));
  EXPECT_FALSE(fs.Exists("Q:\\PCB\\X"));

  RealFileSystem none(DriveMap::Parse(""), "/");
  Failure failure = none.Open("\\X", OpenMode::kRead, Create::kNo, &id);
  EXPECT_EQ(failure.code, kDeviceUnavailable);
  EXPECT_NE(failure.detail.find("KORVATH_DRIVES"), std::string::npos) << failure.detail;

  RealFileSystem malformed(DriveMap::Parse("C:/srv"), "/");
  failure = malformed.Open("C:\\X", OpenMode::kRead, Create::kNo, &id);
  EXPECT_EQ(failure.code, kDeviceUnavailable);
  EXPECT_NE(failure.detail.find("\"C:/srv\""), std::string::npos) << failure.detail;
}

TEST_F(RealFileSystemTest, MapsMissingPartsAndDirectoriesToTheirFailureCodes) {
  dir_.Write("c/Pcb/file.txt", "x");
  dir_.MakeDir("c/Pcb/Sub");
  RealFileSystem fs = Drives();
  struct Case {
    const char* path;
    OpenMode mode;
    Create create;
    int code;
  } cases[] = {
      {"C:\\PCB\\MISSING.TXT", OpenMode::kRead, Create::kNo, kFileNotFound},
      {"C:\\NODIR\\FILE.TXT", OpenMode::kRead, Create::kNo, kPathNotFound},
      {"C:\\NODIR\\FILE.TXT", OpenMode::kAppend, Create::kYes, kPathNotFound},
      {"C:\\PCB\\FILE.TXT\\X", OpenMode::kRead, Create::kNo, kPathNotFound},
      {"C:\\PCB\\SUB", OpenMode::kRead, Create::kNo, kPathFileAccess},
      {"C:\\PCB\\SUB", OpenMode::kReadWrite, Create::kNo, kPathFileAccess},
      {"C:\\PCB\\SUB", OpenMode::kAppend, Create::kYes, kPathFileAccess},
  };
  for (const Case& c : cases) {
    FileId id = 0;
    EXPECT_EQ(fs.Open(c.path, c.mode, c.create, &id).code, c.code) << c.path;
  }
  EXPECT_EQ(fs.Remove("C:\\PCB\\MISSING.TXT").code, kFileNotFound);
  FileId id = 0;
  EXPECT_EQ(fs.CreateTemp("C:\\NODIR\\MENU", &id).code, kPathNotFound);
  EXPECT_FALSE(fs.Exists("C:\\PCB\\SUB"));
}

// A FIFO or a device is opened without waiting for its other end, in every mode, and
// refused by name: the program reads and writes only files.
TEST_F(RealFileSystemTest, OpensAnythingButAFileWithoutWaitingAndRefusesIt) {
  dir_.MakeDir("c/Pcb");
  ASSERT_EQ(mkfifo(dir_.At("c/Pcb/fifo.lst").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/null", dir_.At("c/Pcb/null.lst"));
  RealFileSystem fs = Drives();
  const struct {
    const char* path;
    OpenMode mode;
    const char* detail;
  } cases[] = {
      {"C:\\PCB\\FIFO.LST", OpenMode::kRead, "C:\\PCB\\FIFO.LST is not a regular file (a FIFO)"},
      {"C:\\PCB\\FIFO.LST", OpenMode::kReadWrite,
       "C:\\PCB\\FIFO.LST is not a regular file (a FIFO)"},
      {"C:\\PCB\\FIFO.LST", OpenMode::kAppend, "C:\\PCB\\FIFO.LST is not a regular file (a FIFO)"},
      {"C:\\PCB\\NULL.LST", OpenMode::kRead,
       "C:\\PCB\\NULL.LST is not a regular file (a character device)"},
  };
  for (const auto& c : cases) {
    FileId id = 0;
    const Failure failure = fs.Open(c.path, c.mode, Create::kYes, &id);
    EXPECT_EQ(failure.code, kPathFileAccess) << c.path;
    EXPECT_EQ(failure.detail, c.detail);
  }
}

TEST_F(RealFileSystemTest, ALockOfAnotherProcessRefusesConflictingOpensAsPermissionDenied) {
  dir_.Write("c/Shared.dat", "data");
  RealFileSystem fs = Drives();
  FileId id = 0;
  {
    testing::LockHolder writer(dir_.At("c/Shared.dat"), F_WRLCK);
    ASSERT_TRUE(writer.Held());
    EXPECT_EQ(fs.Open("C:\\SHARED.DAT", OpenMode::kRead, Create::kNo, &id).code, kPermissionDenied);
    EXPECT_EQ(fs.Open("C:\\SHARED.DAT", OpenMode::kAppend, Create::kYes, &id).code,
              kPermissionDenied);
    EXPECT_FALSE(fs.Exists("C:\\SHARED.DAT"));
  }
  {
    testing::LockHolder reader(dir_.At("c/Shared.dat"), F_RDLCK);
    ASSERT_TRUE(reader.Held());
    ASSERT_FALSE(fs.Open("C:\\SHARED.DAT", OpenMode::kRead, Create::kNo, &id));
    fs.Close(id);
    EXPECT_TRUE(fs.Exists("C:\\SHARED.DAT"));
    EXPECT_EQ(fs.Open("C:\\SHARED.DAT", OpenMode::kReadWrite, Create::kNo, &id).code,
              kPermissionDenied);
  }
  ASSERT_FALSE(fs.Open("C:\\SHARED.DAT", OpenMode::kReadWrite, Create::kNo, &id));
  fs.Close(id);
}

}  // namespace
}  // namespace tamzo
