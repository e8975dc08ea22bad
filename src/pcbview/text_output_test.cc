// SPDX-License-Identifier: MIT
#include "pcbview/text_output.h"

#include <gtest/gtest.h>

#include "pcbview/display_parser.h"

namespace tamzo::pcbview {
namespace {

TEST(PcbviewText, TrimsRowsAndShowsPromptsInTheirRowsAndPageBreaksOnLines) {
  const struct {
    const char* file;
    const char* text;
  } kCases[] = {
      {"", ""},
      {"ab   \r\n@X1F  @CLREOL@\r\n   c", "ab\n\n   c\n"},
      {"a@CLS@b\r\n", "a\n\f\nb\n"},
      {"@CLS@a@CLS@", "a\n\f\n"},
      {"a\r\n@MORE@b@PAUSE@\r\n@WAIT@",  // each prompt in its row; the erased row shows blank
       "a\n(60 min left), (H)elp, More?\nb(60 min left), (H)elp, More?\n\n"
       "Press (Enter) to continue?\n"},
      {"\xB3\x82@X1F<&>", "│é<&>\n"},
  };
  for (const auto& c : kCases) EXPECT_EQ(RenderText(ParseDisplayFile(c.file)), c.text) << c.file;
}

}  // namespace
}  // namespace tamzo::pcbview
