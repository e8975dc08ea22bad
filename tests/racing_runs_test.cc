// SPDX-License-Identifier: MIT
// Runs that race each other, made to meet at exact points of a run through the fault
// seam: the menu, its text copy and the table on disk always belong together.
#include <gtest/gtest.h>

#include "boardgen/board_files.h"
#include "output_set.h"

namespace tamzo {
namespace {

using testing::BoardUnderTest;
using testing::OutputSet;
using testing::OutputsOf;
using testing::RunResult;

const std::vector<std::string> kSortOnly = {"/SORTCMD:2"};

// What a sort-only run writes from the table that is there now.
OutputSet SortedFromTheTableThere(const BoardUnderTest& board) {
  const OutputSet before = OutputsOf(board);
  EXPECT_EQ(board.Run(kSortOnly).status, 0);
  OutputSet sorted = OutputsOf(board);
  testing::PutOutputs(board, before);
  return sorted;
}

TEST(RacingRuns, ASortOnlyRunsMenuAlwaysBelongsWithTheTableBesideIt) {
  const struct {
    const char* what;
    FsOp ops;
    int nth;
    const char* pathPart;
    int fullRunStatus;
    bool newTable;
  } cases[] = {
      // Its first commit step: the full run puts a new table in place first, so the
      // sort-only run reads that one and writes its menu again.
      {"a full run commits just before it", FsOp::kReplace, 1, "CNFN", 0, true},
      // Its journal is in place (the step after the journal's link, past the recovery's
      // read and the journal's own write and link): the full run must wait.
      {"a full run comes while its journal is in place", FsOp::kCommitStep, 4, "TAMZO.JNL",
       kPermissionDenied, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BoardUnderTest board(testing::SmallBoard(8));
    ASSERT_EQ(board.Run({}).status, 0);
    const OutputSet fromOld = SortedFromTheTableThere(board);
    // The next full run finds other figures.
    board.Write("C:\\PCB\\CONF3\\MSGS", boardgen::MessageBaseHeader(4321));
    int fullRun = -1;
    RunResult sortOnly = board.Run(kSortOnly, [&](FaultyFileSystem& fs) {
      fs.Arm(c.ops, c.nth, kOk, FaultSpan::kOnce, c.pathPart);
      fs.OnFire([&] { fullRun = board.Run({}).status; });
    });
    ASSERT_TRUE(sortOnly.faultFired);
    EXPECT_EQ(sortOnly.status, 0);
    EXPECT_EQ(fullRun, c.fullRunStatus);
    const OutputSet now = OutputsOf(board);
    EXPECT_EQ(now, SortedFromTheTableThere(board));
    EXPECT_EQ(now == fromOld, !c.newTable);
    EXPECT_TRUE(board.TempFiles().empty()) << board.TempFiles().front();
  }
}

}  // namespace
}  // namespace tamzo
