// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "boardgen/board.h"

namespace tamzo::boardgen {

/// Lines of a full PCBOARD.DAT for the board: a stock file with the board's directories,
/// line 8, line 31 and line 42 from the description, then its verbatim line replacements.
std::vector<std::string> PcboardDatLines(const Board& board);

}  // namespace tamzo::boardgen
