// SPDX-License-Identifier: MIT
#include "platform/text_windows.h"

#include <gtest/gtest.h>

#include "platform/test_console.h"
#include "unit_context.h"

namespace tamzo {
namespace {

using testing::ScreenChars;

// Inside rows 5-8, columns 10-29: 20 wide, 4 high; the frame lies around it.
const WindowLayout kWindow{5, 10, 8, 29, 0, 7, 4, 7, 15, ""};

class TextWindowsTest : public ::testing::Test {
 protected:
  TextWindowsTest() : console_(clock_), windows_(console_) {
    // A patterned background shows what a window covers and what it gives back.
    for (int row = 1; row <= TextScreen::kRows; ++row) {
      for (int col = 1; col <= TextScreen::kCols; ++col) {
        Screen().Put(row, col, {static_cast<uint8_t>('a' + (row + col) % 26), 0x17});
      }
    }
    before_ = Cells();
  }
  TextScreen& Screen() { return console_.Screen(); }
  std::vector<Cell> Cells() {
    std::vector<Cell> cells;
    for (int row = 1; row <= TextScreen::kRows; ++row) {
      for (int col = 1; col <= TextScreen::kCols; ++col) cells.push_back(Screen().At(row, col));
    }
    return cells;
  }
  std::string Inside(int row) { return ScreenChars(Screen(), kWindow.row1 - 1 + row, 10, 20); }
  void PrintAt(int row, int col, int mode, std::string_view text) {
    windows_.LocateInTextWindow(row, col);
    windows_.PrintInTextWindow(mode, text);
  }

  TestClock clock_;
  TestConsole console_;
  TextWindows windows_;
  std::vector<Cell> before_;
};

TEST_F(TextWindowsTest, DrawsABlankInsideInTheFrameColours) {
  windows_.OpenTextWindow(1, kWindow);
  EXPECT_EQ(ScreenChars(Screen(), 4, 9, 22), "\xDA" + std::string(20, '\xC4') + "\xBF");
  EXPECT_EQ(ScreenChars(Screen(), 5, 9, 22), "\xB3" + std::string(20, ' ') + "\xB3");
  EXPECT_EQ(ScreenChars(Screen(), 9, 9, 22), "\xC0" + std::string(20, '\xC4') + "\xD9");
  EXPECT_EQ(Screen().At(4, 9).attr, MakeAttr(4, 7));
  EXPECT_EQ(Screen().At(9, 30).attr, MakeAttr(4, 7));
  // Just outside the window and its shadow nothing changed.
  EXPECT_EQ(Screen().At(3, 9), before_[(3 - 1) * 80 + (9 - 1)]);
  EXPECT_EQ(Screen().At(5, 8), before_[(5 - 1) * 80 + (8 - 1)]);
  EXPECT_TRUE(windows_.IsOpen(1));
}

TEST_F(TextWindowsTest, PrintModesPlaceTextOnInsideRows) {
  windows_.OpenTextWindow(1, kWindow);
  windows_.SetTextWindowColor(14, 1);
  PrintAt(1, 1, kPrintStay, "abc");
  windows_.PrintInTextWindow(kPrintStay, "def");
  EXPECT_EQ(Inside(1), "abcdef" + std::string(14, ' '));
  EXPECT_EQ(Screen().At(5, 10).attr, MakeAttr(14, 1));

  // Cut at the right inner edge; the frame stays.
  PrintAt(2, 15, kPrintStay, "123456789");
  EXPECT_EQ(Inside(2), std::string(14, ' ') + "123456");
  EXPECT_EQ(Screen().At(6, 30).ch, 0xB3);

  PrintAt(3, 5, kPrintLine, "line");
  windows_.PrintInTextWindow(kPrintStay, "next");
  EXPECT_EQ(Inside(3), "    line" + std::string(12, ' '));
  EXPECT_EQ(Inside(4), "next" + std::string(16, ' '));
}

TEST_F(TextWindowsTest, CentredPrintsSplitTheRoomLeftHalfRoundedDown) {
  windows_.OpenTextWindow(1, kWindow);
  struct Case {
    std::string text, row;
  } cases[] = {
      {"abcd", std::string(8, ' ') + "abcd" + std::string(8, ' ')},
      {"abc", std::string(8, ' ') + "abc" + std::string(9, ' ')},
      {std::string(20, 'w'), std::string(20, 'w')},
      {std::string(19, 'v'), std::string(19, 'v') + " "},
      {std::string(25, 'x'), std::string(20, 'x')},
  };
  for (const Case& c : cases) {
    PrintAt(2, 7, kPrintCenter, std::string(20, ' '));
    PrintAt(2, 7, kPrintCenter, c.text);
    EXPECT_EQ(Inside(2), c.row) << c.text;
    // The print moves on to the next row.
    windows_.PrintInTextWindow(kPrintStay, "n");
    EXPECT_EQ(Inside(3).substr(0, 1), "n");
  }
}

TEST_F(TextWindowsTest, ALinePrintedOnTheLastRowLeavesTheRowsAboveInPlace) {
  windows_.OpenTextWindow(1, kWindow);
  PrintAt(1, 1, kPrintLine, "first");
  windows_.DrawTextWindowDivider(3);
  PrintAt(4, 1, kPrintCenter, "last");
  PrintAt(4, 1, kPrintLine, "L");
  EXPECT_EQ(Inside(1), "first" + std::string(15, ' '));
  EXPECT_EQ(ScreenChars(Screen(), 7, 9, 22), "\xC3" + std::string(20, '\xC4') + "\xB4");
  EXPECT_EQ(Inside(4), "L       last" + std::string(8, ' '));
}

TEST_F(TextWindowsTest, RowZeroIsTheTopFrame) {
  windows_.OpenTextWindow(1, kWindow);
  windows_.SetTextWindowColor(15, 4);
  PrintAt(0, 1, kPrintCenter, " Title ");
  EXPECT_EQ(ScreenChars(Screen(), 4, 9, 22),
            "\xDA" + std::string(6, '\xC4') + " Title " + std::string(7, '\xC4') + "\xBF");
  EXPECT_EQ(Screen().At(4, 17).attr, MakeAttr(15, 4));
}

TEST_F(TextWindowsTest, ATitleIsCentredOnTheTopBorder) {
  WindowLayout titled = kWindow;
  titled.title = "Help";
  windows_.OpenTextWindow(2, titled);
  EXPECT_EQ(ScreenChars(Screen(), 4, 9, 22),
            "\xDA" + std::string(7, '\xC4') + " Help " + std::string(7, '\xC4') + "\xBF");
  EXPECT_EQ(Screen().At(4, 18).attr, MakeAttr(15, 7));
}

TEST_F(TextWindowsTest, ADividerCrossesTheRowInFrameColours) {
  windows_.OpenTextWindow(1, kWindow);
  windows_.SetTextWindowColor(1, 2);
  windows_.DrawTextWindowDivider(2);
  EXPECT_EQ(ScreenChars(Screen(), 6, 9, 22), "\xC3" + std::string(20, '\xC4') + "\xB4");
  for (int col : {9, 10, 29, 30}) EXPECT_EQ(Screen().At(6, col).attr, MakeAttr(4, 7)) << col;
}

TEST_F(TextWindowsTest, ClosingGivesBackEverythingCoveredShadowIncluded) {
  windows_.OpenTextWindow(1, kWindow);
  EXPECT_NE(Cells(), before_);
  // The shadow darkens cells right of and below the frame.
  EXPECT_NE(Screen().At(10, 20), before_[(10 - 1) * 80 + (20 - 1)]);
  EXPECT_NE(Screen().At(6, 31), before_[(6 - 1) * 80 + (31 - 1)]);
  PrintAt(1, 1, kPrintLine, "text");
  windows_.CloseTextWindow(1);
  EXPECT_EQ(Cells(), before_);
  EXPECT_FALSE(windows_.IsOpen(1));
}

TEST_F(TextWindowsTest, ReopeningAHandleClosesTheOldWindowFirst) {
  windows_.OpenTextWindow(1, kWindow);
  windows_.OpenTextWindow(1, {14, 40, 18, 60, 0, 7, 4, 7, 15, ""});
  // The first window's place is given back.
  for (int row = 4; row <= 10; ++row) {
    for (int col = 9; col <= 32; ++col) {
      EXPECT_EQ(Screen().At(row, col), before_[(row - 1) * 80 + (col - 1)]) << row << "," << col;
    }
  }
  windows_.CloseTextWindow(1);
  EXPECT_EQ(Cells(), before_);
}

TEST_F(TextWindowsTest, AWindowThatDoesNotFitIsNotDrawn) {
  struct Case {
    int row1, col1, row2, col2;
    bool drawn;
  } cases[] = {
      {2, 10, 8, 29, false}, {5, 1, 8, 29, false}, {5, 10, 25, 29, false},
      {5, 10, 8, 80, false}, {3, 2, 24, 79, true},
  };
  for (const Case& c : cases) {
    windows_.OpenTextWindow(4, {c.row1, c.col1, c.row2, c.col2, 0, 7, 4, 7, 15, ""});
    EXPECT_EQ(Cells() != before_, c.drawn)
        << c.row1 << "," << c.col1 << "," << c.row2 << "," << c.col2;
    windows_.CloseTextWindow(4);
    EXPECT_EQ(Cells(), before_);
  }
}

}  // namespace
}  // namespace tamzo
