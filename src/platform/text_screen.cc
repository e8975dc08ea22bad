// SPDX-License-Identifier: MIT
#include "platform/text_screen.h"

#include <algorithm>

#include "platform/cp437.h"

namespace tamzo {

uint8_t MakeAttr(int fore, int back) {
  int attr = (fore & 0x0F) | ((back & 0x07) << 4);
  if (fore & 0x10) attr |= 0x80;
  return static_cast<uint8_t>(attr);
}

void TextScreen::SetColor(int fore, int back) {
  attr_ = MakeAttr(fore, back);
}

void TextScreen::Locate(int row, int col) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
}

void TextScreen::ScrollUp() {
  std::copy(cells_.begin() + kCols, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kCols, cells_.end(), Cell{' ', attr_});
  ++version_;
}

void TextScreen::NextLine() {
  col_ = 1;
  if (row_ == kRows) {
    ScrollUp();
  } else {
    ++row_;
  }
}

void TextScreen::Print(std::string_view text, bool lineEnd) {
  for (char c : text) {
    // The cursor rests past column 80 until the next character wraps it.
    if (col_ > kCols) NextLine();
    cells_[Index(row_, col_)] = Cell{static_cast<uint8_t>(c), attr_};
    ++col_;
  }
  if (lineEnd) NextLine();
  ++version_;
}

void TextScreen::Clear() {
  cells_.fill(Cell{' ', attr_});
  row_ = 1;
  col_ = 1;
  ++version_;
}

void TextScreen::PutText(int row, int col, std::string_view text, uint8_t attr) {
  if (row < 1 || row > kRows || col > kCols || text.empty()) return;
  if (col < 1) {
    size_t skip = static_cast<size_t>(1 - col);
    if (skip >= text.size()) return;
    text.remove_prefix(skip);
    col = 1;
  }
  size_t count = std::min(text.size(), static_cast<size_t>(kCols - col + 1));
  Cell* cell = &cells_[Index(row, col)];
  for (size_t i = 0; i < count; ++i) cell[i] = Cell{static_cast<uint8_t>(text[i]), attr};
  ++version_;
}

void TextScreen::Put(int row, int col, Cell cell) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return;
  cells_[Index(row, col)] = cell;
  ++version_;
}

std::string TextScreen::RowText(int row) const {
  int last = kCols;
  while (last >= 1 && (At(row, last).ch == ' ' || At(row, last).ch == 0)) --last;
  std::string out;
  for (int col = 1; col <= last; ++col) AppendUtf8(out, Cp437ToCodePoint(At(row, col).ch));
  return out;
}

int TextScreen::LastShownRow() const {
  auto shows = [](const Cell& cell) {
    return (cell.ch != ' ' && cell.ch != 0 && cell.ch != 0xFF) || (cell.attr & 0x70) != 0;
  };
  for (int row = kRows; row >= 1; --row) {
    const Cell* first = &cells_[Index(row, 1)];
    if (std::any_of(first, first + kCols, shows)) return row;
  }
  return 0;
}

std::string TextScreen::Text() const {
  int lastRow = kRows;
  while (lastRow >= 1 && RowText(lastRow).empty()) --lastRow;
  std::string out;
  for (int row = 1; row <= lastRow; ++row) out += RowText(row) + "\n";
  return out;
}

}  // namespace tamzo
