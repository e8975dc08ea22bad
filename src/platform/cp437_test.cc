// SPDX-License-Identifier: MIT
#include "platform/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <set>

namespace tamzo {

TEST(Cp437, ShowsBoxCharactersAndFlagsAsUtf8) {
  EXPECT_EQ(Cp437ToUtf8("\xDA\xC4\xBF\xB3\xC0\xD9"), "┌─┐│└┘");
  EXPECT_EQ(Cp437ToUtf8("\xFE\xFA"), "■·");
  EXPECT_EQ(Cp437ToUtf8(std::string_view("A\0z", 3)), "A z");
  EXPECT_EQ(Cp437ToUtf8("\x82\xE1"), "éß");
}

// glibc's converter is an independent copy of the code page. It reads the control range
// (NUL to 0x1F and DEL) as control characters, where the screen shows the character
// ROM's glyphs (and NUL as a blank); every other byte must agree.
TEST(Cp437, AgreesWithIconvExceptForTheControlGlyphs) {
  iconv_t toUtf8 = iconv_open("UTF-8", "CP437");
  ASSERT_NE(toUtf8, reinterpret_cast<iconv_t>(-1)) << "glibc has no CP437 converter";
  std::set<int> differing;
  for (int byte = 0; byte < 256; ++byte) {
    char in = static_cast<char>(byte);
    char out[8];
    char* inPos = &in;
    char* outPos = out;
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    ASSERT_NE(iconv(toUtf8, &inPos, &inLeft, &outPos, &outLeft), static_cast<size_t>(-1)) << byte;
    const std::string theirs(out, outPos);
    std::string ours;
    AppendUtf8(ours, Cp437ToCodePoint(static_cast<unsigned char>(byte)));
    if (theirs == ours) continue;
    differing.insert(byte);
    EXPECT_EQ(theirs, std::string(1, in)) << "iconv differs outside the control range: " << byte;
  }
  iconv_close(toUtf8);
  std::set<int> controls = {0x7F};
  for (int byte = 0x00; byte <= 0x1F; ++byte) controls.insert(byte);
  EXPECT_EQ(differing, controls);
}

}  // namespace tamzo
