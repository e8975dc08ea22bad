// SPDX-License-Identifier: MIT
#include "menu/display_width.h"

#include <gtest/gtest.h>

#include <string>

#include "menu/menu_layout.h"

namespace tamzo {
namespace {

TEST(WidestDisplayedWidth, CountsWhatTheCallerSeesAtTheWidest) {
  const std::string x79(79, 'x');
  struct Case {
    std::string line;
    std::optional<size_t> width;
    std::vector<std::string> widest = {};  // codes counted at their widest value
  } cases[] = {
      {"", 0},
      {x79, 79},
      {x79 + "y", 80},
      // Colours take nothing; only upper-case hex is a colour.
      {"@X1F" + x79, 79},
      {"@X1f" + x79, 83},
      // Actions take nothing, whatever their number.
      {"@CLS@@POFF@@DELAY:99@Hi@CLREOL@", 2},
      // @POS:n@ moves to column n, never back and never more than a screen.
      {"@POS:79@|", 79},
      {"abc@POS:2@d", 4},
      {"@POS:200@x", 1},
      // A value code takes its widest value: a name 25, a city 24, a date 8, a time 5.
      {"Welcome, @USER@.", 35, {"@USER@"}},
      {"@CITY@ @SYSDATE@ @SYSTIME@", 39, {"@CITY@", "@SYSDATE@", "@SYSTIME@"}},
      // A width pads a shorter value, and a longer one is printed whole unless T cuts it;
      // a width over 80 is none, and one byte wraps at 256.
      {"@USER:30@", 30},
      {"@USER:20@", 25, {"@USER:20@"}},
      {"@USER:20T@", 20},
      {"@USER:T20@", 25, {"@USER:T20@"}},  // the digits after the letter clear it
      {"@USER:81@", 25, {"@USER:81@"}},
      {"@USER:276R@", 25, {"@USER:276R@"}},
      // Codes of no known bound take their width only.
      {"@ENV=HOME:12C@", 12},
      {"Welcome to @BOARDNAME@", 11},
      // The widest value pushes what follows past a position code.
      {"@POS:75@@USER:10@", 99, {"@USER:10@"}},
      {"@USER@@POS:30@|", 30, {"@USER@"}},
      // What is no code is text, @ included.
      {"@user@", 6},
      {"@USER", 5},
      {"@SYSOPNAME@", 11},
      {"mail@host.example", 17},
      // Tabs go to the next stop of 8; raw ANSI sequences and control bytes take none.
      {"\tx", 9},
      {"\x1b[1;33mHi\x07", 2},
      // The board's text ends at a NUL.
      {std::string("ab\0cdef", 7), 2},
      // Lines the board replaces, runs or swallows show no text of their own.
      {"%C:\\PCB\\GEN\\LOGO", std::nullopt},
      {"!C:\\PPE\\X.PPE", std::nullopt},
      {"$C:\\MNU\\X.MNU", std::nullopt},
      {"@HANGUP@", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::optional<DisplayedWidth> width = WidestDisplayedWidth(c.line);
    ASSERT_EQ(width.has_value(), c.width.has_value());
    if (!width) continue;
    EXPECT_EQ(width->columns, *c.width);
    std::vector<std::string> widest;
    for (const WidestCode& code : width->widest) widest.push_back(code.code);
    EXPECT_EQ(widest, c.widest);
  }
}

// The menu's own box lines end at column 79, as the board's screen needs.
TEST(WidestDisplayedWidth, TheMenusOwnLinesFitTheBoardsScreen) {
  MenuColours colours{"F", "F", "F", "F", "F", "F", "F", "F", "1", "F", "F", "F"};
  for (const std::string& line :
       {layout::Line(layout::TopLine, colours), layout::Line(layout::TitleLine),
        layout::Line(layout::ConferenceHeading, colours),
        layout::Line(layout::NetworkHeading, colours), layout::Line(layout::Separator, colours),
        layout::Line(layout::BottomLine, colours)}) {
    EXPECT_LE(WidestDisplayedWidth(line).value_or(DisplayedWidth{}).columns, kWidestScreenLine)
        << line;
  }
}

}  // namespace
}  // namespace tamzo
