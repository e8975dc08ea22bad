// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

#include "boardgen/board.h"

namespace tamzo::boardgen {

/// Where a bench board keeps each conference's lists and message base.
enum class BenchLayout {
  /// About 33 conferences per directory, in 300 directories C:\PCB\Gnnn.
  kGrouped,
  /// One directory per conference, C:\PCB\CONFn, as boards are usually set up: the
  /// board directory then holds about as many entries as there are conferences.
  kPerConference,
};

/// The layout's name on command lines and in reports: "grouped" or "per-conference".
std::string_view BenchLayoutName(BenchLayout layout);
/// The layout of that name, if there is one.
std::optional<BenchLayout> ParseBenchLayout(std::string_view name);

/// A board of conferences 0 to count-1 for timing runs: each defined one has its four lists,
/// placed as the layout says; some are gaps, some private, every tenth has a command list;
/// Tamzo.cfg maps them in about 200 lines of ranges. Both layouts give the same menu.
Board MakeBenchBoard(int count, BenchLayout layout = BenchLayout::kGrouped);

}  // namespace tamzo::boardgen
