// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamzo::setup {

/// Longest network name the menu shows.
inline constexpr size_t kNetworkWidth = 14;

/// The lines of a starter Tamzo.cfg: conference 0 first (every line whose key is not a
/// number also counts for conference 0), one range over the other defined conferences,
/// the sort order, PPE off, and all twelve colours in a readable scheme.
std::vector<std::string> StarterConfigLines(const std::vector<int64_t>& defined,
                                            const std::string& network);

/// The lines joined with CR LF, as a DOS text file.
std::string DosText(const std::vector<std::string>& lines);

}  // namespace tamzo::setup
