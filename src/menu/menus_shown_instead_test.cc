// SPDX-License-Identifier: MIT
// Files beside the menu that the board shows or runs in its place are named after the
// menu is written, and left as they are.
#include "menu/menus_shown_instead.h"

#include <gtest/gtest.h>

#include "menu_test_board.h"
#include "platform/dos_path.h"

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
      // RIP and language variants, alone and together.
      {{}, "C:\\PCB\\GEN\\CNFNR", "hides the new CNFN from callers with RIP"},
      {{}, "C:\\PCB\\GEN\\CNFN.SPA", "hides the new CNFN from callers whose language is .SPA"},
      {{},
       "C:\\PCB\\GEN\\CNFNG.FRE",
       "hides the new CNFN from callers with ANSI whose language is .FRE"},
      // A level's own variants come before the generic menu for that level.
      {{}, "C:\\PCB\\GEN\\CNFN20G", "hides the new CNFN from callers at level 20 with ANSI"},
      {{"/SEC:20"},
       "C:\\PCB\\GEN\\CNFN20R.SPA",
       "hides the new CNFN20 from callers at level 20 with RIP whose language is .SPA"},
      {{"/SEC:20"},
       "C:\\PCB\\GEN\\CNFN20G",
       "hides the new CNFN20 from callers at level 20 with ANSI"},
      {{"/SEC:20"},
       "C:\\PCB\\GEN\\CNFN20G.MNU",
       "hides the new CNFN20 from callers at level 20 with ANSI"},
      {{"/SEC:20"}, "C:\\PCB\\GEN\\CNFN20.MNU", "hides the new CNFN20 from callers at level 20"},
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

// Which names beside the menu CNFN (or its level menu CNFN20) the board takes first,
// and for whom.
TEST(MenusShownInstead, NamesTheBoardTakesBeforeTheMenu) {
  const struct {
    const char* level;
    const char* file;
    const char* whom;  // nullptr: never shown instead
    bool levelMenu = false;
  } cases[] = {
      {"", "CNFN", nullptr},
      {"", "cnfn.ppe", "every caller (the board runs it instead of a menu file)"},
      {"", "CNFN.MNU", "every caller"},
      {"", "CNFNG.MNU", "callers with ANSI"},
      {"", "CNFNR.MNU", "callers with RIP"},
      {"", "CNFN.BAK", "callers whose language is .BAK"},  // any extension can be one
      {"", "CNFN0", "callers at level 0", true},
      {"", "CNFN255", "callers at level 255", true},
      {"", "CNFN255G", "callers at level 255 with ANSI"},
      {"", "CNFN110.MNU", "callers at level 110"},
      // Never shown: the text copy, a level with a leading zero, other names, names
      // no DOS board can open.
      {"", "CNFN.TXT", nullptr},
      {"", "CNFN20.TXT", nullptr},
      {"", "CNFN020", nullptr},
      {"", "CNFNX", nullptr},
      {"", "CNFNGR", nullptr},
      {"", "CNFN20.PPE", nullptr},
      {"", "CNFN.SPAN", nullptr},
      {"", "CNFN1000G", nullptr},
      {"", "CNF", nullptr},
      // For a level menu, only that level's variants come first.
      {"20", "CNFN20", nullptr},
      {"20", "CNFN20G", "callers at level 20 with ANSI"},
      {"20", "CNFN20.SPA", "callers at level 20 whose language is .SPA"},
      {"20", "CNFN.PPE", "every caller (the board runs it instead of a menu file)"},
      {"20", "CNFN200", nullptr},
      {"20", "CNFNG", nullptr},
      {"20", "CNFN.SPA", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " for level '" + c.level + "'");
    std::optional<MenuShownInstead> shown = ShownInsteadOf("CNFN", c.level, c.file, false);
    ASSERT_EQ(shown.has_value(), c.whom != nullptr);
    if (!shown) continue;
    EXPECT_EQ(shown->name, DosUpper(c.file));
    EXPECT_EQ(shown->whom, c.whom);
    EXPECT_EQ(shown->levelMenu, c.levelMenu);
  }
  // The PPE's own menu is shown by the PPE; a dotted name takes no language.
  EXPECT_FALSE(ShownInsteadOf("CNFN", "", "CNFN.PPE", true));
  EXPECT_FALSE(ShownInsteadOf("MENU.BBS", "", "MENU.BBS.SPA", false));
  EXPECT_TRUE(ShownInsteadOf("MENU.BBS", "", "MENU.BBSG", false));
}

// A level menu beside the generic menu is tamzo's own where a /SEC run wrote it as it
// is; any other, or one changed since, hides the new menu from that level's callers.
TEST(MenusShownInstead, ALevelMenuIsNamedUnlessTamzoWroteItAsItIs) {
  boardgen::Board board = testing::BoardWithNetworks({"0:Local"});
  board.AddConference(0, "Main Board").Messages(1);
  BoardUnderTest written(board);
  auto warnings = [&written] {
    return written.RunAdjusted({}, [](testing::RunSetup& setup) { setup.interactive = false; })
        .warnings;
  };
  const std::string level = "C:\\PCB\\GEN\\CNFN20";
  written.Write(level, "the sysop's own");
  EXPECT_EQ(warnings(), std::vector<std::string>{"tamzo: warning: " + level +
                                                 " was not written by tamzo and hides the new CNFN "
                                                 "from callers at level 20"});
  ASSERT_EQ(written.Run({"/SEC:20"}).status, 0);
  EXPECT_EQ(warnings(), std::vector<std::string>{});
  written.Write(level, written.Read(level) + "edited");
  EXPECT_EQ(warnings(), std::vector<std::string>{"tamzo: warning: " + level +
                                                 " was changed since tamzo wrote it and hides the "
                                                 "new CNFN from callers at level 20"});
}

}  // namespace
}  // namespace tamzo
