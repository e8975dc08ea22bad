// SPDX-License-Identifier: MIT
#include "common/text_utils.h"

#include <gtest/gtest.h>

#include "unit_context.h"

namespace tamzo {
namespace {

using namespace std::string_literals;

TEST(TrimBlanks, StripsNulTabAndSpaceAtBothEndsOnly) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"  abc  ", "abc"}, {"\t\0 a b \0\t"s, "a b"},  {"a\0b"s, "a\0b"s}, {" \t\0 "s, ""},
      {"", ""},           {"\r\nx\r\n", "\r\nx\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimBlanks(c.in), c.out) << ::testing::PrintToString(c.in);
}

TEST(CenterOn80, TrimsTheCallersTextAndPadsLeftHalfRoundedDown) {
  testing::UnitContext unit;
  struct Case {
    std::string in;
    size_t left, right;
    std::string trimmed;
  } cases[] = {
      {"  abc ", 38, 39, "abc"},
      {std::string(79, 'x'), 0, 1, std::string(79, 'x')},
      {std::string(78, 'x'), 1, 1, std::string(78, 'x')},
      {"", 40, 40, ""},
      {" \t ", 40, 40, ""},
  };
  for (Case& c : cases) {
    std::string text = c.in;
    std::string centred = CenterOn80(unit.ctx, text);
    EXPECT_EQ(text, c.trimmed);
    EXPECT_EQ(centred, std::string(c.left, ' ') + c.trimmed + std::string(c.right, ' '));
  }
}

TEST(CenterOn80, LeavesTextOfEightyOrMoreCharactersUncut) {
  testing::UnitContext unit;
  for (size_t length : {80u, 81u}) {
    std::string text(length, 'y');
    EXPECT_EQ(CenterOn80(unit.ctx, text), std::string(length, 'y'));
  }
}

TEST(NextToken, TakesOneTokenWithTheDelimitersAfterIt) {
  struct Case {
    std::string text, delimiters, token, rest;
  } cases[] = {
      {"/SEC:110 /CFG:X", "/", "SEC:110 ", "CFG:X"},
      {"//A///B", "/", "A", "B"},
      {"A;;", ";", "A", ""},
      {";;;", ";", "", ""},
      {"", ";", "", ""},
      {"a:b;c", ":;", "a", "b;c"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(NextToken(text, c.delimiters), c.token) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

TEST(SplitTokens, FillsTheGivenPlacesAndDropsTheRest) {
  struct Case {
    std::string text;
    int count;
    std::vector<std::string> places;
  } cases[] = {
      {"C:\\BBS;;NS", 3, {"C:\\BBS", "NS", ""}},
      {"a;b;c;d;e", 3, {"a", "b", "c"}},
      {";a", 2, {"a", ""}},
      {"", 3, {"", "", ""}},
      {"one", 1, {"one"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitTokens(c.text, ";", c.count), c.places) << c.text;
}

TEST(TestFlagBit, CountsFlagsFromTheMostSignificantBitOfTheFirstByte) {
  struct Case {
    std::string bytes;
    int flag, set;
  } cases[] = {
      {"\x40\x00"s, 2, 1}, {"\x40\x00"s, 1, 0}, {"\x80\x00"s, 1, 1}, {"\x01\x00"s, 8, 1},
      {"\x01\x00"s, 7, 0}, {"\x00\x80"s, 9, 1}, {"\x80\x00"s, 9, 0}, {"\x00\x01"s, 16, 1},
      {"\xFF"s, 9, 0},     {"\xFF"s, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TestFlagBit(c.bytes, c.flag), c.set) << "flag " << c.flag;
  }
}

TEST(NumericValue, ReadsTheNumberATextBeginsWith) {
  struct Case {
    std::string text;
    double value;
  } cases[] = {
      {"12", 12},        {"  12", 12}, {"PPE", 0}, {"-5", -5},    {"12:Local", 12}, {"1.5", 1.5},
      {"\t7 apples", 7}, {"", 0},      {"+3", 3},  {".25", 0.25}, {"1.2.3", 1.2},   {"x12", 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(NumericValue(c.text), c.value) << c.text;
}

TEST(ToInt16, RoundsToNearestWithHalvesToEvenAndSaturates) {
  struct Case {
    double in;
    int16_t out;
  } cases[] = {
      {1.4, 1},   {1.6, 2},       {2.5, 2},         {3.5, 4},         {-2.5, -2},
      {-1.6, -2}, {40000, 32767}, {-40000, -32768}, {32767.4, 32767}, {0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ToInt16(c.in), c.out) << c.in;
}

TEST(WholeNumberText, TheNearestWholeNumberHalvesToEvenWithoutANegativeZero) {
  const struct {
    double in;
    const char* out;
  } cases[] = {
      {64, "64"},
      {2.5, "2"},
      {3.5, "4"},
      {-2.5, "-2"},
      {-0.4, "0"},
      {-1, "-1"},
      {1e20, "100000000000000000000"},
      {-3e19, "-30000000000000000000"},
      {8.5e18, "8500000000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(WholeNumberText(c.in), c.out) << c.in;
}

TEST(WrapText, BreaksAtBlanksThenAtPathSeparatorsThenCuts) {
  using Rows = std::vector<std::string>;
  struct Case {
    std::string text;
    size_t width, indent;
    Rows rows;
  } cases[] = {
      {"short", 10, 2, {"short"}},
      {"Permission denied: C:\\PCB\\GEN is not writable", 20, 2,
       {"Permission denied:", "  C:\\PCB\\GEN is not", "  writable"}},
      {"host /home/bbs/dos/PCB/GEN/CNFN", 16, 0, {"host", "/home/bbs/dos/", "PCB/GEN/CNFN"}},
      {"ABCDEFGHIJ", 4, 0, {"ABCD", "EFGH", "IJ"}},
      {"", 10, 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapText(c.text, c.width, c.indent), c.rows) << c.text;
}

TEST(VisibleText, ShowsControlBytesInCaretNotationAndKeepsTheRest) {
  EXPECT_EQ(VisibleText("\x1b]0;title\x07\x1b[2J"), "^[]0;title^G^[[2J");
  EXPECT_EQ(VisibleText(std::string("a\0b\r\n\x7f", 6)), "a^@b^M^J^?");
  EXPECT_EQ(VisibleText("C:\\PCB \xB3\xFF"), "C:\\PCB \xB3\xFF");
}

}  // namespace
}  // namespace tamzo
