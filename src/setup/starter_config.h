// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamzo::setup {

/// Longest network name the menu shows.
inline constexpr size_t kNetworkWidth = 14;

/// The line of a starter Tamzo.cfg that says what a PPE line would do, in place of one.
inline constexpr char kPpeNote[] =
    "PPE output: no line here, so /PPE decides; a line PPE:Y writes the menu for CNFN.PPE "
    "always, PPE:N never";

/// The lines of a starter Tamzo.cfg: conference 0 first (every line whose key is not a
/// number also counts for conference 0), ranges over the other conferences a caller can
/// join (joinable, ascending), each broken where a defined conference the board refuses
/// lies between (refused), the sort order, the note on PPE output (no PPE line, so that
/// /PPE counts), and all twelve colours in a readable scheme.
std::vector<std::string> StarterConfigLines(const std::vector<int64_t>& joinable,
                                            const std::vector<int64_t>& refused,
                                            const std::string& network);

/// The lines joined with CR LF, as a DOS text file.
std::string DosText(const std::vector<std::string>& lines);

}  // namespace tamzo::setup
