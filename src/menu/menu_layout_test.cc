// SPDX-License-Identifier: MIT
#include "menu/menu_layout.h"

#include <gtest/gtest.h>

#include "pcbview_screens.h"

namespace tamzo {
namespace {

// The screen row a caller sees for one display line: ASCII as is, "|" for the bar,
// "+" for the corners, "-" for the rules.
std::string ShownRow(const std::string& line) {
  const pcbview::Row row = testing::PagesOf(line).back().Rows().at(0);
  std::string shown;
  for (const pcbview::Cell& cell : row.cells) {
    char32_t c = cell.codePoint;
    shown += c == U'\u2502' ? '|' : c == U'\u2500' ? '-' : c < 128 ? static_cast<char>(c) : '+';
  }
  return shown;
}

// Text at 1-based columns first to last.
std::string Columns(const std::string& row, size_t first, size_t last) {
  return row.substr(first - 1, last - first + 1);
}

MenuColours Usual() {
  MenuColours c;
  c.background = "1";
  c.hilight = "B";
  c.border = "1";
  c.crossLines = "3";
  c.headerBar = "E";
  c.confNumber = "E";
  c.confName = "7";
  c.networkName = "A";
  c.activeMsgs = "D";
  c.fileAreas = "3";
  c.blts = "C";
  c.doors = "6";
  return c;
}

TEST(MenuLayout, PutsConferenceFieldsInTheirScreenColumns) {
  std::string heading = ShownRow(layout::Line(layout::ConferenceHeading, Usual()));
  std::string row = ShownRow(layout::Line(
      layout::ConferenceLine, Usual(),
      ConferenceFields{"12345", "Fourteen Chars", "InterNetw", "99999", "123", "456", "789"}));
  const struct {
    size_t first, last;
    const char* heading;
    const char* line;
  } columns[] = {
      {1, 1, "|", "|"},
      {4, 8, "Conf#", "12345"},
      {11, 24, "Conf Name     ", "Fourteen Chars"},
      {27, 35, "NetWork  ", "InterNetw"},
      {38, 48, "Active Msgs", "    99999  "},
      {51, 60, "File Areas", "    123   "},
      {63, 66, "Blts", " 456"},
      {69, 73, "Doors", " 789 "},
      {79, 79, "|", "|"},
  };
  for (const auto& c : columns) {
    EXPECT_EQ(Columns(heading, c.first, c.last), c.heading) << c.first;
    EXPECT_EQ(Columns(row, c.first, c.last), c.line) << c.first;
  }
}

TEST(MenuLayout, PutsNetworkAndTotalsFieldsInTheirScreenColumns) {
  NetworkFields network{"FidoNet       ", "12345", "  678"};
  for (const std::string& line :
       {layout::Line(layout::NetworkLine, Usual(), network),
        layout::Line(layout::NetworkContinuationLine, Usual(), network)}) {
    std::string row = ShownRow(line);
    EXPECT_EQ(Columns(row, 22, 35), "FidoNet       ");
    EXPECT_EQ(Columns(row, 41, 45), "12345");
    EXPECT_EQ(Columns(row, 54, 58), "  678");
    EXPECT_EQ(Columns(row, 79, 79), "|");
  }
  std::string heading = ShownRow(layout::Line(layout::NetworkHeading, Usual()));
  EXPECT_EQ(Columns(heading, 22, 28), "NetWork");
  EXPECT_EQ(Columns(heading, 38, 48), "Active Msgs");
  EXPECT_EQ(Columns(heading, 52, 62), "Conferences");
  std::string totals =
      ShownRow(layout::Line(layout::TotalsLine, Usual(), NetworkFields{"", "13646", "    7"}));
  EXPECT_EQ(Columns(totals, 7, 28), "Total System Messages:");
  EXPECT_EQ(Columns(totals, 31, 35), "13646");
  EXPECT_EQ(Columns(totals, 46, 63), "Total Conferences:");
  EXPECT_EQ(Columns(totals, 66, 70), "    7");
  EXPECT_EQ(Columns(totals, 79, 79), "|");
}

TEST(MenuLayout, DrawsTheBoxFromColumnOneToSeventyNine) {
  const std::string rule(77, '-');
  EXPECT_EQ(ShownRow(layout::Line(layout::TopLine, Usual())), "+" + rule + "+ ");
  EXPECT_EQ(ShownRow(layout::Line(layout::BottomLine, Usual())), "+" + rule + "+ ");
  EXPECT_EQ(ShownRow(layout::Line(layout::Separator, Usual())), "|" + rule + "| ");
  for (const std::string& line :
       {layout::Line(layout::BlankLine, Usual()), layout::Line(layout::BareBarLine, Usual())}) {
    EXPECT_EQ(ShownRow(line), "|" + std::string(77, ' ') + "| ") << line;
  }
}

TEST(MenuLayout, CentresTheCaptionByItsLength) {
  const std::pair<const char*, const char*> cases[] = {
      {"(Sorted by Conference Number)", "@POS:26@"},
      {"(Sorted by Conference Name)", "@POS:27@"},
      {"(Sorted by NetWork Name and Conference Number)", "@POS:17@"},
      {"(Sorted by Conference Name, NetWork Name and Conference Number)", "@POS:9@"},
  };
  for (const auto& [caption, position] : cases) {
    EXPECT_EQ(layout::Line(layout::CaptionLine, Usual(), caption),
              std::string("@X1B\xB3@X1E") + position + caption + "@X11@POS:79@\xB3@CLREOL@@X04");
  }
}

TEST(MenuLayout, WritesColourDigitsUnchangedAndLeavesMissingOnesOut) {
  MenuColours c;
  c.background = "7";
  c.hilight = "F";
  c.border = "12";
  EXPECT_EQ(layout::Line(layout::BareBarLine, c), "@X7F\xB3@POS:79@@X712\xB3@CLREOL@");
  EXPECT_EQ(layout::Line(layout::BlankLine, c), "@X7F\xB3@X7@POS:79@@X712\xB3@CLREOL@");
}

TEST(MenuLayout, EndsEveryPageWithTheMorePromptOfItsKind) {
  EXPECT_EQ(layout::Line(layout::MoreLine, false), "@X0B@CLREOL@@X0E@MORE@");
  EXPECT_EQ(layout::Line(layout::MoreLine, true), "@X0B@CLREOL@more");
}

}  // namespace
}  // namespace tamzo
