// SPDX-License-Identifier: MIT
// Every way a run can end is named: signals, a file-size limit, a device name as the
// menu, and a package directory that cannot be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <new>
#include <thread>

#include "boardgen/bench_board.h"
#include "menu_test_board.h"
#include "platform/program_end.h"
#include "tamzo_process.h"
#include "unit_context.h"

namespace tamzo {
namespace {

using boardgen::Board;
using testing::BoardUnderTest;
using testing::RunResult;

constexpr char kMenu[] = "C:\\PCB\\GEN\\CNFN";
constexpr char kLog[] = "C:\\PCB\\TAMZO.ERR";

Board SmallBoard() {
  Board board = testing::BoardWithNetworks({"0-99:Local"});
  for (int n = 0; n < 5; ++n) board.AddConference(n, "Conf " + std::to_string(n)).Messages(n);
  return board;
}

TEST(RunEnds, AnInterruptedRunSaysBySignalOnScreenAndInTheLogThatTheOldMenuStays) {
  const struct {
    int status;
    const char* name;
  } cases[] = {{kStatusSigint, "SIGINT (Ctrl-C)"},
               {kStatusSigterm, "SIGTERM"},
               {kStatusSighup, "SIGHUP (hang-up)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoardUnderTest board(SmallBoard());
    ASSERT_EQ(board.Run({}).status, 0);
    const std::string oldMenu = board.Read(kMenu);
    board.Remove(kLog);
    RunResult result = board.Run({}, [&](FaultyFileSystem& fs) {
      fs.Arm(FsOp::kWrite, 1, kOk, FaultSpan::kOnce, "CNFN");
      fs.OnFire([&] { NoteInterrupt(c.status); });
    });
    EXPECT_EQ(result.status, c.status);
    const std::string said = std::string("Run interrupted by ") + c.name;
    // A line of its own below the panel, whose bottom border stays whole.
    EXPECT_EQ(testing::ScreenRow(result.screen, 24), said + "; the previous menu was kept.")
        << result.screen;
    EXPECT_TRUE(testing::ScreenRow(result.screen, 23).ends_with("\u2518")) << result.screen;
    const std::string log = board.Read(kLog);
    EXPECT_NE(log.find(" 0 \r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(said + "\r\n  The previous menu was kept.\r\n"), std::string::npos) << log;
    EXPECT_EQ(board.Read(kMenu), oldMenu);
  }
}

TEST(RunEnds, ADeviceNameAsTheMenuIsABadFileNameNamingIt) {
  for (const char* device : {"CON", "nul", "Com1.txt", "LPT3", "CLOCK$", "AUX.20", "prn"}) {
    SCOPED_TRACE(device);
    Board description = SmallBoard();
    const std::string menu = std::string("C:\\PCB\\GEN\\") + device;
    description.menuFile = menu;
    BoardUnderTest board(description);
    RunResult result = board.Run({});
    EXPECT_EQ(result.status, kBadFileName);
    EXPECT_TRUE(result.Showed("Bad file name")) << result.screen;
    EXPECT_TRUE(result.Showed(menu)) << result.screen;
    EXPECT_FALSE(board.Exists(menu));
  }
  // Names that only begin like a device are files like any other.
  for (const char* name : {"CONF", "NULL.TXT", "COM5", "LPT"}) {
    SCOPED_TRACE(name);
    Board description = SmallBoard();
    description.menuFile = std::string("C:\\PCB\\GEN\\") + name;
    EXPECT_EQ(BoardUnderTest(description).Run({}).status, 0);
  }
}

// The box and the log say what is wrong with the menu's name or place, and where the
// host was asked, its path and the system's error text.
TEST(RunEnds, AMenuThatCannotBeMadeNamesTheCause) {
  const struct {
    const char* line42;
    int status;
    const char* removed;            // a directory taken away before the run
    std::vector<std::string> said;  // in the box and in the log
  } cases[] = {
      {"", kBadFileName, nullptr, {"Line 42 of PCBOARD.DAT (the menu file) is empty"}},
      {"C:\\PCB\\NOPE\\CNFN",
       kPathNotFound,
       "C:\\PCB\\NOPE",
       {"Directory not found: C:\\PCB\\NOPE", "/NOPE: No such file or directory"}},
      {"# the MAIN directory",
       kBadFileName,
       nullptr,
       {"# the MAIN directory", "DOS names hold no blanks"}},
      {"C:\\PCB\\GEN\\CN*FN",
       kBadFileName,
       nullptr,
       {"C:\\PCB\\GEN\\CN*FN", "DOS names hold no *"}},
      {"C:\\PCB\\GEN\\A|B", kBadFileName, nullptr, {"DOS names hold no |"}},
      {"C:\\PCB\\GEN:CNFN", kBadFileName, nullptr, {"DOS names hold no :"}},
      {"C:\\PCB\\GEN\\CN\tFN", kBadFileName, nullptr, {"DOS names hold no control characters"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line42);
    Board description = SmallBoard();
    description.menuFile = c.line42;
    BoardUnderTest board(description);
    if (c.removed) std::filesystem::remove_all(board.Host(c.removed));
    RunResult result = board.Run({});
    EXPECT_EQ(result.status, c.status);
    const std::string log = board.Read(kLog);
    for (const std::string& text : c.said) {
      EXPECT_TRUE(result.Showed(text)) << text << "\n" << result.screen;
      EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
    }
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_NE(result.errors[0].find(c.said.back()), std::string::npos) << result.errors[0];
    EXPECT_TRUE(board.TempFiles().empty());
  }
  // Long names and several dots are left to the host, as on setups with long names.
  for (const char* name :
       {"C:\\PCB\\GEN\\CONFERENCES.MENU", "C:\\PCB\\GEN\\C.N.F.N", "C:\\PCB\\GEN\\#CNFN"}) {
    SCOPED_TRACE(name);
    Board description = SmallBoard();
    description.menuFile = name;
    BoardUnderTest board(description);
    EXPECT_EQ(board.Run({}).status, 0);
    EXPECT_TRUE(board.Exists(name));
  }
}

TEST(RunEnds, AFileSizeLimitIsADiskFullNamingTheFile) {
  BoardUnderTest board(boardgen::MakeBenchBoard(1200));
  ASSERT_EQ(board.Run({}).status, 0);
  const std::string oldMenu = board.Read(kMenu);
  ASSERT_GT(oldMenu.size(), 40000u);
  // In this process: the write past the limit fails instead of raising SIGXFSZ.
  struct sigaction ignore {
  }, saved{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &saved);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 30000;
  setrlimit(RLIMIT_FSIZE, &small);
  RunResult result = board.Run({});
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &saved, nullptr);
  EXPECT_EQ(result.status, kDiskFull);
  EXPECT_TRUE(result.Showed("Disk full")) << result.screen;
  EXPECT_TRUE(result.Showed("File: C:\\")) << result.screen;
  EXPECT_EQ(board.Read(kMenu), oldMenu);
  EXPECT_TRUE(board.TempFiles().empty());

  // The built program is not killed by the signal: it reports and logs the failure.
  board.Remove(kLog);
  pid_t child = testing::StartTamzo(board.Host("C:\\PCB").string(), board.Environment(), {},
                                    [&] { setrlimit(RLIMIT_FSIZE, &small); });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int raw = 0;
  bool ended = false;
  while (std::chrono::steady_clock::now() < deadline) {
    if (board.Read(kLog).find("Disk full") != std::string::npos) break;
    if ((ended = waitpid(child, &raw, WNOHANG) == child)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!ended) {
    kill(child, SIGTERM);  // rather than wait out the error box
    ASSERT_EQ(waitpid(child, &raw, 0), child);
  }
  EXPECT_TRUE(WIFEXITED(raw)) << "killed by signal " << WTERMSIG(raw);
  EXPECT_NE(board.Read(kLog).find("Disk full"), std::string::npos);
  EXPECT_EQ(board.Read(kMenu), oldMenu);
}

// Memory that runs out in the scan is reported as out of memory; where the report itself
// runs out too (opening the log lists its directory), the run still ends with 7 and
// keeps the old menu, instead of aborting.
TEST(RunEnds, MemoryThatRunsOutAlsoWhileItIsReportedEndsWithItsStatus) {
  BoardUnderTest board(SmallBoard());
  ASSERT_EQ(board.Run({}).status, 0);
  const std::string oldMenu = board.Read(kMenu);
  for (const bool logToo : {false, true}) {
    SCOPED_TRACE(logToo ? "the log's open runs out too" : "the scan runs out");
    RunResult result = board.Run({}, [&](FaultyFileSystem& fs) {
      fs.Arm(FsOp::kOpen, 1, kOk, FaultSpan::kOnce, "CONF3\\MSGS");
      if (logToo) fs.ArmAlso(FsOp::kOpen, 1, kOk, FaultSpan::kOnce, "TAMZO.ERR");
      fs.OnFire([] { throw std::bad_alloc(); });
    });
    EXPECT_EQ(result.status, kOutOfMemory);
    EXPECT_EQ(result.Showed("Out of memory"), !logToo) << result.screen;
    EXPECT_EQ(board.Read(kMenu), oldMenu);
    EXPECT_TRUE(board.TempFiles().empty());
  }
}

// Makes a file refuse opening for writing, as a read-only mount does; false where this
// process cannot (root ignores permissions, so the immutable flag stands in for them).
bool MakeUnwritable(const std::filesystem::path& file, bool on) {
  if (geteuid() != 0) return chmod(file.c_str(), on ? 0444 : 0644) == 0;
  int fd = open(file.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return done;
}

TEST(RunEnds, PackageFilesThatCannotBeWrittenAreReadOnly) {
  BoardUnderTest board(SmallBoard());
  const char* const files[] = {"C:\\KORVATH\\Korvath.dat", "C:\\KORVATH\\Korvath.opt",
                               "C:\\KORVATH\\Korvath.cfg"};
  int made = 0;
  for (const char* file : files) made += MakeUnwritable(board.Host(file), true);
  bool refused = open(board.Host(files[0]).c_str(), O_RDWR) < 0;
  RunResult result;
  if (made == 3 && refused) result = board.Run({});
  for (const char* file : files) MakeUnwritable(board.Host(file), false);
  if (made != 3 || !refused) GTEST_SKIP() << "this file system cannot make a file unwritable";
  EXPECT_EQ(result.status, 0) << result.screen;
  EXPECT_TRUE(board.Exists(kMenu));
}

}  // namespace
}  // namespace tamzo
