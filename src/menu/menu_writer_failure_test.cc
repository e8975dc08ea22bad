// SPDX-License-Identifier: MIT
// A run that fails or is interrupted at any point leaves the previous menu and its text
// copy as they were, and no temporary files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "boardgen/bench_board.h"
#include "boardgen/board_files.h"
#include "menu_test_board.h"
#include "platform/program_end.h"

namespace tamzo {
namespace {

using boardgen::Board;
using testing::BoardUnderTest;
using testing::kUsualColourLines;
using testing::RunResult;

constexpr char kMenu[] = "C:\\PCB\\GEN\\CNFN";
constexpr char kText[] = "C:\\PCB\\GEN\\CNFN.TXT";
constexpr char kTable[] = "C:\\KORVATH\\CMENU.MDB";
constexpr char kCfg[] = "C:\\KORVATH\\Tamzo.cfg";

// Conferences 0..count-1 over two networks, with a header file and (withLists) the four
// lists, so that every kind of file operation of a run happens.
Board SweptBoard(int count, bool withLists = true) {
  Board board = testing::BoardWithNetworks({"0-4:Local", "5-999999:FidoNet"});
  board.headerLines = {"@X1F Header@CLREOL@"};
  for (int n = 0; n < count; ++n) {
    // Names in the reverse of number order, so that the two orders differ.
    boardgen::Conference& conference = board.AddConference(n, "Conf " + std::to_string(count - n));
    conference.Messages(n);
    if (withLists) conference.Bulletins(n % 3).DoorCount(n % 2).Directories(1);
  }
  return board;
}

// The files a failed run must leave alone, and the output of the run when it succeeds.
struct Outcomes {
  std::string oldMenu, oldText, oldTable, newMenu, newText;
};

// A full run leaves the old files; then conference 1 gets other figures and the menu
// another order, and the runs under test would write the new files.
Outcomes Prepare(const BoardUnderTest& board) {
  Outcomes o;
  EXPECT_EQ(board.Run({}).status, 0);
  o.oldMenu = board.Read(kMenu);
  o.oldText = board.Read(kText);
  o.oldTable = board.Read(kTable);
  board.Write(kCfg, board.Read(kCfg) + "SORTTYPE:2\r\n");
  board.Write("C:\\PCB\\CONF1\\MSGS", boardgen::MessageBaseHeader(4321));
  EXPECT_EQ(board.Run({}).status, 0);
  o.newMenu = board.Read(kMenu);
  o.newText = board.Read(kText);
  EXPECT_NE(o.oldMenu, o.newMenu);
  EXPECT_NE(o.oldText, o.newText);
  EXPECT_NE(o.oldTable, board.Read(kTable));
  return o;
}

void Restore(const BoardUnderTest& board, const Outcomes& o) {
  board.Write(kMenu, o.oldMenu);
  board.Write(kText, o.oldText);
  board.Write(kTable, o.oldTable);
}

// Checks one faulted run: the old files untouched unless it succeeded with the new ones.
// Gives whether all held.
bool ExpectOldOrNew(const BoardUnderTest& board, const Outcomes& o, const RunResult& result,
                    int failedStatus) {
  std::vector<std::string> temps = board.TempFiles();
  EXPECT_TRUE(temps.empty()) << temps.front();
  bool held = temps.empty();
  if (result.status == 0) {
    held &= board.Read(kMenu) == o.newMenu && board.Read(kText) == o.newText;
    EXPECT_TRUE(held) << "a run that went through wrote other files";
    return held;
  }
  EXPECT_EQ(result.status, failedStatus);
  held &= result.status == failedStatus;
  held &= board.Read(kMenu) == o.oldMenu && board.Read(kText) == o.oldText &&
          board.Read(kTable) == o.oldTable;
  EXPECT_EQ(board.Read(kMenu), o.oldMenu);
  EXPECT_EQ(board.Read(kText), o.oldText);
  EXPECT_EQ(board.Read(kTable), o.oldTable);
  return held;
}

// Arms the nth call of ops until a run injects no fault; gives the runs made.
template <class Check>
int Sweep(const BoardUnderTest& board, const Outcomes& o, FsOp ops, int code, FaultSpan span,
          const std::string& pathPart, Check check, const std::vector<std::string>& args = {}) {
  for (int nth = 1;; ++nth) {
    Restore(board, o);
    RunResult result =
        board.Run(args, [&](FaultyFileSystem& fs) { fs.Arm(ops, nth, code, span, pathPart); });
    if (!result.faultFired) {
      EXPECT_EQ(result.status, 0);
      return nth - 1;
    }
    SCOPED_TRACE("fault at call " + std::to_string(nth));
    if (!check(result)) return nth;
  }
}

TEST(MenuWriterFailure, AnyFailedOperationOfARunLeavesThePreviousMenuAndTable) {
  BoardUnderTest board(SweptBoard(8));
  const Outcomes o = Prepare(board);
  const struct {
    int code;
    FaultSpan span;
  } faults[] = {{kDeviceIo, FaultSpan::kOnce}, {kDiskFull, FaultSpan::kFromThenOn}};
  for (const auto& fault : faults) {
    SCOPED_TRACE("code " + std::to_string(fault.code));
    int runs = Sweep(
        board, o, FsOp::kAll, fault.code, fault.span, "",
        [&](const RunResult& result) { return ExpectOldOrNew(board, o, result, fault.code); });
    EXPECT_GT(runs, 50);
  }
}

TEST(MenuWriterFailure, AnyFailedOperationOfASortOnlyRunLeavesThePreviousMenu) {
  BoardUnderTest board(SweptBoard(8));
  Outcomes o = Prepare(board);
  // Order 2 of the old table, which a sort-only run never changes.
  Restore(board, o);
  ASSERT_EQ(board.Run({"/SORTCMD:2"}).status, 0);
  o.newMenu = board.Read(kMenu);
  o.newText = board.Read(kText);
  ASSERT_NE(o.newMenu, o.oldMenu);
  int runs =
      Sweep(board, o, FsOp::kAll, kDeviceIo, FaultSpan::kOnce, "",
            [&](const RunResult& result) { return ExpectOldOrNew(board, o, result, kDeviceIo); },
            {"/SORTCMD:2"});
  EXPECT_GT(runs, 10);
}

// Over 64 KiB of menu, so that the writer's output goes out in several writes.
TEST(MenuWriterFailure, FailedOrInterruptedMenuWritesLeaveThePreviousMenu) {
  BoardUnderTest board(SweptBoard(1600, false));
  const Outcomes o = Prepare(board);
  ASSERT_GT(o.newMenu.size(), 3u * 64 * 1024);
  const FsOp ops = FsOp::kWrite | FsOp::kCreateTemp | FsOp::kReplace;
  int runs =
      Sweep(board, o, ops, kDiskFull, FaultSpan::kOnce, "CNFN",
            [&](const RunResult& result) { return ExpectOldOrNew(board, o, result, kDiskFull); });
  EXPECT_GE(runs, 8);
  // Ctrl-C arriving at each of those operations.
  for (int nth = 1; nth <= runs; ++nth) {
    SCOPED_TRACE("interrupt at call " + std::to_string(nth));
    Restore(board, o);
    RunResult result = board.Run({}, [&](FaultyFileSystem& fs) {
      fs.Arm(ops, nth, kOk, FaultSpan::kOnce, "CNFN");
      fs.OnFire([] { NoteInterrupt(kStatusSigint); });
    });
    ASSERT_TRUE(result.faultFired);
    ExpectOldOrNew(board, o, result, kStatusSigint);
    EXPECT_NE(result.status, 0);
  }
  ClearInterrupt();
}

// The menu goes in place last: when that rename fails on the host (here a directory
// takes the old menu's place while the menu is written), the table and the text copy
// already renamed are put back.
// A file that cannot be put in place when the menu is finished: the others go back to
// their old contents, and the error names the one that failed.
TEST(MenuWriterFailure, OutputThatCannotBeRenamedPutsTheOthersBackAndIsNamed) {
  struct Case {
    const char* blocked;
    const char* other;
  };
  for (const Case& c : {Case{kMenu, kText}, Case{kText, kMenu}}) {
    SCOPED_TRACE(c.blocked);
    BoardUnderTest board(SweptBoard(8));
    const Outcomes o = Prepare(board);
    Restore(board, o);
    RunResult result = board.Run({}, [&](FaultyFileSystem& fs) {
      fs.Arm(FsOp::kWrite, 1, kOk, FaultSpan::kOnce, "CNFN");
      fs.OnFire([&] {
        std::filesystem::remove(board.Host(c.blocked));
        std::filesystem::create_directories(board.Host(c.blocked) / "inside");
      });
    });
    EXPECT_EQ(result.status, kPathFileAccess);
    EXPECT_TRUE(result.Showed("Writing Conference Information")) << "failed before the end";
    EXPECT_TRUE(result.screen.find(c.blocked) != std::string::npos) << result.screen;
    EXPECT_EQ(board.Read(c.other), c.other == kText ? o.oldText : o.oldMenu);
    EXPECT_EQ(board.Read(kTable), o.oldTable);
    EXPECT_TRUE(std::filesystem::is_directory(board.Host(c.blocked) / "inside"));
    std::vector<std::string> temps = board.TempFiles();
    EXPECT_TRUE(temps.empty()) << temps.front();
  }
}

// Size of the menu's temporary file in dir, or -1 while there is none.
long long TempMenuSize(const std::filesystem::path& dir) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    if (entry.path().filename().string().starts_with(".CNFN.tamzo-")) {
      auto size = std::filesystem::file_size(entry.path(), error);
      return error ? -1 : static_cast<long long>(size);
    }
  }
  return -1;
}

pid_t StartTamzo(const std::string& cwd, const std::vector<std::string>& env) {
  const std::string binary = std::string(TAMZO_BINARY_DIR) + "/tamzo";
  pid_t child = fork();
  if (child != 0) return child;
  if (chdir(cwd.c_str()) != 0) _exit(99);
  for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
  if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "r", stdin)) _exit(97);
  execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
  _exit(98);
}

// The built program, stopped by a signal during its scan (the menu's temporary file is
// there, still empty) or while the writer fills it.
TEST(MenuWriterFailure, SignalledProcessLeavesThePreviousMenu) {
  BoardUnderTest board(boardgen::MakeBenchBoard(3000));
  ASSERT_EQ(board.Run({}).status, 0);
  const std::string oldMenu = board.Read(kMenu), oldText = board.Read(kText);
  const std::filesystem::path menuDir = board.Host("C:\\PCB\\GEN");
  const std::pair<int, int> signals[] = {
      {SIGINT, kStatusSigint}, {SIGTERM, kStatusSigterm}, {SIGHUP, kStatusSighup}};
  int stopped = 0;
  for (const auto& [signal, status] : signals) {
    for (long long minimumSize : {0LL, 1LL}) {
      SCOPED_TRACE("signal " + std::to_string(signal) + (minimumSize ? " in writer" : " in scan"));
      std::vector<std::string> env = board.Environment();
      pid_t child = StartTamzo(board.Host("C:\\PCB").string(), env);
      ASSERT_GT(child, 0);
      int raw = 0;
      bool ended = false;
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!ended && std::chrono::steady_clock::now() < deadline) {
        if (TempMenuSize(menuDir) >= minimumSize) break;
        ended = waitpid(child, &raw, WNOHANG) == child;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      if (!ended) {
        kill(child, signal);
        ASSERT_EQ(waitpid(child, &raw, 0), child);
      }
      ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << WTERMSIG(raw);
      EXPECT_TRUE(board.TempFiles().empty());
      if (WEXITSTATUS(raw) == 0) continue;  // finished before the signal came
      ++stopped;
      EXPECT_EQ(WEXITSTATUS(raw), status);
      EXPECT_EQ(board.Read(kMenu), oldMenu);
      EXPECT_EQ(board.Read(kText), oldText);
    }
  }
  EXPECT_GE(stopped, 3) << "the signals came too late to test anything";
}

}  // namespace
}  // namespace tamzo
