// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>
#include <string>

#include "platform/file_system.h"

namespace tamzo::setup {

/// Checks an existing package directory (DOS form, ending in a backslash) as tamzo
/// will read it, one line per check on out; gives the number of problems found.
int CheckPackage(FileSystem& fs, const std::string& programDir, std::ostream& out);

}  // namespace tamzo::setup
