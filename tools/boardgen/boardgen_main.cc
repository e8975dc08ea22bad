// SPDX-License-Identifier: MIT
// boardgen: writes a board's files from a description, or a large board for benchmarks.
#include <charconv>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "boardgen/bench_board.h"
#include "boardgen/board_description.h"
#include "boardgen/board_error.h"
#include "boardgen/board_writer.h"

namespace {

constexpr std::string_view kUsage =
    "usage: boardgen DESCRIPTION OUT      write the board described in DESCRIPTION\n"
    "       boardgen --bench N OUT [LAYOUT]\n"
    "                                     write a board of N conferences, their lists in\n"
    "                                     shared directories (LAYOUT grouped, the default)\n"
    "                                     or one directory each (per-conference)\n"
    "The board goes to OUT/<drive letter>; OUT/korvath.env sets KORVATH and KORVATH_DRIVES.\n";

int ParseCount(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw tamzo::boardgen::BoardError("'" + std::string(text) + "' is not a number");
  }
  return value;
}

int Run(int argc, char** argv) {
  using namespace tamzo::boardgen;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << kUsage;
    return 0;
  }
  Board board;
  const char* out = nullptr;
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--bench") == 0) {
    std::optional<BenchLayout> layout = BenchLayout::kGrouped;
    if (argc == 5) layout = ParseBenchLayout(argv[4]);
    if (!layout) throw BoardError("'" + std::string(argv[4]) + "' is not a layout");
    board = MakeBenchBoard(ParseCount(argv[2]), *layout);
    out = argv[3];
  } else if (argc == 3 && argv[1][0] != '-') {
    board = ReadBoardDescription(argv[1]);
    out = argv[2];
  } else {
    std::cerr << kUsage;
    return 2;
  }
  std::cout << EnvFileText(WriteBoard(board, out));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "boardgen: " << error.what() << "\n";
    return 1;
  }
}
