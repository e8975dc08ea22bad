// Whole runs on boardgen boards, compared byte for byte with golden files written from
// the layout by tests/golden/make_menu_golden.py (which lists the expected lines of each
// board below by hand).
#include "menu/menu_writer.h"

#include <gtest/gtest.h>

#include "menu_test_board.h"

namespace tamzo {
namespace {

using boardgen::Board;
using testing::BoardUnderTest;
using testing::Golden;
using testing::kUsualColourLines;
using testing::Lines;
using testing::Pages;

constexpr char kGenericMenu[] = "C:\\PCB\\GEN\\CNFN";

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The board of the "small" golden files. FidoNet: 1, 2 (private), 3 (security 20);
// InterNetwork1 is longer than the 9 columns of the conference section; 123456
// messages do not fit 5 columns; 5 is undefined and 6 is not configured.
Board SmallBoard(std::vector<std::string> extraCfg = {},
                 std::vector<std::string> colours = kUsualColourLines) {
  Board board;
  board.menu_config_lines = Concat(
      Concat({"0:Local", "1-3:FidoNet", "4:ILink", "7-8:InterNetwork1"}, colours), extraCfg);
  board.AddConference(0, "Main Board").Private().Security(100).Messages(4).Bulletins(1);
  board.AddConference(1, "Fido Chat").Messages(1234).Bulletins(2).DoorCount(3).Directories(4);
  board.AddConference(2, "Fido Sysops").Private().Security(100).Messages(56).Directories(1);
  board.AddConference(3, "Fido Twenty").Security(20).Messages(7);
  board.AddConference(4, "ILink Talk").Messages(123456).Directories(2);
  board.AddConference(6, "Unmapped").Messages(999);
  board.AddConference(7, "Fourteen Chars").title_padding = boardgen::TitlePadding::kBlank;
  board.AddConference(8, "Net Cut").Security(10);
  return board;
}

void ExpectMenu(const BoardUnderTest& board, const std::string& menuFile,
                const std::string& golden) {
  EXPECT_EQ(board.Read(menuFile), Golden(golden)) << golden;
  EXPECT_EQ(board.Read(menuFile + ".TXT"), Golden(golden + ".TXT")) << golden << ".TXT";
}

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
  const std::vector<std::string> odd = {
      "BACKGROUND:8", "hilight:0",    "BORDER:8",   "CROSSLINES:9:Y",
      "HEADERBAR:9",  "CONFNUMBER:12", "CONFNAME:0:Y", "ACTIVEMSGS:A",
      "NETWORKNAME FILEAREAS:2:YES",  "BLTS",       "5:DOORS"};
  const std::vector<GoldenCase> cases = {
      {"generic", {}, {}, {}, kUsualColourLines, kGenericMenu, "small_generic_1"},
      {"order 2", {}, {"SORTTYPE:2"}, {}, kUsualColourLines, kGenericMenu, "small_generic_2"},
      {"order 3", {}, {"SORTTYPE:3"}, {}, kUsualColourLines, kGenericMenu, "small_generic_3"},
      {"order 4", {}, {"SORTTYPE:4"}, {}, kUsualColourLines, kGenericMenu, "small_generic_4"},
      {"level 20", {"/SEC:20"}, {}, {}, kUsualColourLines, "C:\\PCB\\GEN\\CNFN20", "small_sec20"},
      {"all", {"/SEC:ALL"}, {}, {}, kUsualColourLines, "C:\\PCB\\GEN\\CNFN110", "small_all"},
      {"sysop level", {"/SEC:110"}, {}, {}, kUsualColourLines, "C:\\PCB\\GEN\\CNFN110",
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
    board.header_lines = c.header;
    BoardUnderTest written(board);
    ASSERT_EQ(written.Run(c.args).status, 0);
    ExpectMenu(written, c.menuFile, c.golden);
  }
}

TEST(MenuWriter, PagesTwelveNetworksAndThirteenConferencesGivingBackAHiddenSlot) {
  Board board;
  board.menu_config_lines = kUsualColourLines;
  for (int n = 1; n <= 14; ++n) {
    char network[8];
    std::snprintf(network, sizeof network, "Net%02d", (n - 1) % 12 + 1);
    board.menu_config_lines.insert(board.menu_config_lines.begin() + n - 1,
                                   std::to_string(n) + ":" + network);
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
  board.menu_config_lines = Concat({"1:Local"}, kUsualColourLines);
  board.AddConference(2, "Unlisted");  // 0 is undefined, 2 not configured
  BoardUnderTest written(board);
  ASSERT_EQ(written.Run({}).status, 0);
  ExpectMenu(written, kGenericMenu, "empty");
}

}  // namespace
}  // namespace tamzo
