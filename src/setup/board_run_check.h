// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "setup/check_report.h"

namespace tamzo::setup {

/// The directory the board runs in, as a check is given it.
struct BoardDirectory {
  std::string dir;     ///< DOS form; empty: the working directory
  std::string source;  ///< where it came from (--node, KORVATH_CWD), for the report
};

/// The settings that tamzo will run with, as a check is given them.
struct CheckTarget {
  std::string drives;       ///< KORVATH_DRIVES
  std::string programDir;   ///< the package directory, DOS form, ending in a backslash
  BoardDirectory boardDir;  ///< KORVATH_CWD
  std::string workingDir;   ///< where relative paths start without it
  std::string threads;      ///< KORVATH_THREADS, or empty
  bool install = false;     ///< also every command list an /INSTALL run writes
};

/// Goes through a run of tamzo on the board as this user, with the same code, writing
/// nothing: each problem that would stop the run (naming the conference, the file, its
/// host path, the cause and the status), then each warning the run would give.
void CheckBoardRun(const CheckTarget& target, CheckReport& report);

}  // namespace tamzo::setup
