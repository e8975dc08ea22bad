// SPDX-License-Identifier: MIT
#pragma once

#include "boardgen/board.h"

namespace tamzo::boardgen {

/// A board of conferences 0 to count-1 for timing runs: each defined one has its four lists,
/// spread over a few hundred directories; some are gaps, some private, every tenth has a
/// command list; Tamzo.cfg maps them in about 200 lines of ranges.
Board MakeBenchBoard(int count);

}  // namespace tamzo::boardgen
