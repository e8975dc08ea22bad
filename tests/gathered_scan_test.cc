// SPDX-License-Identifier: MIT
// The scan that gathers its list files on threads gives what the scan without threads
// gives: the same files, screens, log and status, failures and retries included.
#include "collect/conference_gather.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "board_under_test.h"
#include "boardgen/bench_board.h"
#include "boardgen/board_files.h"
#include "lock_holder.h"
#include "menu_test_board.h"
#include "tamzo_process.h"
#include "under_sanitizer.h"

namespace tamzo {
namespace {

using boardgen::Board;
using boardgen::ListKind;
using boardgen::ListState;
using testing::BoardUnderTest;
using testing::RunResult;
using testing::RunSetup;

// Conferences in several directories, some lists shared, some missing, one a directory.
Board MixedBoard() {
  Board board = testing::BoardWithNetworks({"0-400:Local"});
  for (int n = 0; n < 300; ++n) {
    boardgen::Conference& c = board.AddConference(n, "Conf " + std::to_string(n));
    c.Messages(n % 7).Bulletins(n % 4).DoorCount(n % 3).Directories(n % 5);
    if (n % 50 == 7) c.List(ListKind::kBulletins) = {ListState::kMissing, ""};
    if (n % 10 == 0) c.Commands();
  }
  return board;
}

struct Outcome {
  RunResult result;
  std::map<std::string, std::string> files;
};

Outcome RunWith(const BoardUnderTest& board, int threads, std::vector<std::string> args = {},
                bool live = false) {
  Outcome o;
  o.result = board.RunAdjusted(args, [&](RunSetup& s) {
    s.gatherThreads = threads;
    s.snapshotEveryRefresh = live;
  });
  o.files = board.Snapshot();
  return o;
}

// Puts the board's files back as they were: the two runs then name the same host paths.
void Restore(const BoardUnderTest& board, const std::map<std::string, std::string>& files) {
  for (const auto& [name, bytes] : board.Snapshot()) {
    if (!files.count(name)) std::filesystem::remove(board.Root() / name);
  }
  for (const auto& [name, bytes] : files) {
    std::ofstream(board.Root() / name, std::ios::binary | std::ios::trunc) << bytes;
  }
}

TEST(GatheredScan, GivesTheFilesScreensAndLogOfTheScanWithoutThreads) {
  const struct {
    const char* what;
    std::function<void(const BoardUnderTest&)> damage;
    std::vector<std::string> args;
  } cases[] = {
      {"a whole board", [](const BoardUnderTest&) {}, {}},
      {"with /INSTALL", [](const BoardUnderTest&) {}, {"/INSTALL"}},
      {"a doors list missing (53)",
       [](const BoardUnderTest& b) { b.Remove("C:\\PCB\\CONF121\\DOORS.LST"); },
       {}},
      {"a message base that is a directory (75)",
       [](const BoardUnderTest& b) {
         b.Remove("C:\\PCB\\CONF33\\MSGS");
         std::filesystem::create_directories(b.Host("C:\\PCB\\CONF33\\MSGS"));
       },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BoardUnderTest board(MixedBoard());
    c.damage(board);
    const auto initial = board.Snapshot();
    Outcome one = RunWith(board, 1, c.args);
    Restore(board, initial);
    Outcome many = RunWith(board, 8, c.args);
    EXPECT_EQ(one.result.status, many.result.status);
    EXPECT_EQ(one.result.screen, many.result.screen);
    EXPECT_EQ(one.result.snapshots, many.result.snapshots);
    EXPECT_EQ(one.result.tones.size(), many.result.tones.size());
    ASSERT_EQ(one.files.size(), many.files.size());
    for (const auto& [name, bytes] : one.files) {
      EXPECT_EQ(bytes, many.files[name]) << name;
    }
    // A console that shows every drawing as it is made shows what the others show where
    // they show the screen, though they leave out drawings that nothing showed.
    Restore(board, initial);
    Outcome live = RunWith(board, 8, c.args, true);
    EXPECT_EQ(live.result.screen, many.result.screen);
    for (const std::string& shown : many.result.snapshots) {
      EXPECT_NE(std::find(live.result.snapshots.begin(), live.result.snapshots.end(), shown),
                live.result.snapshots.end())
          << shown;
    }
  }
}

// A message base that a node holds locked is retried by the scan itself, as without
// threads: what was gathered under the lock is never used.
TEST(GatheredScan, ALockedFileIsRetriedByTheScanAsWithoutThreads) {
  BoardUnderTest board(MixedBoard());
  const auto initial = board.Snapshot();
  testing::LockHolder lock(board.Host("C:\\PCB\\CONF40\\MSGS").string(), F_WRLCK);
  ASSERT_TRUE(lock.Held());
  Outcome a = RunWith(board, 1);
  Restore(board, initial);
  Outcome b = RunWith(board, 8);
  EXPECT_EQ(a.result.status, b.result.status);
  EXPECT_TRUE(b.result.Showed("ReTry #")) << b.result.screen;
  EXPECT_EQ(a.result.snapshots, b.result.snapshots);
  EXPECT_EQ(a.files.at("c/PCB/TAMZO.ERR"), b.files.at("c/PCB/TAMZO.ERR"));
}

// Threads that cannot start (no memory for their stacks): the run does with fewer, down
// to none at all, and gives what it gives with all of them.
TEST(GatheredScan, ThreadsThatCannotStartLeaveFewerAndTheSameFiles) {
  BoardUnderTest board(MixedBoard());
  auto outputs = [&] {
    return std::vector<std::string>{board.Read("C:\\PCB\\GEN\\CNFN"),
                                    board.Read("C:\\PCB\\GEN\\CNFN.TXT"),
                                    board.Read("C:\\KORVATH\\CMENU.MDB")};
  };
  const RunResult all = RunWith(board, 8).result;
  ASSERT_EQ(all.status, 0);
  const std::vector<std::string> written = outputs();
  const FsOp start = FsOp::kStartThread;
  const struct {
    const char* what;
    int nth;
    FaultSpan span;
  } cases[] = {{"not the table's", 1, FaultSpan::kOnce},
               {"only the table's and one gatherer", 3, FaultSpan::kFromThenOn},
               {"none", 1, FaultSpan::kFromThenOn}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult result = board.RunAdjusted({}, [&](RunSetup& s) {
      s.gatherThreads = 8;
      s.faults = [&](FaultyFileSystem& fs) { fs.Arm(start, c.nth, kOutOfMemory, c.span); };
    });
    EXPECT_TRUE(result.faultFired);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.screen, all.screen);
    EXPECT_EQ(outputs(), written);
  }
  // When even the scan alone runs out of memory, the failure is reported, the old files
  // stay and the temporary ones go.
  board.Write("C:\\PCB\\CONF3\\MSGS", boardgen::MessageBaseHeader(4321));
  RunResult result = board.Run({}, [&](FaultyFileSystem& fs) {
    fs.Arm(start, 1, kOutOfMemory, FaultSpan::kFromThenOn);
    fs.ArmAlso(FsOp::kOpen, 1, kOutOfMemory, FaultSpan::kOnce, "CONF100\\MSGS");
  });
  EXPECT_EQ(result.status, kOutOfMemory);
  EXPECT_TRUE(result.Showed("Out of memory")) << result.screen;
  EXPECT_EQ(outputs(), written);
  EXPECT_TRUE(board.TempFiles().empty());
}

// Gathering threads hold a descriptor each: with few left to the process, fewer gather,
// and the run is the same for any thread setting.
TEST(GatheredScan, FewDescriptorsGiveTheSameRunForAnyThreadSetting) {
  BoardUnderTest board(boardgen::MakeBenchBoard(1500));
  std::map<std::string, std::string> menus;
  for (const char* threads : {"1", "16"}) {
    SCOPED_TRACE(std::string("threads ") + threads);
    std::vector<std::string> env = board.Environment();
    env.push_back(std::string("KORVATH_THREADS=") + threads);
    pid_t tamzo = testing::StartTamzo(board.Host("C:\\PCB").string(), env, {}, [] {
      rlimit few{12, 12};
      setrlimit(RLIMIT_NOFILE, &few);
    });
    EXPECT_EQ(testing::AwaitExit(tamzo, 60), 0);
    menus[threads] = board.Read("C:\\PCB\\GEN\\CNFN.TXT");
  }
  EXPECT_FALSE(menus["1"].empty());
  EXPECT_EQ(menus["1"], menus["16"]);
}

// Under a limit on the address space (ulimit -v), from one too small for any run to one
// that fits every pool, a run ends as a run with one thread does and writes the same
// menu, whatever the thread setting: the workers' stacks are small, they share the
// main heap, and only as many start as fit beside what the scan needs. In both
// layouts, since a board directory of a directory per conference takes memory of its
// own. The limits keep clear of the band of a few hundred kilobytes around what a run
// needs, where the same run ends either way from one start to the next (the address
// space is laid out afresh each time).
TEST(GatheredScan, AnAddressSpaceLimitGivesOneOutcomeForAnyThreadSetting) {
  if (testing::kUnderSanitizer) GTEST_SKIP() << "a sanitizer's runtime needs more address space";
  for (const auto layout :
       {boardgen::BenchLayout::kGrouped, boardgen::BenchLayout::kPerConference}) {
    SCOPED_TRACE(boardgen::BenchLayoutName(layout));
    BoardUnderTest board(boardgen::MakeBenchBoard(1500, layout));
    for (const int megabytes : {8, 20, 25, 30, 40, 50, 100, 200, 600}) {
      SCOPED_TRACE(std::to_string(megabytes) + " MB");
      std::map<std::string, std::pair<int, std::string>> outcomes;
      for (const char* threads : {"1", "4", "16", "64"}) {
        board.Remove("C:\\PCB\\GEN\\CNFN.TXT");
        std::vector<std::string> env = board.Environment();
        env.push_back(std::string("KORVATH_THREADS=") + threads);
        pid_t tamzo = testing::StartTamzo(board.Host("C:\\PCB").string(), env, {}, [&] {
          const rlim_t bytes = static_cast<rlim_t>(megabytes) << 20;
          rlimit limit{bytes, bytes};
          setrlimit(RLIMIT_AS, &limit);
        });
        outcomes[threads] = {testing::AwaitExit(tamzo, 60), board.Read("C:\\PCB\\GEN\\CNFN.TXT")};
      }
      for (const char* threads : {"4", "16", "64"}) {
        EXPECT_EQ(outcomes[threads].first, outcomes["1"].first) << threads << " threads";
        EXPECT_TRUE(outcomes[threads].second == outcomes["1"].second) << threads << " threads";
      }
    }
  }
}

}  // namespace
}  // namespace tamzo
