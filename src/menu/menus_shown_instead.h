// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "collect/conference_scan.h"
#include "common/context.h"

namespace tamzo {

/// A file beside the menu that the board shows or runs in its place for some callers.
struct MenuShownInstead {
  std::string name;        ///< its name as the board spells it (upper case)
  std::string whom;        ///< the callers it hides the menu from
  bool levelMenu = false;  ///< a plain level menu of the generic menu, as /SEC writes one
};

/// What the board makes of the file fileName beside the menu baseName + level (level
/// empty for the generic menu): a file it shows or runs instead of that menu for some
/// callers, or nothing. The board takes the most specific name that exists: the level
/// (S, the caller's in decimal), then a language extension (L, any, where baseName has
/// no dot) or .MNU (M), then RIP (R) or graphics (G), in the order SLR SLG SMR SMG SL
/// SM SR SG S LR LG MR MG L M R G, after baseName.PPE (left out for the PPE's own
/// menu). The text copy (.TXT) is never shown.
std::optional<MenuShownInstead> ShownInsteadOf(std::string_view baseName, std::string_view level,
                                               std::string_view fileName, bool ppeOutput);

/// Warns of each such file beside the menu just written: the board would show callers
/// that file, never the new menu. A level menu of the generic menu that the record of
/// what tamzo wrote knows as it is (a /SEC run's) is tamzo's own and not named. The
/// files are left as they are.
void WarnOfMenusShownInstead(Context& ctx, const Collection& collection);

}  // namespace tamzo
