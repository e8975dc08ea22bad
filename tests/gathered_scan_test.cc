// SPDX-License-Identifier: MIT
// The scan that gathers its list files on threads gives what the scan without threads
// gives: the same files, screens, log and status, failures and retries included.
#include "collect/conference_gather.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "board_under_test.h"
#include "boardgen/board_files.h"
#include "lock_holder.h"
#include "menu_test_board.h"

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

Outcome RunWith(const BoardUnderTest& board, int threads, std::vector<std::string> args = {}) {
  Outcome o;
  o.result = board.RunAdjusted(args, [&](RunSetup& s) { s.gatherThreads = threads; });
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

TEST(GatheredScan, ThreadsComeFromKorvathThreadsElseTheHardwareCapped) {
  const struct {
    const char* setting;
    unsigned hardware;
    int threads;
  } cases[] = {{nullptr, 8, 8}, {"", 4, 4},   {"1", 15, 1},      {"6", 2, 6},     {"0", 4, 4},
               {"x", 4, 4},     {"3x", 4, 4}, {nullptr, 64, 16}, {nullptr, 0, 1}, {"1000", 4, 256}};
  for (const auto& c : cases) {
    EXPECT_EQ(GatherThreadsFor(c.setting, c.hardware), c.threads)
        << (c.setting ? c.setting : "(unset)") << " " << c.hardware;
  }
}

}  // namespace
}  // namespace tamzo
