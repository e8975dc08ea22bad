// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "board_under_test.h"
#include "menu_test_board.h"

namespace tamzo::testing {

/// The files that a run puts in place together, as the test boards name them.
inline constexpr char kMenuFile[] = "C:\\PCB\\GEN\\CNFN";
inline constexpr char kMenuTextFile[] = "C:\\PCB\\GEN\\CNFN.TXT";
inline constexpr char kTableFile[] = "C:\\KORVATH\\CMENU.MDB";

/// Their bytes.
struct OutputSet {
  std::string menu, text, table;
  bool operator==(const OutputSet&) const = default;
};

inline OutputSet OutputsOf(const BoardUnderTest& board) {
  return {board.Read(kMenuFile), board.Read(kMenuTextFile), board.Read(kTableFile)};
}

inline void PutOutputs(const BoardUnderTest& board, const OutputSet& set) {
  board.Write(kMenuFile, set.menu);
  board.Write(kMenuTextFile, set.text);
  board.Write(kTableFile, set.table);
}

/// A board of count conferences in two networks, numbered against their names' order.
inline boardgen::Board SmallBoard(int count) {
  boardgen::Board board = BoardWithNetworks({"0-4:Local", "5-999999:FidoNet"});
  for (int n = 0; n < count; ++n) {
    board.AddConference(n, "Conf " + std::to_string(count - n)).Messages(n).Bulletins(n % 3);
  }
  return board;
}

}  // namespace tamzo::testing
