// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>
#include <string>

#include "platform/file_system.h"

namespace tamzo::setup {

/// The directory the board runs in, as a check is given it.
struct BoardDirectory {
  std::string dir;     ///< DOS form; empty: the file system's working directory
  std::string source;  ///< where it came from (--node, KORVATH_CWD), for the report
};

/// Checks an existing package directory (DOS form, ending in a backslash) and the board
/// it names as tamzo will read them, relative paths from boardDir; one line per check on
/// out; gives the number of problems found.
int CheckPackage(FileSystem& fs, const std::string& programDir, const BoardDirectory& boardDir,
                 std::ostream& out);

}  // namespace tamzo::setup
