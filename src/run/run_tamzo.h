// SPDX-License-Identifier: MIT
#pragma once

#include "common/context.h"

namespace tamzo {

/// Runs the program from its entry to its end and gives the exit status: start-up,
/// then the collection, which fills the work table, then the menu, written under
/// temporary names, then the commit that puts all three in place. Every way out
/// closes all files and shows the final screen.
int RunTamzo(Context& ctx);

}  // namespace tamzo
