// SPDX-License-Identifier: MIT
#include "pcbview/text_output.h"

#include <gtest/gtest.h>

#include "pcbview_screens.h"

namespace tamzo::pcbview {
namespace {

TEST(PcbviewText, TrimsRowsAndShowsPromptsInTheirRowsAndPageBreaksOnLines) {
  const std::string more = "(60 min left), (H)elp, More?\n";
  std::string ends;  // more rows than a screen has, so some scroll away before the end
  for (int i = 0; i < 30; ++i) ends += "\r\n";
  const struct {
    std::string file;
    std::string text;
  } kCases[] = {
      {"", ""},
      {"ab   \r\n@X1F  @CLREOL@\r\n   c", "ab\n\n   c\n"},
      {"a@CLS@b\r\n", "a\n\f\nb\n"},
      {"@CLS@a@CLS@", "a\n\f\n"},
      {"a\r\n@MORE@b@PAUSE@\r\n@WAIT@",  // each prompt in its row; the erased row shows blank
       "a\n(60 min left), (H)elp, More?\nb(60 min left), (H)elp, More?\n\n"
       "Press (Enter) to continue?\n"},
      {"\xB3\x82@X1F<&>", "│é<&>\n"},
      // after the last prompt, blank rows show only when something shows after them
      {"@POFF@@MORE@" + ends, more},
      {"@POFF@@MORE@" + ends + "x", more + std::string(30, '\n') + "x\n"},
      {"@POFF@" + ends + "@MORE@", std::string(30, '\n') + more},
  };
  for (const auto& c : kCases) EXPECT_EQ(testing::TextOf(c.file), c.text) << c.file;
}

}  // namespace
}  // namespace tamzo::pcbview
