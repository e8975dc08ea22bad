// SPDX-License-Identifier: MIT
// Runs that nobody watches (cron, board events, pipes): the screens meant for reading
// are shown at once instead of waited on, and a failure also says what went wrong in
// one line for standard error.
#include <gtest/gtest.h>

#include "board_under_test.h"
#include "menu_test_board.h"

namespace tamzo {
namespace {

using boardgen::Board;
using testing::BoardUnderTest;
using testing::RunResult;
using testing::RunSetup;

Board SmallBoard() {
  Board board = testing::BoardWithNetworks({"0-99:Local"});
  board.AddConference(0, "Main Board").Doors({"ONE", "TWO"}, "C:\\PCB\\GEN\\DOORS.LST");
  for (int n = 1; n < 4; ++n) board.AddConference(n, "Conf " + std::to_string(n)).Messages(n);
  return board;
}

RunResult RunUnwatched(const BoardUnderTest& board, std::vector<std::string> args) {
  return board.RunAdjusted(std::move(args), [](RunSetup& setup) { setup.interactive = false; });
}

TEST(UnattendedRun, HelpShowsBothPagesWithoutWaiting) {
  BoardUnderTest board(SmallBoard());
  RunResult result = RunUnwatched(board, {"HELP"});
  EXPECT_EQ(result.status, 0);
  EXPECT_DOUBLE_EQ(result.waited, 0);
  EXPECT_EQ(result.shownForReading, 2);
  EXPECT_TRUE(result.Showed("/SEC:ALL will force all conferences"));
  EXPECT_TRUE(result.Showed("/Install This option will automaticly add"));
  EXPECT_FALSE(result.Showed("Press a key to continue"));
  EXPECT_TRUE(result.errors.empty());
}

TEST(UnattendedRun, AMissingListShowsTheBoxAtOnceAndWritesOneLineNamingIt) {
  BoardUnderTest board(SmallBoard());
  board.Remove("C:\\PCB\\GEN\\DOORS.LST");
  RunResult result = RunUnwatched(board, {});
  EXPECT_EQ(result.status, kFileNotFound);
  // No box wait and no tone time: well under a second of the clock.
  EXPECT_LT(result.waited, Clock::kTicksPerSecond);
  EXPECT_EQ(result.shownForReading, 1);
  EXPECT_TRUE(result.Showed("File not found:"));
  EXPECT_TRUE(result.Showed("DOORS.LST: No such file or directory"));
  ASSERT_EQ(result.errors.size(), 1u);
  const std::string host = board.Host("C:\\PCB\\GEN").string() + "/DOORS.LST";
  EXPECT_EQ(result.errors[0], "tamzo: File not found: C:\\PCB\\GEN\\DOORS.LST; host " + host +
                                  ": No such file or directory; exit status 53");

  // Watched, the same box waits its ten seconds.
  RunResult watched = board.Run({});
  EXPECT_EQ(watched.status, kFileNotFound);
  EXPECT_GE(watched.waited, 182);
  EXPECT_EQ(watched.errors.size(), 1u);
}

TEST(UnattendedRun, ASuccessfulRunWritesNothingForStandardError) {
  BoardUnderTest board(SmallBoard());
  RunResult result = RunUnwatched(board, {});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.errors.empty());
}

}  // namespace
}  // namespace tamzo
