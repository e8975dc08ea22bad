// SPDX-License-Identifier: MIT
// Files beside the menu that the board shows or runs in its place are named after the
// menu is written, and left as they are.
#include "menu/menus_shown_instead.h"

#include <gtest/gtest.h>

#include "menu_test_board.h"

namespace tamzo {
namespace {

using testing::BoardUnderTest;

TEST(MenusShownInstead, EachFileTheBoardWouldShowFirstIsNamedAndKept) {
  const struct {
    std::vector<std::string> args;
    const char* file;             // the file beside the menu
    const char* warning;          // after "tamzo: warning: <file>: ", empty for none
    const char* named = nullptr;  // the file as the warning names it, if not as written
  } cases[] = {
      {{}, "C:\\PCB\\GEN\\CNFNG", "hides the new CNFN from callers with ANSI"},
      // Named as the board spells it, whatever the host's letter case.
      {{},
       "C:\\PCB\\GEN\\cnfng",
       "hides the new CNFN from callers with ANSI",
       "C:\\PCB\\GEN\\CNFNG"},
      {{}, "C:\\PCB\\GEN\\CNFNG.MNU", "hides the new CNFN from callers with ANSI"},
      {{}, "C:\\PCB\\GEN\\CNFN.MNU", "hides the new CNFN from every caller"},
      {{},
       "C:\\PCB\\GEN\\CNFN.PPE",
       "hides the new CNFN from every caller (the board runs it instead of a menu file)"},
      // A level's own variants come before the generic menu only for that level.
      {{}, "C:\\PCB\\GEN\\CNFN20G", ""},
      {{"/SEC:20"},
       "C:\\PCB\\GEN\\CNFN20G",
       "hides the new CNFN20 from callers at level 20 with ANSI"},
      {{"/SEC:20"},
       "C:\\PCB\\GEN\\CNFN20G.MNU",
       "hides the new CNFN20 from callers at level 20 with ANSI"},
      {{"/SEC:20"},
       "C:\\PCB\\GEN\\CNFN20.MNU",
       "hides the new CNFN20 from every caller at level 20"},
      {{"/SEC:20"},
       "C:\\PCB\\GEN\\CNFN.PPE",
       "hides the new CNFN20 from every caller (the board runs it instead of a menu file)"},
      // The generic forms come after the level's menu.
      {{"/SEC:20"}, "C:\\PCB\\GEN\\CNFNG", ""},
      {{"/SEC:20"}, "C:\\PCB\\GEN\\CNFN.MNU", ""},
      {{"/SEC:ALL"},
       "C:\\PCB\\GEN\\CNFN110G",
       "hides the new CNFN110 from callers at level 110 with ANSI"},
      // The package's own PPE shows the PPE form of the menu.
      {{"/PPE"}, "C:\\KORVATH\\CNFN.PPE", ""},
      {{"/PPE"}, "C:\\KORVATH\\CNFNG", "hides the new CNFN from callers with ANSI"},
      {{"/PPE"}, "C:\\PCB\\GEN\\CNFNG", ""},
  };
  boardgen::Board board = testing::BoardWithNetworks({"0:Local"});
  board.AddConference(0, "Main Board").Messages(1);
  BoardUnderTest written(board);
  for (const auto& c : cases) {
    std::string label = c.file;
    for (const std::string& arg : c.args) label += " " + arg;
    SCOPED_TRACE(label);
    written.Write(c.file, "stale menu");
    testing::RunResult result =
        written.RunAdjusted(c.args, [](testing::RunSetup& setup) { setup.interactive = false; });
    EXPECT_EQ(result.status, 0);
    std::vector<std::string> expected;
    if (*c.warning) {
      expected.push_back("tamzo: warning: " + std::string(c.named ? c.named : c.file) + ": " +
                         c.warning);
    }
    EXPECT_EQ(result.warnings, expected);
    EXPECT_EQ(written.Read(c.file), "stale menu");
    written.Remove(c.file);
  }
}

TEST(MenusShownInstead, TheBoardsOrderBeforeTheMenu) {
  EXPECT_EQ(MenusLookedForFirst("C:\\PCB\\GEN\\CNFN", "", false).size(), 4u);
  const std::vector<MenuShownInstead> level = MenusLookedForFirst("C:\\GEN\\CNFN", "20", true);
  std::vector<std::string> paths;
  for (const MenuShownInstead& file : level) paths.push_back(file.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"C:\\GEN\\CNFN20G.MNU", "C:\\GEN\\CNFN20.MNU",
                                             "C:\\GEN\\CNFN20G"}));
}

}  // namespace
}  // namespace tamzo
