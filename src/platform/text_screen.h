// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tamzo {

/// One character cell: a CP437 byte and a colour attribute (foreground in the low
/// nibble, background in bits 4-6, blink in bit 7).
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

/// The attribute of a text colour pair; a foreground of 16-31 blinks.
uint8_t MakeAttr(int fore, int back);

/// The 80 x 25 colour text screen the program draws on. Rows and columns count from 1.
class TextScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  /// Sets the colour of later prints and clears.
  void SetColor(int fore, int back);
  /// Moves the cursor; values outside the screen are clamped.
  void Locate(int row, int col);
  int CursorRow() const { return row_; }
  int CursorCol() const { return col_; }
  /// Prints at the cursor in the current colour, wrapping at column 80 and scrolling
  /// at the bottom; with a line end the cursor moves to column 1 of the next row.
  void Print(std::string_view text, bool lineEnd);
  /// Fills the screen with blanks in the current colour; cursor to 1, 1.
  void Clear();
  /// Writes a run of characters in one colour on one row, cut at the right edge.
  void PutText(int row, int col, std::string_view text, uint8_t attr);
  /// Writes one cell directly.
  void Put(int row, int col, Cell cell);
  /// The cell at a position.
  const Cell& At(int row, int col) const { return cells_[Index(row, col)]; }
  /// A row as UTF-8 text, trailing blanks removed.
  std::string RowText(int row) const;
  /// The whole screen as UTF-8 lines, trailing blanks and trailing empty rows removed.
  std::string Text() const;
  /// The last row that shows something (a character, or a background other than
  /// black); 0 when the screen is blank.
  int LastShownRow() const;
  /// Rises with every change, so backends can tell when to draw.
  uint64_t Version() const { return version_; }

 private:
  static int Index(int row, int col) { return (row - 1) * kCols + (col - 1); }
  void ScrollUp();
  void NextLine();

  std::array<Cell, kRows * kCols> cells_{};
  uint8_t attr_ = 0x07;
  int row_ = 1;
  int col_ = 1;
  uint64_t version_ = 0;
};

}  // namespace tamzo
