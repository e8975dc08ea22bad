// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "collect/conference_scan.h"
#include "common/context.h"

namespace tamzo {

/// A file beside the menu that the board shows or runs in its place for some callers.
struct MenuShownInstead {
  std::string path;  ///< its DOS path
  std::string whom;  ///< the callers it hides the menu from
};

/// The files that the board looks for before the menu base + level (level empty for
/// the generic menu), in its order: base.PPE runs instead of any menu file (left out for
/// the PPE's own menu), then the .MNU and graphics (G) forms that come before the file.
std::vector<MenuShownInstead> MenusLookedForFirst(const std::string& base, const std::string& level,
                                                  bool ppeOutput);

/// Warns of each such file beside the menu just written: the board would show callers
/// that file, never the new menu. The files are left as they are.
void WarnOfMenusShownInstead(Context& ctx, const Collection& collection);

}  // namespace tamzo
