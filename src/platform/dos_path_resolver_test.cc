// SPDX-License-Identifier: MIT
// The resolver's own rules: DOS paths made absolute inside their drive, names matched
// without regard to letter case (the exact spelling first), the current DOS directory.
#include "platform/dos_path_resolver.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "scratch_dir.h"

namespace tamzo {
namespace {

using testing::ScratchDir;

class DosPathResolverTest : public ::testing::Test {
 protected:
  DosPathResolver Resolver(const std::string& cwd = "/") const {
    return DosPathResolver(DriveMap::Parse("C=" + dir_.At("c") + ";D=" + dir_.At("d")), cwd);
  }
  // The host path of a DOS path, or "failure N".
  static std::string Host(DosPathResolver& paths, std::string_view dos,
                          PathPurpose purpose = PathPurpose::kExisting) {
    std::string host;
    Failure failure = paths.Resolve(dos, purpose, &host);
    return failure ? "failure " + std::to_string(failure.code) : host;
  }
  // The absolute form of a DOS path, or "failure N".
  static std::string AbsoluteText(const DosPathResolver& paths, std::string_view dos) {
    AbsoluteDosPath absolute;
    Failure failure = paths.Absolute(dos, &absolute);
    return failure ? "failure " + std::to_string(failure.code) : absolute.Text();
  }

  ScratchDir dir_;
};

// Nothing on disk is looked at: ".." stops at the root, "C:NAME" starts at the current
// directory of its drive, a path without a drive on the current one.
TEST_F(DosPathResolverTest, AbsoluteAppliesDotsInsideTheDriveFromTheCurrentDirectory) {
  dir_.MakeDir("c/Pcb/Gen");
  dir_.MakeDir("d");
  DosPathResolver inPcb = Resolver(dir_.At("c/Pcb"));
  DosPathResolver outside = Resolver("/");
  const struct {
    const DosPathResolver* paths;
    const char* dos;
    const char* absolute;
  } cases[] = {
      {&inPcb, "GEN\\CNFN", "C:\\Pcb\\GEN\\CNFN"},
      {&inPcb, ".\\GEN\\.\\CNFN", "C:\\Pcb\\GEN\\CNFN"},
      {&inPcb, "..\\..\\..\\X", "C:\\X"},
      {&inPcb, "C:GEN", "C:\\Pcb\\GEN"},
      {&inPcb, "c:..\\X", "C:\\X"},
      {&inPcb, "D:GEN", "D:\\GEN"},
      {&inPcb, "\\X", "C:\\X"},
      {&inPcb, "C:/A/./B/../C", "C:\\A\\C"},
      {&inPcb, "C:\\", "C:\\"},
      {&inPcb, "C:\\..", "C:\\"},
      {&outside, "X", "C:\\X"},
      {&outside, "..\\X", "C:\\X"},
      {&inPcb, "Q:\\X", "failure 68"},
      {&inPcb, "", "failure 64"},
  };
  for (const auto& c : cases) EXPECT_EQ(AbsoluteText(*c.paths, c.dos), c.absolute) << c.dos;
  EXPECT_EQ(AbsoluteText(inPcb, std::string_view("C:\\X\0Y", 6)), "failure 64");
  EXPECT_EQ(AbsoluteText(DosPathResolver(DriveMap::Parse(""), "/"), "X"), "failure 68");
  EXPECT_EQ(AbsoluteText(DosPathResolver(DriveMap::Parse("C:/srv"), "/"), "C:\\X"), "failure 68");
}

TEST_F(DosPathResolverTest, FindsEveryComponentWithoutRegardToLetterCaseTheExactSpellingFirst) {
  dir_.Write("c/pcb/Main/cnames.@@@", "names");
  dir_.Write("c/Twin", "mixed");
  dir_.Write("c/TWIN", "upper");
  DosPathResolver paths = Resolver();
  EXPECT_EQ(Host(paths, "c:\\Pcb\\main\\Cnames.@@@"), dir_.At("c/pcb/Main/cnames.@@@"));
  EXPECT_EQ(Host(paths, "C:\\Twin"), dir_.At("c/Twin"));
  EXPECT_EQ(Host(paths, "C:\\TWIN"), dir_.At("c/TWIN"));
  // Of twins in other cases, the one spelled as DOS writes names, listed or not.
  EXPECT_EQ(Host(paths, "C:\\twin"), dir_.At("c/TWIN"));
  EXPECT_EQ(Host(paths, "C:\\NEW", PathPurpose::kCreate), dir_.At("c/NEW"));  // lists C:
  EXPECT_EQ(Host(paths, "C:\\twin"), dir_.At("c/TWIN"));
  EXPECT_EQ(Host(paths, "C:\\tWIN"), dir_.At("c/TWIN"));
  // A new name keeps the program's spelling inside the directory as the host spells it.
  EXPECT_EQ(Host(paths, "C:\\PCB\\MAIN\\New.Txt", PathPurpose::kCreate),
            dir_.At("c/pcb/Main/New.Txt"));
}

TEST_F(DosPathResolverTest, APathWithALeadingBackslashIsOnTheCurrentDrive) {
  dir_.Write("c/X.TXT", "on c");
  dir_.Write("d/X.TXT", "on d");
  dir_.MakeDir("d/Work/Deeper");
  DosPathResolver outside = Resolver("/");
  EXPECT_EQ(Host(outside, "\\X.TXT"), dir_.At("c/X.TXT"));
  EXPECT_EQ(outside.CurrentDrive(), 'C');
  DosPathResolver inside = Resolver(dir_.At("d/Work/Deeper"));
  EXPECT_EQ(Host(inside, "\\X.TXT"), dir_.At("d/X.TXT"));
  EXPECT_EQ(inside.CurrentDrive(), 'D');
  DosPathResolver firstListed(DriveMap::Parse("D=" + dir_.At("d") + ";C=" + dir_.At("c")), "/");
  EXPECT_EQ(Host(firstListed, "\\X.TXT"), dir_.At("d/X.TXT"));
}

TEST_F(DosPathResolverTest, ARelativePathStartsAtTheWorkingDirectory) {
  dir_.Write("c/Main/x", "x");
  dir_.MakeDir("c/Work");
  DosPathResolver paths = Resolver(dir_.At("c/Work"));
  EXPECT_EQ(Host(paths, "..\\MAIN\\X"), dir_.At("c/Main/x"));
  EXPECT_EQ(Host(paths, "NEW.TXT", PathPurpose::kCreate), dir_.At("c/Work/NEW.TXT"));
  EXPECT_EQ(Host(paths, ".\\..\\main\\x"), dir_.At("c/Main/x"));
}

// ".." never climbs above a drive's root, and a relative path starts at the current DOS
// directory: the working directory inside a drive, else the root of the current drive.
TEST_F(DosPathResolverTest, APathStaysInsideItsDriveWhereverItStartsAndClimbs) {
  dir_.Write("c/X", "root x");
  dir_.Write("c/Pcb/Gen/Cnfn", "menu");
  dir_.Write("d/Y", "d y");
  DosPathResolver inPcb = Resolver(dir_.At("c/Pcb"));
  DosPathResolver outside = Resolver(dir_.Path().string());
  struct Case {
    DosPathResolver* paths;
    const char* dos;
    const char* host;
  } cases[] = {
      {&inPcb, "C:\\..\\X", "c/X"},
      {&inPcb, "C:\\..\\..\\..\\X", "c/X"},
      {&inPcb, "..\\..\\X", "c/X"},
      {&inPcb, "\\..\\X", "c/X"},
      {&inPcb, "C:..\\..\\X", "c/X"},
      {&inPcb, "C:/../X", "c/X"},
      {&inPcb, "GEN\\..\\GEN\\.\\CNFN", "c/Pcb/Gen/Cnfn"},
      {&inPcb, "C:GEN\\CNFN", "c/Pcb/Gen/Cnfn"},
      {&inPcb, "D:..\\Y", "d/Y"},
      {&outside, "X", "c/X"},
      {&outside, "..\\X", "c/X"},
      {&outside, "PCB\\GEN\\CNFN", "c/Pcb/Gen/Cnfn"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Host(*c.paths, c.dos), dir_.At(c.host)) << c.dos;
  }
  EXPECT_EQ(Host(inPcb, "C:\\..", PathPurpose::kExisting), dir_.At("c"));
  EXPECT_EQ(Host(inPcb, std::string("C:\\X\0..\\..\\Z", 12)), "failure 64");
}

// The DOS form of a host path: "." and ".." applied first, so that it cannot climb out
// of the drive; a drive given through a symbolic link knows the real path too.
TEST_F(DosPathResolverTest, DosOfHostStaysInsideTheDrives) {
  dir_.MakeDir("c/Pcb/Gen");
  dir_.MakeDir("d");
  std::filesystem::create_directory_symlink(dir_.At("c"), dir_.At("link"));
  DosPathResolver paths = Resolver();
  DosPathResolver linked(DriveMap::Parse("L=" + dir_.At("link")), "/");
  const struct {
    const DosPathResolver* paths;
    std::string host;
    std::optional<std::string> dos;
  } cases[] = {
      {&paths, dir_.At("c/Pcb/Gen"), "C:\\Pcb\\Gen"},
      {&paths, dir_.At("c/Pcb/../Pcb/./Gen"), "C:\\Pcb\\Gen"},
      {&paths, dir_.At("c"), "C:\\"},
      {&paths, dir_.At("c/.."), std::nullopt},
      {&paths, dir_.At("c/../d"), "D:\\"},
      {&paths, dir_.At("cc"), std::nullopt},
      {&paths, "c/Pcb", std::nullopt},
      {&linked, dir_.At("c/Pcb"), "L:\\Pcb"},
      {&linked, dir_.At("link/Pcb"), "L:\\Pcb"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.paths->DosOfHost(c.host), c.dos) << c.host;
}

// Only a directory given with its drive and root can be the current one; a failure
// leaves the current directory as it was.
TEST_F(DosPathResolverTest, SetCurrentDirectoryTakesAnExistingDirectoryWithItsDrive) {
  dir_.MakeDir("c/Pcb/Node1");
  dir_.Write("c/Pcb/PCBOARD.DAT", "x");
  dir_.Write("c/Pcb/Node1/x", "x");
  DosPathResolver paths = Resolver();
  const struct {
    const char* dos;
    int code;
    const char* detail;
  } refused[] = {
      {"PCB\\NODE1", kBadFileName,
       "PCB\\NODE1 is no DOS directory with its drive (C:\\PCB\\NODE1)"},
      {"C:PCB", kBadFileName, "C:PCB is no DOS directory with its drive (C:\\PCB\\NODE1)"},
      {"\\PCB", kBadFileName, "\\PCB is no DOS directory with its drive (C:\\PCB\\NODE1)"},
      {"C:\\PCB\\NODE2", kPathNotFound, "Directory not found: C:\\PCB\\NODE2"},
      {"C:\\PCB\\PCBOARD.DAT", kPathNotFound, "Directory not found: C:\\PCB\\PCBOARD.DAT"},
      {"Q:\\PCB", kDeviceUnavailable, ""},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.dos);
    Failure failure = paths.SetCurrentDirectory(c.dos);
    EXPECT_EQ(failure.code, c.code);
    if (*c.detail) {
      EXPECT_EQ(failure.detail, c.detail);
    }
    EXPECT_EQ(paths.CurrentDirectory(), "C:\\");
    EXPECT_FALSE(paths.CurrentDirectorySet());
  }
  ASSERT_FALSE(paths.SetCurrentDirectory("c:\\pcb\\node1\\..\\NODE1"));
  EXPECT_EQ(paths.CurrentDirectory(), "C:\\pcb\\NODE1");
  EXPECT_TRUE(paths.CurrentDirectorySet());
  EXPECT_EQ(Host(paths, "X"), dir_.At("c/Pcb/Node1/x"));
  EXPECT_EQ(Host(paths, "..\\PCBOARD.DAT"), dir_.At("c/Pcb/PCBOARD.DAT"));
}

TEST_F(DosPathResolverTest, DriveOfAPathAndWhetherItIsMapped) {
  DosPathResolver paths = Resolver();
  const struct {
    const char* dos;
    char drive;
    bool unmapped;
  } cases[] = {
      {"C:\\X", 'C', false}, {"d:X", 'D', false}, {"\\X", 'C', false},
      {"X", 0, false},       {"..\\X", 0, false}, {"q:\\X", 'Q', true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paths.DriveOf(c.dos), c.drive) << c.dos;
    EXPECT_EQ(paths.NamesUnmappedDrive(c.dos), c.unmapped) << c.dos;
  }
  DosPathResolver malformed(DriveMap::Parse("C:/srv"), "/");
  EXPECT_TRUE(malformed.NamesUnmappedDrive("C:\\X"));
  DosPathResolver none(DriveMap::Parse(""), "/");
  EXPECT_TRUE(none.NamesUnmappedDrive("\\X"));
}

// An existing file is tried where it is, each host path once: the whole path as spelled
// while its directory is not known, then in the directory found the exact and the
// upper-case spelling, and a listing only when both miss. Once a directory is listed, its
// listing says which name is there, also of the program's own new files.
TEST_F(DosPathResolverTest, TryExistingTriesEachHostPathOnceAndListsOnlyWhenTheyMiss) {
  dir_.Write("c/Gen/cnfn", "menu");
  dir_.Write("c/Gen/UPPER.TXT", "upper");
  dir_.Write("c/File", "not a directory");
  DosPathResolver paths = Resolver();
  std::vector<std::string> tried;
  auto attempt = [&tried](const std::string& host) {
    tried.push_back(host);
    return access(host.c_str(), F_OK) == 0 ? 0 : errno;
  };
  auto outcome = [&](std::string_view dos) {
    tried.clear();
    Failure failure = paths.TryExisting(dos, attempt);
    return failure ? "failure " + std::to_string(failure.code) : std::string("done");
  };
  using Hosts = std::vector<std::string>;
  const std::string done = "done";
  EXPECT_EQ(outcome("C:\\GEN\\upper.txt"), done);
  EXPECT_EQ(tried, (Hosts{dir_.At("c/GEN/upper.txt"), dir_.At("c/Gen/upper.txt"),
                          dir_.At("c/Gen/UPPER.TXT")}));
  EXPECT_EQ(outcome("C:\\GEN\\UPPER.TXT"), done);
  EXPECT_EQ(tried, Hosts{dir_.At("c/Gen/UPPER.TXT")});
  EXPECT_EQ(outcome("C:\\GEN\\CNFN"), done);  // lists C:\GEN
  EXPECT_EQ(tried, (Hosts{dir_.At("c/Gen/CNFN"), dir_.At("c/Gen/cnfn")}));
  EXPECT_EQ(outcome("C:\\GEN\\CNFN"), done);
  EXPECT_EQ(tried, Hosts{dir_.At("c/Gen/cnfn")});
  EXPECT_EQ(outcome("C:\\GEN\\NEW"), "failure " + std::to_string(kFileNotFound));
  EXPECT_EQ(tried, Hosts{});
  dir_.Write("c/Gen/New", "made");
  paths.NoteCreated(dir_.At("c/Gen/New"));
  EXPECT_EQ(outcome("C:\\GEN\\NEW"), done);
  EXPECT_EQ(tried, Hosts{dir_.At("c/Gen/New")});
  paths.NoteRemoved(dir_.At("c/Gen/New"));
  EXPECT_EQ(outcome("C:\\GEN\\NEW"), "failure " + std::to_string(kFileNotFound));
  EXPECT_EQ(outcome("C:\\NODIR\\CNFN"), "failure " + std::to_string(kPathNotFound));
  EXPECT_EQ(tried, Hosts{dir_.At("c/NODIR/CNFN")});
  EXPECT_EQ(outcome("C:\\FILE\\X"), "failure " + std::to_string(kPathNotFound));
  EXPECT_EQ(tried, (Hosts{dir_.At("c/FILE/X"), dir_.At("c/File/X")}));
  EXPECT_EQ(outcome("C:\\GEN\\"), "failure " + std::to_string(HostFailure(EISDIR, "").code));
  EXPECT_EQ(tried, Hosts{});
}

// A memo of the last file's directory changes what is done, never what is tried: the
// same host paths in the same order, and the same outcomes, as without it.
TEST_F(DosPathResolverTest, AMemoTriesTheSameHostPathsAsWithout) {
  dir_.Write("c/PCB/CONF1/BLT.LST", "b");
  dir_.Write("c/PCB/CONF1/doors.lst", "d");
  dir_.Write("c/PCB/Conf2/MSGS", "m");
  dir_.Write("c/Gen/cnfn", "menu");
  dir_.Write("c/Gen/UPPER.TXT", "upper");
  dir_.Write("c/File", "not a directory");
  const char* const sequence[] = {"C:\\PCB\\CONF1\\BLT.LST",
                                  "C:\\PCB\\CONF1\\BLT.LST",
                                  "C:\\PCB\\CONF1\\DOORS.LST",
                                  "C:\\PCB\\CONF1\\MISSING",
                                  "C:\\PCB\\CONF1\\doors.lst",
                                  "C:\\PCB\\CONF1\\BLT.LST",
                                  "C:\\PCB\\CONF2\\MSGS",
                                  "C:\\PCB\\CONF2\\msgs",
                                  "C:\\PCB\\CONF2\\..",
                                  "C:\\PCB\\CONF2\\MSGS",
                                  "C:\\PCB\\CONF2\\.",
                                  "C:\\PCB\\CONF2\\MSGS",
                                  "C:\\PCB\\CONF2\\",
                                  "C:\\PCB\\CONF2\\MSGS",
                                  "C:\\PCB\\CONF2\\C:MSGS",
                                  "C:\\GEN\\upper.txt",
                                  "C:\\GEN\\UPPER.TXT",
                                  "C:\\GEN\\CNFN",
                                  "C:\\GEN\\..\\GEN\\CNFN",
                                  "C:/GEN/CNFN",
                                  "GEN\\CNFN",
                                  "C:\\FILE\\X",
                                  "C:\\FILE\\Y",
                                  "C:\\NODIR\\A",
                                  "C:\\NODIR\\B",
                                  "D:\\A\\B",
                                  "C:\\PCB\\CONF1\\BLT.LST"};
  auto run = [&](bool withMemo) {
    DosPathResolver paths = Resolver(dir_.At("c"));
    DosPathResolver::Memo memo;
    std::vector<std::string> steps;
    for (const char* dos : sequence) {
      std::string step = std::string(dos) + ":";
      auto attempt = [&step](const std::string& host) {
        step += " " + host;
        return access(host.c_str(), F_OK) == 0 ? 0 : errno;
      };
      Failure failure = paths.TryExisting(dos, attempt, withMemo ? &memo : nullptr);
      steps.push_back(step + (failure ? " failure " + std::to_string(failure.code) : " done"));
    }
    return steps;
  };
  const std::vector<std::string> without = run(false);
  EXPECT_EQ(run(true), without);
  EXPECT_EQ(without[2], std::string("C:\\PCB\\CONF1\\DOORS.LST: ") +
                            dir_.At("c/PCB/CONF1/DOORS.LST") + " " +
                            dir_.At("c/PCB/CONF1/doors.lst") + " done");
}

// Out of file handles while a directory is listed: the failure of that lookup, not a
// directory that does not exist, and nothing remembered once handles are free again.
TEST_F(DosPathResolverTest, AListingThatFailsIsThatFailureAndIsNotRemembered) {
  dir_.Write("c/Pcb/Main/Cnames", "names");
  DosPathResolver paths = Resolver();
  rlimit old{};
  getrlimit(RLIMIT_NOFILE, &old);
  rlimit low = old;
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> held;
  for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) held.push_back(fd);
  std::string outOfHandles = Host(paths, "C:\\PCB\\MAIN\\CNAMES");
  for (int fd : held) close(fd);
  setrlimit(RLIMIT_NOFILE, &old);
  EXPECT_EQ(outOfHandles, "failure " + std::to_string(kTooManyFiles));
  EXPECT_EQ(Host(paths, "C:\\PCB\\MAIN\\CNAMES"), dir_.At("c/Pcb/Main/Cnames"));
}

}  // namespace
}  // namespace tamzo
