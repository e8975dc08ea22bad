// SPDX-License-Identifier: MIT
#include "menu/menus_shown_instead.h"

#include "common/files.h"
#include "common/warnings.h"
#include "platform/dos_path.h"

namespace tamzo {

std::vector<MenuShownInstead> MenusLookedForFirst(const std::string& base, const std::string& level,
                                                  bool ppeOutput) {
  std::vector<MenuShownInstead> files;
  if (!ppeOutput) {
    files.push_back({base + ".PPE", "every caller (the board runs it instead of a menu file)"});
  }
  // A caller with ANSI gets the first of F<S>G.MNU, F<S>.MNU, F<S>G, F<S>, FG.MNU,
  // F.MNU, FG, F that exists; one without ANSI the same list without the G names.
  const std::string at = level.empty() ? "" : " at level " + level;
  const std::string menu = base + level;
  files.push_back({menu + "G.MNU", "callers" + at + " with ANSI"});
  files.push_back({menu + ".MNU", "every caller" + at});
  files.push_back({menu + "G", "callers" + at + " with ANSI"});
  return files;
}

void WarnOfMenusShownInstead(Context& ctx, const Collection& collection) {
  const BoardConfig& board = collection.board;
  const std::string& menu = board.menuFile;
  const std::string level = menu.substr(board.menuBase.size());
  const std::string name = SplitDosPath(menu).second;
  for (const MenuShownInstead& file :
       MenusLookedForFirst(board.menuBase, level, collection.options.ppeOutput)) {
    if (FileExists(ctx, file.path))
      Warn(ctx, file.path, "hides the new " + name + " from " + file.whom);
  }
}

}  // namespace tamzo
