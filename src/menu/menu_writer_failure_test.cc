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
#include "output_set.h"
#include "platform/program_end.h"
#include "tamzo_process.h"

namespace tamzo {
namespace {

using boardgen::Board;
using testing::BoardUnderTest;
using testing::ExpectOldOrNew;
using testing::OldAndNew;
using testing::RunResult;
using testing::SweepFaults;

constexpr const char* kMenu = testing::kGenericMenu;
constexpr const char* kText = testing::kGenericMenuText;
constexpr const char* kTable = testing::kWorkTable;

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

// Arms the nth call of ops in the runs of a sweep.
std::function<RunResult(int)> Armed(const BoardUnderTest& board, FsOp ops, int code,
                                    FaultSpan span, const std::string& pathPart,
                                    const std::vector<std::string>& args = {}) {
  return [&board, ops, code, span, pathPart, args](int nth) {
    return board.Run(args, [&](FaultyFileSystem& fs) { fs.Arm(ops, nth, code, span, pathPart); });
  };
}

TEST(MenuWriterFailure, AnyFailedOperationOfARunLeavesThePreviousMenuAndTable) {
  BoardUnderTest board(SweptBoard(8));
  const OldAndNew sets = testing::MakeOldAndNew(board);
  ASSERT_TRUE(sets.old.table != sets.fresh.table);
  const struct {
    int code;
    FaultSpan span;
  } faults[] = {{kDeviceIo, FaultSpan::kOnce}, {kDiskFull, FaultSpan::kFromThenOn}};
  for (const auto& fault : faults) {
    SCOPED_TRACE("code " + std::to_string(fault.code));
    int runs = SweepFaults(
        board, sets.old,
        Armed(board, FsOp::kAll, fault.code, fault.span, ""),
        [&](const RunResult& result) { return ExpectOldOrNew(board, sets, result, fault.code); });
    EXPECT_GT(runs, 50);
  }
}

TEST(MenuWriterFailure, AnyFailedOperationOfASortOnlyRunLeavesThePreviousMenu) {
  BoardUnderTest board(SweptBoard(8));
  // Order 2 of the old table, which a sort-only run never changes.
  const OldAndNew sets = testing::MakeOldAndNew(board, {"/SORTCMD:2"});
  int runs = SweepFaults(
      board, sets.old,
      Armed(board, FsOp::kAll, kDeviceIo, FaultSpan::kOnce, "",
            {"/SORTCMD:2"}),
      [&](const RunResult& result) { return ExpectOldOrNew(board, sets, result, kDeviceIo); });
  EXPECT_GT(runs, 10);
}

// Over 64 KiB of menu, so that the writer's output goes out in several writes.
TEST(MenuWriterFailure, FailedOrInterruptedMenuWritesLeaveThePreviousMenu) {
  BoardUnderTest board(SweptBoard(1600, false));
  const OldAndNew sets = testing::MakeOldAndNew(board);
  ASSERT_TRUE(sets.old.table != sets.fresh.table);
  ASSERT_GT(sets.fresh.menu.size(), 3u * 64 * 1024);
  const FsOp ops = FsOp::kWrite | FsOp::kCreateTemp | FsOp::kReplace;
  int runs = SweepFaults(
      board, sets.old, Armed(board, ops, kDiskFull, FaultSpan::kOnce, "CNFN"),
      [&](const RunResult& result) { return ExpectOldOrNew(board, sets, result, kDiskFull); });
  EXPECT_GE(runs, 8);
  // Ctrl-C arriving at each of those operations.
  int interrupted = SweepFaults(
      board, sets.old,
      [&](int nth) {
        return board.Run({}, [&](FaultyFileSystem& fs) {
          fs.Arm(ops, nth, kOk, FaultSpan::kOnce, "CNFN");
          fs.OnFire([] { NoteInterrupt(kStatusSigint); });
        });
      },
      [&](const RunResult& result) {
        EXPECT_NE(result.status, 0);
        return ExpectOldOrNew(board, sets, result, kStatusSigint);
      });
  EXPECT_EQ(interrupted, runs);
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
    const OldAndNew sets = testing::MakeOldAndNew(board);
    ASSERT_TRUE(sets.old.table != sets.fresh.table);
    testing::PutOutputs(board, sets.old);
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
    EXPECT_EQ(board.Read(c.other), c.other == kText ? sets.old.text : sets.old.menu);
    EXPECT_EQ(board.Read(kTable), sets.old.table);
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
      pid_t child = testing::StartTamzo(board.Host("C:\\PCB").string(), env, {});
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
