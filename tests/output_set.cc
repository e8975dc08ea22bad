// SPDX-License-Identifier: MIT
#include "output_set.h"

#include <gtest/gtest.h>

#include "boardgen/board_files.h"

namespace tamzo::testing {

OutputSet OutputsOf(const BoardUnderTest& board) {
  return {board.Read(kGenericMenu), board.Read(kGenericMenuText), board.Read(kWorkTable),
          board.Read(kWrittenRecord)};
}

void PutOutputs(const BoardUnderTest& board, const OutputSet& set) {
  board.Write(kGenericMenu, set.menu);
  board.Write(kGenericMenuText, set.text);
  board.Write(kWorkTable, set.table);
  if (set.record.empty()) {
    board.Remove(kWrittenRecord);
  } else {
    board.Write(kWrittenRecord, set.record);
  }
}

OldAndNew MakeOldAndNew(const BoardUnderTest& board, const std::vector<std::string>& args) {
  OldAndNew sets;
  EXPECT_EQ(board.Run({}).status, 0);
  sets.old = OutputsOf(board);
  const char* const cfg = "C:\\KORVATH\\Tamzo.cfg";
  board.Write(cfg, board.Read(cfg) + "SORTTYPE:2\r\n");
  board.Write("C:\\PCB\\CONF1\\MSGS", boardgen::MessageBaseHeader(4321));
  EXPECT_EQ(board.Run(args).status, 0);
  sets.fresh = OutputsOf(board);
  EXPECT_NE(sets.old.menu, sets.fresh.menu);
  EXPECT_NE(sets.old.text, sets.fresh.text);
  EXPECT_NE(sets.old.record, sets.fresh.record) << "the record is put in place with them";
  if (!args.empty()) {
    EXPECT_TRUE(sets.old.table == sets.fresh.table) << "a sort-only run keeps the table";
  }
  return sets;
}

std::string Describe(const OutputSet& set, const OldAndNew& sets) {
  auto which = [](const std::string& now, const std::string& old, const std::string& fresh) {
    return now == old ? "old" : now == fresh ? "new" : "other";
  };
  return std::string("menu ") + which(set.menu, sets.old.menu, sets.fresh.menu) + ", text " +
         which(set.text, sets.old.text, sets.fresh.text) + ", table " +
         which(set.table, sets.old.table, sets.fresh.table) + ", record " +
         which(set.record, sets.old.record, sets.fresh.record);
}

bool ExpectOldOrNew(const BoardUnderTest& board, const OldAndNew& sets, const RunResult& result,
                    int failedStatus) {
  const std::vector<std::string> temps = board.TempFiles();
  EXPECT_TRUE(temps.empty()) << temps.front();
  const OutputSet now = OutputsOf(board);
  if (result.status == 0) {
    EXPECT_TRUE(now == sets.fresh) << "a run that went through left " << Describe(now, sets);
    return temps.empty() && now == sets.fresh;
  }
  EXPECT_EQ(result.status, failedStatus);
  EXPECT_TRUE(now == sets.old) << "a run that failed left " << Describe(now, sets);
  return temps.empty() && result.status == failedStatus && now == sets.old;
}

int SweepFaults(const BoardUnderTest& board, const OutputSet& start,
                const std::function<RunResult(int nth)>& run,
                const std::function<bool(const RunResult&)>& check) {
  for (int nth = 1;; ++nth) {
    PutOutputs(board, start);
    const RunResult result = run(nth);
    if (!result.faultFired && !result.abandoned) {
      EXPECT_EQ(result.status, 0) << "the run without a fault";
      return nth - 1;
    }
    SCOPED_TRACE("faulted at " + std::to_string(nth));
    if (!check(result)) return nth;
  }
}

}  // namespace tamzo::testing
