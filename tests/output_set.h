// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "board_under_test.h"
#include "menu_test_board.h"

namespace tamzo::testing {

/// The bytes of the files that a run puts in place together: the menu, its text copy,
/// the work table and the record of what tamzo wrote, as a default board names them
/// (empty: no such file).
struct OutputSet {
  std::string menu, text, table, record;
  bool operator==(const OutputSet&) const = default;
};

/// The board's output set as it is now.
OutputSet OutputsOf(const BoardUnderTest& board);
/// Gives the board an output set.
void PutOutputs(const BoardUnderTest& board, const OutputSet& set);

/// The set before the runs under test, and the one they write when they end well.
struct OldAndNew {
  OutputSet old, fresh;
};

/// The old set from a full run; then Tamzo.cfg gets another sort order and conference 1
/// other figures, and a run with args writes the new set: another menu and text copy
/// (a sort-only run keeps the old table). The board is left with the new set.
OldAndNew MakeOldAndNew(const BoardUnderTest& board, const std::vector<std::string>& args = {});

/// Which set each file belongs to: "menu old, text new, table other".
std::string Describe(const OutputSet& set, const OldAndNew& sets);

/// Checks what a run under test left: the new set when it ended well, else the old one
/// and the status failedStatus; no temporary files either way. Gives whether all held.
bool ExpectOldOrNew(const BoardUnderTest& board, const OldAndNew& sets, const RunResult& result,
                    int failedStatus);

/// Sweeps a fault over a run, as SQLite's tests do: for n = 1, 2, ... the board gets
/// `start` back and run(n) makes a run with its nth point faulted (an armed fault, or a
/// commit abandoned at step n), which check judges (false ends the sweep). The sweep ends
/// at the first run in which nothing was faulted, which must end well. Gives the number
/// of faulted runs.
int SweepFaults(const BoardUnderTest& board, const OutputSet& start,
                const std::function<RunResult(int nth)>& run,
                const std::function<bool(const RunResult&)>& check);

/// A board of count conferences in two networks, numbered against their names' order.
inline boardgen::Board SmallBoard(int count) {
  boardgen::Board board = BoardWithNetworks({"0-4:Local", "5-999999:FidoNet"});
  for (int n = 0; n < count; ++n) {
    board.AddConference(n, "Conf " + std::to_string(count - n)).Messages(n).Bulletins(n % 3);
  }
  return board;
}

}  // namespace tamzo::testing
