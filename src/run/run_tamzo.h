// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "common/context.h"
#include "common/run_check.h"

namespace tamzo {

/// Runs the program from its entry to its end and gives the exit status: start-up,
/// then the collection, which fills the work table, then the menu, written under
/// temporary names, then the commit that puts all three in place. Every way out
/// closes all files and shows the final screen.
int RunTamzo(Context& ctx);

/// What a check of the run saw of the board, besides its problems and warnings.
struct CheckedRun {
  std::string menuFile;     ///< the menu the run writes; empty when it stopped before
  std::string confDefFile;  ///< the conference definition file it scans
};

/// Goes through a run as RunTamzo does, as this user, writing nothing (no menu, work
/// table, log, journal or command list): where the run would stop, the problem is noted
/// in check and the check goes on where it can; the warnings the run would give are left
/// in ctx.warnings. The console should be one nobody reads (SilentConsole).
CheckedRun CheckTamzoRun(Context& ctx, RunCheck& check);

}  // namespace tamzo
