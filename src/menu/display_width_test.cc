// SPDX-License-Identifier: MIT
#include "menu/display_width.h"

#include <gtest/gtest.h>

#include <string>

#include "menu/menu_layout.h"

namespace tamzo {
namespace {

TEST(LeastDisplayedWidth, CountsWhatTheCallerSeesAtLeast) {
  const std::string x79(79, 'x');
  struct Case {
    std::string line;
    std::optional<size_t> width;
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
      // A value code with a width takes it (the value may be longer); without one its
      // value is not known here. A width over 80 is none, and one byte wraps at 256.
      {"@USER:20@" + std::string(60, '-'), 80},
      {"@USER@" + x79, 79},
      {"@USER:81@", 0},
      {"@USER:276R@", 20},
      {"@ENV=HOME:12C@", 0},
      // What is no code is text, @ included.
      {"@user@", 6},
      {"@USER", 5},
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
  for (const Case& c : cases) EXPECT_EQ(LeastDisplayedWidth(c.line), c.width) << c.line;
}

// The menu's own box lines end at column 79, as the board's screen needs.
TEST(LeastDisplayedWidth, TheMenusOwnLinesFitTheBoardsScreen) {
  MenuColours colours{"F", "F", "F", "F", "F", "F", "F", "F", "1", "F", "F", "F"};
  for (const std::string& line :
       {layout::Line(layout::TopLine, colours), layout::Line(layout::TitleLine),
        layout::Line(layout::ConferenceHeading, colours),
        layout::Line(layout::NetworkHeading, colours), layout::Line(layout::Separator, colours),
        layout::Line(layout::BottomLine, colours)}) {
    EXPECT_LE(LeastDisplayedWidth(line).value_or(0), kWidestScreenLine) << line;
  }
}

}  // namespace
}  // namespace tamzo
