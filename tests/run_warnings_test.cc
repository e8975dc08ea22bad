// SPDX-License-Identifier: MIT
// Warnings: what a successful run went past is named once on the final status panel,
// in TAMZO.ERR and on standard error, and the run goes on as its input says.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "board_under_test.h"
#include "boardgen/board_description.h"
#include "menu_test_board.h"
#include "pcbview_screens.h"
#include "source_tree.h"
#include "unit_context.h"

namespace tamzo {
namespace {

using boardgen::Board;
using testing::BoardUnderTest;
using testing::RunResult;
using testing::RunSetup;
using testing::ScreenRow;

constexpr char kLog[] = "C:\\PCB\\TAMZO.ERR";

Board SmallBoard() {
  Board board = testing::BoardWithNetworks({"0-99:Local"});
  for (int n = 0; n < 4; ++n) board.AddConference(n, "Conf " + std::to_string(n)).Messages(n);
  return board;
}

RunResult RunUnwatched(const BoardUnderTest& board, std::vector<std::string> args) {
  return board.RunAdjusted(std::move(args), [](RunSetup& setup) { setup.interactive = false; });
}

// The menu display files in the board's menu directory and the package directory.
std::vector<std::string> Menus(const BoardUnderTest& board) {
  std::vector<std::string> menus;
  for (const char* dir : {"C:\\PCB\\GEN", "C:\\KORVATH"}) {
    for (const auto& entry : std::filesystem::directory_iterator(board.Host(dir))) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("CNFN") && !name.ends_with(".TXT")) {
        menus.push_back(std::string(dir) + "\\" + name);
      }
    }
  }
  std::sort(menus.begin(), menus.end());
  return menus;
}

void RemoveMenus(const BoardUnderTest& board) {
  for (const std::string& menu : Menus(board)) board.Remove(menu);
}

// The switch rules stay as they are; what is doubtful in a command line is named, with
// the menu that the whole line gives.
TEST(RunWarnings, DoubtfulCommandLinesAreNamedAndTheRunWritesTheMenuTheyGive) {
  const std::string generic = "C:\\PCB\\GEN\\CNFN";
  const std::string before = "text before the first \"/\": ";
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> warnings;  // after "tamzo: warning: "
    std::string menu;
  } cases[] = {
      {{"/SEC20"},
       {"/SEC20: no level is given (/SEC:level); the generic menu is written"},
       generic},
      {{"/security"},
       {"/SECURITY: no level is given (/SEC:level); the generic menu is written"},
       generic},
      {{"/SEC:ABC"}, {"/SEC:ABC: \"ABC\" is not a number; the generic menu is written"}, generic},
      {{"/SEC:20X"},
       {"/SEC:20X: \"20X\" is not a number; the menu for level 20 is written"},
       generic + "20"},
      {{"/SEC20", "/SEC:30"},
       {"/SEC20: no level is given (/SEC:level); the menu for level 30 is written"},
       generic + "30"},
      {{"/LEVEL:20"},
       {"/LEVEL:20: is no switch of tamzo (CFG, SEC, PPE, SORTCMD, INSTALL) and is ignored"},
       generic},
      // A switch word anywhere counts: this one names a configuration file.
      {{"/SEC:20", "/CONFIG:TAMZO.CFG"}, {}, generic + "20"},
      {{"/SORTCMD:7:20"},
       {"/SORTCMD:7:20: sort order 7 is not 1-4; the menu is written in order 1 (Sorted by "
        "Conference Number)"},
       generic + "20"},
      {{"/SORTCMD:2"},
       {"/SORTCMD:2: no level is given (/SORTCMD:order:level, with level 0 for the generic "
        "menu); the generic menu is written"},
       generic},
      {{"/SORTCMD:X:20"},
       {"/SORTCMD:X:20: sort order X is not 1-4; the menu is written in order 1 (Sorted by "
        "Conference Number)"},
       generic + "20"},
      // Runs of ":" are one: the order is 20, and no level is given.
      {{"/SORTCMD::20"},
       {"/SORTCMD::20: sort order 20 is not 1-4; the menu is written in order 1 (Sorted by "
        "Conference Number)",
        "/SORTCMD::20: no level is given (/SORTCMD:order:level, with level 0 for the generic "
        "menu); the generic menu is written"},
       generic},
      {{"SEC:20", "/PPE"}, {before + "\"SEC:20\" is read as a switch"}, "C:\\KORVATH\\CNFN20"},
      {{"NOW", "/SEC:20"},
       {before + "\"NOW\" is no switch and is ignored, but takes one of the four places"},
       generic + "20"},
      {{"/PPE/SEC:10/CFG:TAMZO.CFG/SEC:20/SORTCMD:2"},
       {"/SEC:20: gives the level again, after /SEC:10; the last one counts: the menu for level "
        "20 is written",
        "/SORTCMD:2: lies past the four switches that are read and is ignored"},
       "C:\\KORVATH\\CNFN20"},
      {{"/SEC:ALL", "/SORTCMD:2:30"},
       {"/SORTCMD:2:30: gives the level again, after /SEC:ALL; the last one counts: the menu "
        "for level 30 is written"},
       generic + "30"},
      // Levels that are numbers, but none a caller has.
      {{"/SEC:-5"},
       {"/SEC:-5: level -5 is below 0; the generic menu is written, listing only the "
        "conferences open to level -5"},
       generic},
      {{"/SEC:300"},
       {"/SEC:300: level 300 is above 255, the highest level a caller can have; the menu for "
        "level 300 is written, but the board shows it to no caller"},
       generic + "300"},
      // Plain input says nothing.
      {{"/SEC:20", "/CFG:TAMZO.CFG"}, {}, generic + "20"},
      {{"/SEC:ALL"}, {}, generic + "110"},
      {{"/SEC:255"}, {}, generic + "255"},
      {{"/SORTCMD:3:0"}, {}, generic},
      {{}, {}, generic},
  };
  BoardUnderTest board(SmallBoard());
  ASSERT_EQ(board.Run({}).status, 0);  // the work table for the sort-only runs
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& arg : c.args) label += arg + " ";
    SCOPED_TRACE(label);
    RemoveMenus(board);
    RunResult result = RunUnwatched(board, c.args);
    EXPECT_EQ(result.status, 0);
    std::vector<std::string> expected;
    for (const std::string& warning : c.warnings) expected.push_back("tamzo: warning: " + warning);
    EXPECT_EQ(result.warnings, expected);
    EXPECT_EQ(Menus(board), std::vector<std::string>{c.menu});
  }
}

// A setting of the menu configuration that surely is not what was meant is named with
// its line: a PPE line that overrides /PPE, a SORTTYPE that counts and is outside 1-4.
TEST(RunWarnings, SettingsThatOverrideTheSwitchOrAreOutOfRangeNameTheirLine) {
  const std::string line2 = "tamzo: warning: C:\\KORVATH\\Tamzo.cfg line 2: ";
  const std::string byNumber = "the menu is written in order 1 (Sorted by Conference Number)";
  struct Case {
    std::vector<std::string> settings;  // after the line of conferences 0-99
    std::vector<std::string> args;
    std::vector<std::string> warnings;
  } cases[] = {
      {{"PPE:N"}, {"/PPE"},
       {line2 + "\"PPE:N\" overrides /PPE: the menu is written for the board's own J (line 42 "
                "of PCBOARD.DAT), not for CNFN.PPE"}},
      {{"PPE:N", "PPE:Y"}, {"/PPE"}, {}},
      {{"PPE:N"}, {}, {}},
      {{"SORTTYPE:9"}, {}, {line2 + "\"SORTTYPE:9\": sort order 9 is not 1-4; " + byNumber}},
      {{"SORTTYPE:"}, {}, {line2 + "\"SORTTYPE:\": no sort order is given; " + byNumber}},
      {{"SORTTYPE:9", "SORTTYPE:3"}, {}, {}},
      // A sort-only run takes the switch's order.
      {{"SORTTYPE:9"}, {"/SORTCMD:2:0"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings.front() + (c.args.empty() ? "" : " " + c.args.front()));
    Board board = SmallBoard();
    board.menuConfigLines.insert(board.menuConfigLines.begin() + 1, c.settings.begin(),
                                 c.settings.end());
    BoardUnderTest written(board);
    ASSERT_EQ(written.Run({}).status, 0);  // the work table for the sort-only run
    RunResult result = RunUnwatched(written, c.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.warnings, c.warnings);
  }
}

// The menu configuration is always a file of the package directory: a drive or a
// directory in its name is not taken, and the run says which file it looked for.
TEST(RunWarnings, ACfgNameWithADriveOrDirectoryIsNamed) {
  BoardUnderTest board(SmallBoard());
  for (const char* name : {"C:\\KORVATH\\TAMZO.CFG", "NET\\TAMZO.CFG"}) {
    SCOPED_TRACE(name);
    RunResult result = RunUnwatched(board, {std::string("/CFG:") + name});
    EXPECT_EQ(result.status, 5);
    const std::string read = name[1] == ':' ? "C:\\KORVATH\\C" : "C:\\KORVATH\\NET\\TAMZO.CFG";
    EXPECT_EQ(result.warnings,
              std::vector<std::string>{"tamzo: warning: /CFG:" + std::string(name) +
                                       ": names a drive or directory, but the menu configuration "
                                       "is always a file of the package directory, so the "
                                       "file is " +
                                       read});
  }
}

TEST(RunWarnings, EachWarningIsOnThePanelInTheLogAndOnStandardErrorOnce) {
  BoardUnderTest board(SmallBoard());
  board.Remove(kLog);
  // The same doubtful switch twice is one warning.
  RunResult result = RunUnwatched(board, {"/SEC20", "/FOO", "/SEC20"});

  EXPECT_EQ(result.status, 0);
  const std::string sec = "/SEC20: no level is given (/SEC:level); the generic menu is written";
  const std::string foo =
      "/FOO: is no switch of tamzo (CFG, SEC, PPE, SORTCMD, INSTALL) and is ignored";
  EXPECT_EQ(result.warnings,
            (std::vector<std::string>{"tamzo: warning: " + sec, "tamzo: warning: " + foo}));
  EXPECT_TRUE(result.errors.empty());
  // The panel lists them where the conference fields were.
  EXPECT_NE(ScreenRow(result.screen, 7).find(" 2 Warnings "), std::string::npos) << result.screen;
  auto panelRow = [](const std::string& text) {
    return "│ " + text + std::string(76 - text.size(), ' ') + "│";
  };
  EXPECT_EQ(ScreenRow(result.screen, 8), panelRow(sec));
  // 75 columns at most, broken at a blank.
  EXPECT_EQ(ScreenRow(result.screen, 9), panelRow(foo.substr(0, foo.rfind(' '))));
  EXPECT_EQ(ScreenRow(result.screen, 10), panelRow("  ignored"));
  EXPECT_EQ(ScreenRow(result.screen, 11), panelRow(""));
  EXPECT_TRUE(result.Showed("Done!"));
  // One entry each, in the log's own form.
  const std::string entry = " 0 \r\n12-21-94 (10:05) Korvath v1.0\r\n";
  EXPECT_EQ(board.Read(kLog), entry +
                                  "Warning: /SEC20\r\n  no level is given (/SEC:level); the "
                                  "generic menu is written\r\n" +
                                  entry +
                                  "Warning: /FOO\r\n  is no switch of tamzo (CFG, SEC, "
                                  "PPE, SORTCMD, INSTALL) and is ignored\r\n");

  // A run that then fails still names them in the log and on standard error, before its
  // failure; its screen is the failure's.
  board.Remove(kLog);
  board.Remove("C:\\KORVATH\\Tamzo.cfg");
  RunResult failed = RunUnwatched(board, {"/SEC20"});
  EXPECT_EQ(failed.status, 5);
  EXPECT_EQ(failed.warnings, std::vector<std::string>{"tamzo: warning: " + sec});
  EXPECT_EQ(failed.errors.size(), 1u);
  EXPECT_EQ(failed.screen.find("Warning"), std::string::npos) << failed.screen;
  EXPECT_NE(board.Read(kLog).find("Warning: /SEC20\r\n"), std::string::npos);
}

// Where not all fit the panel, those that change what callers see come first, typos in
// switches after them, and the last row counts what only the log holds.
TEST(RunWarnings, ThoseThatChangeWhatCallersSeeComeFirst) {
  Board board = SmallBoard();
  board.headerLines = {std::string(80, '=')};
  BoardUnderTest written(board);
  RunResult result = RunUnwatched(written, {"/FOO1/FOO2/FOO3/SEC20/FOO5"});
  EXPECT_EQ(result.status, 0);
  ASSERT_EQ(result.warnings.size(), 6u);
  EXPECT_EQ(result.warnings[0].rfind("tamzo: warning: /SEC20: no level", 0), 0u);
  EXPECT_EQ(result.warnings[1].rfind("tamzo: warning: C:\\KORVATH\\TAMZO.HDR line 1:", 0), 0u);
  EXPECT_EQ(result.warnings[2].rfind("tamzo: warning: /FOO1: is no switch", 0), 0u);
  EXPECT_EQ(result.warnings[5].rfind("tamzo: warning: /FOO5: lies past", 0), 0u);
  EXPECT_EQ(ScreenRow(result.screen, 8).rfind("│ /SEC20: no level", 0), 0u) << result.screen;
  EXPECT_EQ(ScreenRow(result.screen, 9).rfind("│ C:\\KORVATH\\TAMZO.HDR line 1:", 0), 0u);
  EXPECT_EQ(ScreenRow(result.screen, 16).rfind("│ ... 2 more in C:\\PCB\\TAMZO.ERR", 0), 0u)
      << result.screen;
}

// The board's screen wraps a line that reaches column 80, so a wide header line takes
// an extra row on every page; it is named once, however many pages carry it, with the
// value codes that make it that wide for a caller's longest name.
TEST(RunWarnings, AHeaderLineWiderThanTheBoardsScreenIsNamedOnce) {
  Board board = SmallBoard();
  for (int n = 4; n < 30; ++n) board.AddConference(n, "Conf " + std::to_string(n)).Messages(0);
  board.headerLines = {"@X1FWelcome to @BOARDNAME@",
                       std::string(80, '='),
                       "@X1F" + std::string(79, '-'),
                       "@POS:75@@USER:10@",
                       "%C:\\PCB\\GEN\\LOGO",
                       "@X0E  Welcome, @USER@.  Type J and a number to join a conference.@X07"};
  BoardUnderTest written(board);
  RunResult result = RunUnwatched(written, {});
  EXPECT_EQ(result.status, 0);
  const std::string name = " columns wide on the caller's screen with ";
  const std::string widest = " at 25 columns, its widest value";
  const std::string tail =
      "; the board wraps a line that reaches column 80, which takes an extra row on every page "
      "(keep header lines within 79 columns)";
  EXPECT_EQ(result.warnings, (std::vector<std::string>{
                                 "tamzo: warning: C:\\KORVATH\\TAMZO.HDR line 2: is 80 columns "
                                 "wide on the caller's screen" +
                                     tail,
                                 "tamzo: warning: C:\\KORVATH\\TAMZO.HDR line 4: is 99" + name +
                                     "@USER:10@" + widest + tail,
                                 "tamzo: warning: C:\\KORVATH\\TAMZO.HDR line 6: is 80" + name +
                                     "@USER@" + widest + tail}));
}

// The first screen a newcomer sees: a header row coloured blue is blue to its edge, as
// a caller's screen shows it, with no black notch in column 80.
TEST(RunWarnings, TheSampleBoardsHeaderRowsReachTheScreensEdge) {
  BoardUnderTest sample(boardgen::ReadBoardDescription(testing::DataFile("sample/board.txt")));
  ASSERT_EQ(RunUnwatched(sample, {}).status, 0);
  const std::vector<pcbview::Row> rows =
      testing::PagesOf(sample.Read("C:\\PCB\\GEN\\CNFN")).front().Rows();
  int blueRows = 0;
  for (const pcbview::Row& row : rows) {
    if (row.cells[0].codePoint == U'\u250C') break;  // the box begins
    auto blue = [](const pcbview::Cell& cell) { return pcbview::Background(cell.attribute) == 1; };
    if (std::none_of(row.cells.begin(), row.cells.end(), blue)) continue;
    ++blueRows;
    EXPECT_TRUE(blue(row.cells.back())) << "header row " << blueRows;
  }
  EXPECT_EQ(blueRows, 3);
}

// A caller with the longest name the board has (25 characters) sees every page of the
// sample board's menu as one with a short name does: no line wraps into an extra row.
TEST(RunWarnings, TheSampleBoardsMenuFitsTheLongestName) {
  BoardUnderTest sample(boardgen::ReadBoardDescription(testing::DataFile("sample/board.txt")));
  ASSERT_EQ(RunUnwatched(sample, {}).status, 0);
  const std::string menu = sample.Read("C:\\PCB\\GEN\\CNFN");
  pcbview::MacroValues longest = pcbview::SampleValues();
  longest.Set("USER", "MAXIMILIANO DE LA FUENTES");
  ASSERT_EQ(std::string("MAXIMILIANO DE LA FUENTES").size(), 25u);
  testing::ScreenRecorder shortName, longName;
  testing::ShowBytes(menu, shortName);
  testing::ShowBytes(menu, longName, {}, longest);
  ASSERT_EQ(longName.pages.size(), shortName.pages.size());
  for (size_t page = 0; page < shortName.pages.size(); ++page) {
    EXPECT_EQ(longName.pages[page].Rows().size(), shortName.pages[page].Rows().size()) << page;
  }
  bool welcomed = false;
  for (const pcbview::Row& row : longName.pages.front().Rows()) {
    std::string text;
    for (const pcbview::Cell& cell : row.cells) text += static_cast<char>(cell.codePoint);
    welcomed = welcomed || text.find("Welcome, MAXIMILIANO DE LA FUENTES.") != std::string::npos;
  }
  EXPECT_TRUE(welcomed);
}

// The quick start's board is one a new sysop copies from: it gives no warning.
TEST(RunWarnings, TheSampleBoardGivesNone) {
  BoardUnderTest sample(boardgen::ReadBoardDescription(testing::DataFile("sample/board.txt")));
  RunResult result = RunUnwatched(sample, {});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.warnings, std::vector<std::string>{});
}

}  // namespace
}  // namespace tamzo
