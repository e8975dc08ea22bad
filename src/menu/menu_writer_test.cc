// SPDX-License-Identifier: MIT
// Whole runs on boardgen boards, compared byte for byte with golden files written from
// the layout by tests/golden/make_menu_golden.py (which lists the expected lines of each
// board below by hand).
#include "menu/menu_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "common/text_utils.h"

#include "menu_test_board.h"

namespace tamzo {
namespace {

using boardgen::Board;
using testing::BoardUnderTest;
using testing::Golden;
using testing::kUsualColourLines;
using testing::Lines;
using testing::Pages;

// Checks the menu writer from end to end: a test describes a board in memory, hands it to
// BoardUnderTest, calls Run with command-line switches and reads back the display file and its
// .TXT copy. Fixed layouts go through ExpectMenu, while paging, grouping, cutting and visibility
// are checked by taking the output apart with the small line helpers. Those helpers count on fixed
// line and column positions, so a layout change means changing them along with the golden files.
// Run has to succeed before files are read, hence the ASSERT on its status.
constexpr char kGenericMenu[] = "C:\\PCB\\GEN\\CNFN";

// Takes `a` by value, so a named vector passed in stays unchanged and the calls can be nested. The
// lines of `b` follow those of `a`.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Pads below ten so that names built from numbers sort as text in number order: 2 gives "02",
// which comes before "10", where a bare "2" would come after it.
std::string TwoDigits(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

// The board of the "small" golden files. FidoNet: 1, 2 (private), 3 (security 20);
// InterNetwork1 is longer than the 9 columns of the conference section; 123456
// messages do not fit 5 columns; 5 is undefined and 6 is not configured.
Board SmallBoard(std::vector<std::string> extraCfg = {},
                 std::vector<std::string> colours = kUsualColourLines) {
  Board board;
  // The extra lines go last, after the mappings and colours, so a case can add a SORTTYPE or PPE
  // line without rebuilding the rest.
  board.menuConfigLines =
      Concat(Concat({"0:Local", "1-3:FidoNet", "4:ILink", "7-8:InterNetwork1"}, colours), extraCfg);
  board.AddConference(0, "Main Board").Private().Security(100).Messages(4).Bulletins(1);
  board.AddConference(1, "Fido Chat").Messages(1234).Bulletins(2).DoorCount(3).Directories(4);
  board.AddConference(2, "Fido Sysops").Private().Security(100).Messages(56).Directories(1);
  board.AddConference(3, "Fido Twenty").Security(20).Messages(7);
  board.AddConference(4, "ILink Talk").Messages(123456).Directories(2);
  board.AddConference(6, "Unmapped").Messages(999);
  // This name has exactly 14 characters, the full width of the name field that the visibility test
  // cuts out of the text copy.
  board.AddConference(7, "Fourteen Chars").titlePadding = boardgen::TitlePadding::kBlank;
  board.AddConference(8, "Net Cut").Security(10);
  return board;
}

// Takes the menu's path without .TXT and derives the second file and its golden name from it.
// EXPECT lets the text copy be compared even when the display file differs.
void ExpectMenu(const BoardUnderTest& board, const std::string& menuFile,
                const std::string& golden) {
  EXPECT_EQ(board.Read(menuFile), Golden(golden)) << golden;
  EXPECT_EQ(board.Read(menuFile + ".TXT"), Golden(golden + ".TXT")) << golden << ".TXT";
}

// One run of the small board: `args` are switches for Run, `extraCfg` and `colours` go to
// SmallBoard, and `header` becomes the board's header lines. `menuFile` and `golden` both leave
// out .TXT, which ExpectMenu adds.
struct GoldenCase {
  const char* label;
  std::vector<std::string> args;
  std::vector<std::string> extraCfg;
  std::vector<std::string> header;
  std::vector<std::string> colours;
  const char* menuFile;
  const char* golden;
};

TEST(MenuWriter, WritesBothFilesOfTheSmallBoardAsLaidOut) {
  // These lines take the place of the usual colours and are not added to them, because SmallBoard
  // receives its colour lines as one whole list.
  const std::vector<std::string> odd = {
      "BACKGROUND:8",   "hilight:0",    "BORDER:8",
      "CROSSLINES:9:Y", "HEADERBAR:9",  "CONFNUMBER:12",
      "CONFNAME:0:Y",   "ACTIVEMSGS:A", "NETWORKNAME FILEAREAS:2:YES",
      "BLTS",           "5:DOORS"};
  // Some runs share a golden file on purpose. /SEC:ALL and /SEC:110 must both write CNFN110 with
  // the same bytes, and the /PPE switch must do just what the PPE:Y line does.
  const std::vector<GoldenCase> cases = {
      {"generic", {}, {}, {}, kUsualColourLines, kGenericMenu, "small_generic_1"},
      {"order 2", {}, {"SORTTYPE:2"}, {}, kUsualColourLines, kGenericMenu, "small_generic_2"},
      {"order 3", {}, {"SORTTYPE:3"}, {}, kUsualColourLines, kGenericMenu, "small_generic_3"},
      {"order 4", {}, {"SORTTYPE:4"}, {}, kUsualColourLines, kGenericMenu, "small_generic_4"},
      {"level 20", {"/SEC:20"}, {}, {}, kUsualColourLines, "C:\\PCB\\GEN\\CNFN20", "small_sec20"},
      {"all", {"/SEC:ALL"}, {}, {}, kUsualColourLines, "C:\\PCB\\GEN\\CNFN110", "small_all"},
      {"sysop level",
       {"/SEC:110"},
       {},
       {},
       kUsualColourLines,
       "C:\\PCB\\GEN\\CNFN110",
       "small_all"},
      {"PPE switch", {"/PPE"}, {}, {}, kUsualColourLines, "C:\\KORVATH\\CNFN", "small_ppe"},
      {"PPE line", {}, {"PPE:Y"}, {}, kUsualColourLines, "C:\\KORVATH\\CNFN", "small_ppe"},
      {"header file",
       {},
       {},
       {"@X1F  Welcome to the Test Board@CLREOL@", "", "\xB3 @USER@ \xB3"},
       kUsualColourLines,
       kGenericMenu,
       "small_header"},
      {"odd colours", {}, {}, {}, odd, kGenericMenu, "small_odd_colours"},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.label);
    Board board = SmallBoard(c.extraCfg, c.colours);
    // The header belongs to the board description, so it is set before BoardUnderTest is built
    // from it.
    board.headerLines = c.header;
    BoardUnderTest written(board);
    // A failed run ends the whole test here, as comparing its files would only add misleading
    // differences.
    ASSERT_EQ(written.Run(c.args).status, 0);
    ExpectMenu(written, c.menuFile, c.golden);
  }
}

// Fourteen conferences share twelve networks, so 13 and 14 fall back to Net01 and Net02. With 13
// private, thirteen remain visible, one more than a conference page holds.
TEST(MenuWriter, PagesTwelveNetworksAndThirteenConferencesGivingBackAHiddenSlot) {
  Board board;
  board.menuConfigLines = kUsualColourLines;
  for (int n = 1; n <= 14; ++n) {
    // Inserting at index n - 1 keeps the mappings in number order ahead of the colour lines: 1
    // goes to index 0, 2 to index 1, and the colours move down each time.
    board.menuConfigLines.insert(board.menuConfigLines.begin() + n - 1,
                                 std::to_string(n) + ":Net" + TwoDigits((n - 1) % 12 + 1));
    boardgen::Conference& conference =
        board.AddConference(n, "Conf " + std::to_string(n)).Messages(10 * n);
    if (n == 13) conference.Private();
  }
  BoardUnderTest written(board);
  ASSERT_EQ(written.Run({}).status, 0);
  ExpectMenu(written, kGenericMenu, "paged");
}

TEST(MenuWriter, EmptyWorkTableGivesTheNormalShapeWithBlankSlots) {
  Board board;
  // The only mapping is for conference 1, which is never added, so no conference has both a
  // definition and a network.
  board.menuConfigLines = Concat({"1:Local"}, kUsualColourLines);
  board.AddConference(2, "Unlisted");  // 0 is undefined, 2 not configured
  BoardUnderTest written(board);
  ASSERT_EQ(written.Run({}).status, 0);
  ExpectMenu(written, kGenericMenu, "empty");
}

// Conferences 1..count, conference n in network N01.. by turn (of `networks`), each with
// 10 n messages; the ones in `hidden` are private.
Board RoundRobinBoard(int count, int networks, std::set<int> hidden = {}) {
  Board board;
  for (int n = 1; n <= count; ++n) {
    // The remainder deals the networks out in turn: with 12 networks, conference 12 gets N12 and
    // conference 13 gets N01 again.
    board.menuConfigLines.push_back(std::to_string(n) + ":N" + TwoDigits((n - 1) % networks + 1));
    boardgen::Conference& conference =
        board.AddConference(n, "C" + std::to_string(n)).Messages(10 * n);
    if (hidden.contains(n)) conference.Private();
  }
  board.menuConfigLines = Concat(board.menuConfigLines, kUsualColourLines);
  return board;
}

// A blank slot in the usual colours.
const std::string kBlankLine = "@X1B\xB3@X13@POS:79@@X11\xB3@CLREOL@";

// Compares whole lines, colour codes included, so it finds blank slots only on boards that use
// kUsualColourLines; with other colours it would count none.
size_t BlankLines(const std::vector<std::string>& page) {
  return static_cast<size_t>(std::count(page.begin(), page.end(), kBlankLine));
}

// Looks at the fourth line, where the heading stands when there is no header file. Header lines
// push the box down, so this must not be used on such boards. The size check keeps a short page
// from being read past its end.
bool IsNetworkPage(const std::vector<std::string>& page) {
  return page.size() > 3 && page[3].find("@POS:22@NetWork") != std::string::npos;
}

TEST(MenuWriter, PagesHoldElevenNetworksOrTwelveConferencesAndAreEquallyLong) {
  // The two blank counts are for the last page of each kind; the pages before it must be full. For
  // 23 networks, 11 + 11 + 1 makes three pages with 10 blanks on the third, and 23 conferences
  // make 12 + 11, leaving 1 blank.
  struct Case {
    int conferences, networks;
    std::set<int> hidden;
    size_t networkPages, conferencePages, lastNetworkBlanks, lastConferenceBlanks;
  } cases[] = {
      {11, 11, {}, 1, 1, 0, 1},
      {12, 12, {}, 2, 1, 10, 0},
      {22, 22, {}, 2, 2, 0, 2},
      {23, 23, {}, 3, 2, 10, 1},
      {12, 1, {}, 1, 1, 10, 0},
      {13, 1, {}, 1, 2, 10, 11},
      // The hidden 13th row starts page 2 but takes no slot on it.
      {25, 1, {13}, 1, 2, 10, 0},
      // ... even when nothing follows it: page 2 is all blank.
      {13, 1, {13}, 1, 2, 10, 12},
      {14, 1, {1, 2}, 1, 1, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.conferences) + " conferences, " + std::to_string(c.networks) +
                 " networks, " + std::to_string(c.hidden.size()) + " hidden");
    BoardUnderTest written(RoundRobinBoard(c.conferences, c.networks, c.hidden));
    ASSERT_EQ(written.Run({}).status, 0);
    auto pages = Pages(written.Read(kGenericMenu));
    // The checks below tell the kind of a page from its index, so a wrong page count has to stop
    // the test first.
    ASSERT_EQ(pages.size(), c.networkPages + c.conferencePages);
    for (size_t i = 0; i < pages.size(); ++i) {
      EXPECT_EQ(pages[i].size(), 20u) << "page " << i + 1;
      // Network pages come before conference pages, so the first networkPages indexes must carry
      // the network heading and the later ones must not.
      EXPECT_EQ(IsNetworkPage(pages[i]), i < c.networkPages) << "page " << i + 1;
      size_t blanks = BlankLines(pages[i]);
      if (i + 1 == c.networkPages) {
        EXPECT_EQ(blanks, c.lastNetworkBlanks) << "last network page";
      } else if (i + 1 == pages.size()) {
        EXPECT_EQ(blanks, c.lastConferenceBlanks) << "last conference page";
      } else {
        EXPECT_EQ(blanks, 0u) << "page " << i + 1;
      }
    }
    // The text copy: one line per network and per visible conference; of the page
    // furniture only the network heading comes again on every network page.
    std::vector<std::string> text = Lines(written.Read(std::string(kGenericMenu) + ".TXT"));
    size_t visible = static_cast<size_t>(c.conferences) - c.hidden.size();
    // For 23 conferences in 23 networks this is 2 + 3 + 23 + 2 + 3 + 23 = 56 lines, where the
    // first 3 is one heading for each network page.
    EXPECT_EQ(text.size(), 2 + c.networkPages + static_cast<size_t>(c.networks) + 2 + 3 + visible);
  }
}

// The text copy's lines between its conference heading rule and the end.
std::vector<std::string> ConferenceLines(const std::string& text) {
  std::vector<std::string> lines = Lines(text);
  auto heading = std::find_if(lines.begin(), lines.end(),
                              [](const std::string& line) { return line.starts_with("  Conf#"); });
  // Without a heading, or with nothing after it, the result is empty. This also keeps heading + 2,
  // which steps over the heading and its rule, from passing the end.
  if (heading == lines.end() || lines.end() - heading < 2) return {};
  return {heading + 2, lines.end()};
}

// The text copy's network lines (between the first rule pair and the totals rule).
std::vector<std::string> NetworkLines(const std::string& text) {
  std::vector<std::string> lines = Lines(text), found;
  // Stops at the first rule of 79 characters from index 3 on; if there is none, it runs to the end
  // of the text.
  for (size_t i = 3; i < lines.size() && lines[i] != std::string(79, '\xC4'); ++i) {
    // Drops the heading that is repeated for later network pages. A network whose own name began
    // with "NetWork" would be dropped too, so test boards must not use one.
    if (!lines[i].starts_with(std::string(20, ' ') + "NetWork")) found.push_back(lines[i]);
  }
  return found;
}

// Names may have at most 14 characters: a longer one would make the unsigned 14 - size() wrap
// round to a huge count. The figures are not padded here, so callers pass them at full width, such
// as "    5".
std::string TextNetwork(const std::string& name, const std::string& messages,
                        const std::string& conferences) {
  return std::string(20, ' ') + name + std::string(14 - name.size(), ' ') + "     " + messages +
         "        " + conferences;
}

// Both figures must come already padded to five columns, as in "   28" for 28.
std::string TextTotals(const std::string& messages, const std::string& conferences) {
  return "     Total System Messages:  " + messages +
         "          Total Conferences:  " + conferences;
}

TEST(MenuWriter, GroupsNetworksByTheCollationAndNamesEachByItsLastRow) {
  Board board;
  // Conferences 1 to 3 spell one network in three ways, and "5:" gives conference 5 an empty
  // network name.
  board.menuConfigLines =
      Concat({"1:FidoNet", "2:FIDONET", "3:fidonet", "4:Fido", "5:", "6:ILink", "7:Fidonet2"},
             kUsualColourLines);
  for (int n = 1; n <= 7; ++n) board.AddConference(n, "C" + std::to_string(n)).Messages(n);
  BoardUnderTest written(board);
  ASSERT_EQ(written.Run({}).status, 0);
  std::string text = written.Read(std::string(kGenericMenu) + ".TXT");
  // The three spellings merge into one line with 1 + 2 + 3 = 6 messages, under the spelling of
  // conference 3. The empty name sorts first, and Fidonet2 stays a network of its own after
  // fidonet.
  EXPECT_EQ(NetworkLines(text),
            (std::vector<std::string>{
                TextNetwork("", "    5", "    1"), TextNetwork("Fido", "    4", "    1"),
                TextNetwork("fidonet", "    6", "    3"), TextNetwork("Fidonet2", "    7", "    1"),
                TextNetwork("ILink", "    6", "    1")}));
  EXPECT_NE(text.find(TextTotals("   28", "    7")), std::string::npos);
  // The row without a network is counted above but never listed.
  std::vector<std::string> listed = ConferenceLines(text);
  EXPECT_EQ(listed.size(), 6u);
  for (const std::string& line : listed) EXPECT_FALSE(line.starts_with("       5")) << line;
}

TEST(MenuWriter, CutsFiguresToTheirFieldsNeverWidening) {
  Board board;
  board.menuConfigLines = Concat({"1-2:Big", "3:Small"}, kUsualColourLines);
  board.AddConference(1, "Nines").Messages(99999);
  board.AddConference(2, "Five").Messages(5);
  board.AddConference(3, "Lots").Messages(654321).Directories(1234);
  BoardUnderTest written(board);
  ASSERT_EQ(written.Run({}).status, 0);
  std::string text = written.Read(std::string(kGenericMenu) + ".TXT");
  // Figures lose their last digits when too long: 99999 + 5 = 100004 shows as 10000, and 654321 as
  // 65432.
  EXPECT_EQ(NetworkLines(text), (std::vector<std::string>{TextNetwork("Big", "10000", "    2"),
                                                          TextNetwork("Small", "65432", "    1")}));
  // 99999 + 5 + 65432 = 165436.
  EXPECT_NE(text.find(TextTotals("16543", "    3")), std::string::npos);
  // The directory count is cut in the same way, to three columns: 1234 becomes 123. The total
  // above also adds the cut 65432; with 654321 the sum would be 754325 and show as 75432.
  EXPECT_NE(text.find("      3  Lots            Small          65432        123"),
            std::string::npos);
  std::string display = written.Read(kGenericMenu);
  // The display file keeps the columns of the text copy: 3 + 16 characters before the messages
  // match the 14 + 5 there, with a colour code between them that takes no column.
  EXPECT_NE(display.find("Big" + std::string(16, ' ') + "@X1D10000" + std::string(12, ' ') + "2"),
            std::string::npos);
}

TEST(MenuWriter, ListsConferencesACallerOfTheMenuLevelMaySee) {
  Board board;
  // The range also covers 8 and 9, which are never added, so they must not show up in the lists.
  board.menuConfigLines = Concat({"0-9:Net"}, kUsualColourLines);
  board.AddConference(0, "Lobby");                               // public, 0
  board.AddConference(1, "main board").Private().Security(250);  // any case of MAIN BOARD
  board.AddConference(2, "MAIN BOARD").Private();
  // Differs from MAIN BOARD by one letter, which shows that the exception for private conferences
  // needs the whole name to match.
  board.AddConference(3, "Main Boards").Private();
  board.AddConference(4, "Level One").Security(1);
  board.AddConference(5, "Level Twenty").Security(20);
  board.AddConference(6, "Level 21").Security(21);
  board.AddConference(7, "Hidden").Private();
  struct Case {
    std::vector<std::string> args;
    const char* menuFile;
    std::vector<std::string> listed;
  } cases[] = {
      {{}, kGenericMenu, {"Lobby", "main board", "MAIN BOARD"}},
      {{"/SEC:-5"}, kGenericMenu, {"main board", "MAIN BOARD"}},
      {{"/SEC:20"},
       "C:\\PCB\\GEN\\CNFN20",
       {"Lobby", "main board", "MAIN BOARD", "Level One", "Level Twenty"}},
      {{"/SEC:ALL"},
       "C:\\PCB\\GEN\\CNFN110",
       {"Lobby", "main board", "MAIN BOARD", "Main Boards", "Level One", "Level Twenty", "Level 21",
        "Hidden"}},
  };
  // One board serves all the cases. The first two write the same file, so each result must be read
  // before the next run replaces it.
  BoardUnderTest written(board);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menuFile);
    ASSERT_EQ(written.Run(c.args).status, 0);
    std::vector<std::string> names;
    for (const std::string& line :
         ConferenceLines(written.Read(std::string(c.menuFile) + ".TXT"))) {
      // The name field starts at column 10 and is 14 wide. TrimBlanks takes off the padding so
      // that the names compare as plain text.
      names.push_back(TrimBlanks(line.substr(10, 14)));
    }
    EXPECT_EQ(names, c.listed);
  }
}

TEST(MenuWriter, SortOnlyRunWritesWhatAFullRunOfThatOrderAndLevelWrites) {
  // Pairs the /SEC switch of a full run with the suffix that asks for the same level in /SORTCMD,
  // and with the menu file both must write.
  struct Level {
    std::string secSwitch, sortSuffix, menuFile;
  } levels[] = {{"", "", kGenericMenu},
                {"/SEC:20", ":20", "C:\\PCB\\GEN\\CNFN20"},
                {"/SEC:ALL", ":ALL", "C:\\PCB\\GEN\\CNFN110"}};
  BoardUnderTest written(SmallBoard());
  const std::string cfg = "C:\\KORVATH\\Tamzo.cfg";
  const std::string usualCfg = written.Read(cfg);
  // Holds the display and text contents of each full run, keyed by order digit and menu path, such
  // as "3C:\\PCB\\GEN\\CNFN20".
  std::map<std::string, std::pair<std::string, std::string>> full;
  for (int order = 1; order <= 4; ++order) {
    // Starts from the saved configuration each time, so the SORTTYPE lines do not pile up from one
    // order to the next.
    written.Write(cfg, usualCfg + "SORTTYPE:" + std::to_string(order) + "\r\n");
    for (const Level& level : levels) {
      std::vector<std::string> args;
      // The generic level passes no argument at all, not an empty one.
      if (!level.secSwitch.empty()) args.push_back(level.secSwitch);
      ASSERT_EQ(written.Run(args).status, 0);
      // Must be read at once: the file name depends on the level but not on the order, so the next
      // order overwrites it.
      full[std::to_string(order) + level.menuFile] = {written.Read(level.menuFile),
                                                      written.Read(level.menuFile + ".TXT")};
    }
  }
  // The last full run (order 4, every conference) left the table. Nothing of the board is read
  // again: the conference files and the lists may change or go.
  written.Write(cfg, usualCfg + "SORTTYPE:2\r\n");
  std::filesystem::remove(written.Host("C:\\PCB\\MAIN\\CNAMES.@@@"));
  written.Write("C:\\PCB\\CONF1\\MSGS", "");
  for (int order = 1; order <= 4; ++order) {
    for (const Level& level : levels) {
      SCOPED_TRACE("order " + std::to_string(order) + " " + level.menuFile);
      // Order 3 with suffix ":20" gives /SORTCMD:3:20. The configuration now says SORTTYPE:2, so
      // orders 1, 3 and 4 can match only if the switch overrides it.
      ASSERT_EQ(written.Run({"/SORTCMD:" + std::to_string(order) + level.sortSuffix}).status, 0);
      const auto& [display, text] = full[std::to_string(order) + level.menuFile];
      EXPECT_EQ(written.Read(level.menuFile), display);
      EXPECT_EQ(written.Read(level.menuFile + ".TXT"), text);
    }
  }
  // Ties the comparison to the golden files, as full and sort-only runs could otherwise agree on
  // the same wrong output.
  EXPECT_EQ(full["1" + std::string(kGenericMenu)].first, Golden("small_generic_1"));
  EXPECT_EQ(full["3" + std::string(kGenericMenu)].second, Golden("small_generic_3.TXT"));
}

TEST(MenuWriter, CopiesHeaderFileLinesIntoEveryDisplayPageOnly) {
  const struct {
    const char* label;
    std::string file;
    std::vector<std::string> lines;
  } cases[] = {
      {"DOS lines",
       "@X0E Hello @USER@\r\n\r\n\xB3 box \xB3\r\n",
       {"@X0E Hello @USER@", "", "\xB3 box \xB3"}},
      {"other line ends",
       "Top  \nMiddle\rLast without end",
       {"Top  ", "Middle", "Last without end"}},
      {"empty file", "", {}},
  };
  // The second case ends its lines with LF, with CR and with nothing. Each still counts as one
  // line, and the trailing blanks of "Top  " are kept.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    BoardUnderTest written(RoundRobinBoard(13, 12));
    written.Write("C:\\KORVATH\\TAMZO.HDR", c.file);
    ASSERT_EQ(written.Run({}).status, 0);
    auto pages = Pages(written.Read(kGenericMenu));
    // Twelve networks need two pages (11 + 1) and thirteen conferences two more (12 + 1), so both
    // kinds are checked on a first and a later page.
    ASSERT_EQ(pages.size(), 4u);
    for (const auto& page : pages) {
      // The checks below read up to index 2 + c.lines.size(), so a shorter page must stop the test
      // before it is read past its end.
      ASSERT_GE(page.size(), 3 + c.lines.size());
      EXPECT_EQ(page[1], "@X1F   Korvath - Conference Menu v2.0@X1F@CLREOL@");
      // Header lines stand between the title at index 1 and the top of the box. For an empty file
      // the range is empty and the box must start at index 2.
      EXPECT_EQ(std::vector<std::string>(page.begin() + 2, page.begin() + 2 + c.lines.size()),
                c.lines);
      EXPECT_TRUE(page[2 + c.lines.size()].starts_with("@X1B\xDA")) << page[2 + c.lines.size()];
    }
    std::string text = written.Read(std::string(kGenericMenu) + ".TXT");
    for (const std::string& line : c.lines) {
      // An empty line has to be skipped, because find("") succeeds in any text and the check would
      // fail.
      if (!line.empty()) {
        EXPECT_EQ(text.find(line), std::string::npos) << line;
      }
    }
  }
}

// The panel row of a label on the final screen.
std::string PanelRow(const std::string& screen, const std::string& label) {
  // Uses the first place the label occurs and returns "" if there is none. On a last row without a
  // line end, `end` is npos and substr simply takes the rest; the cut to 40 characters then drops
  // what stands further right.
  size_t at = screen.find(label);
  if (at == std::string::npos) return "";
  size_t end = screen.find('\n', at);
  return TrimBlanks(screen.substr(at, end - at).substr(0, 40));
}

TEST(MenuWriter, StatusPanelEndsOnTheLastRowOfTheWalkAndDone) {
  // Order 3 sorts by network name, and of FidoNet, ILink, InterNetwork1 and Local the last is
  // Local, which only conference 0 belongs to.
  Board board = SmallBoard({"SORTTYPE:3"});
  // With message bases the run has no warning, which would take the fields' place.
  for (int n : {7, 8}) board.conferences.at(n).Messages(0);
  BoardUnderTest written(board);
  testing::RunResult result = written.Run({});
  ASSERT_EQ(result.status, 0);
  // Order 3 ends with conference 0, which the walk shows whether listed or not.
  EXPECT_EQ(PanelRow(result.screen, "Number   :"), "Number   :       0");
  EXPECT_EQ(PanelRow(result.screen, "Name     :"), "Name     :   Main Board");
  EXPECT_EQ(PanelRow(result.screen, "NetWork  :"), "NetWork  :   Local");
  // The security and private values are those SmallBoard gives conference 0, so they would differ
  // if the panel had stopped on another row such as 8, with security 10.
  EXPECT_EQ(PanelRow(result.screen, "Security :"), "Security :   100");
  EXPECT_EQ(PanelRow(result.screen, "Private  :"), "Private  :   Yes");
  EXPECT_NE(result.screen.find("Writing Menu"), std::string::npos);
  EXPECT_NE(result.screen.find("(Sorted by NetWork Name and Conference Number)"),
            std::string::npos);
  EXPECT_NE(result.screen.find("Done!"), std::string::npos);
}

}  // namespace
}  // namespace tamzo
