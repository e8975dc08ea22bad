// SPDX-License-Identifier: MIT
#include "pcbview/virtual_screen.h"

#include <algorithm>

namespace tamzo::pcbview {
namespace {

constexpr int kLastColumn = kScreenColumns - 1;

// Only the background of a clear shows; the foreground is the default one.
TextAttribute BlankOf(TextAttribute attribute) {
  return static_cast<TextAttribute>((attribute & 0x70) | (kDefaultAttribute & 0x0F));
}

Row BlankRow(TextAttribute blank) {
  Row row;
  row.cells.fill(Cell{U' ', blank});
  return row;
}

bool ShowsNothing(const Row& row) {
  return VisibleWidth(row) == 0 && row.events.empty();
}

}  // namespace

std::size_t VisibleWidth(const Row& row) {
  std::size_t end = row.cells.size();
  for (; end > 0; --end) {
    const Cell& cell = row.cells[end - 1];
    if (cell.codePoint != U' ' || Background(cell.attribute) != 0 || Blinks(cell.attribute)) {
      break;
    }
  }
  return end;
}

std::vector<PageStep> StepsOf(const Page& page) {
  std::vector<PageStep> steps;
  for (const Frame& frame : page.frames) {
    steps.push_back(PageStep{frame.firstRow, frame.rows, &frame.prompt});
  }
  const std::size_t end = std::max(page.restFrom, page.restEnd);
  const std::span<const Row> rest =
      std::span(page.rows).subspan(page.restFrom, end - page.restFrom);
  if (page.frames.empty() || !std::ranges::all_of(rest, ShowsNothing)) {
    steps.push_back(PageStep{page.restFrom, rest, nullptr});
  }
  return steps;
}

VirtualScreen::VirtualScreen() : pages_(1) {}

// Rows come into being when written to or passed by a line end, so a final line end
// does not leave an empty row behind. Every row made or reached here belongs to what
// the next prompt, or the end of the page, shows.
Row& VirtualScreen::CurrentRow() {
  Page& page = CurrentPage();
  page.restFrom = std::min({page.restFrom, row_, page.rows.size()});
  page.restEnd = std::max(page.restEnd, row_ + 1);
  while (page.rows.size() <= row_) page.rows.push_back(BlankRow(page.blank));
  return page.rows[row_];
}

// The screen scrolls once the cursor goes down past its last row.
void VirtualScreen::Down() {
  ++row_;
  if (row_ >= top_ + kScreenRows) top_ = row_ - (kScreenRows - 1);
}

// The wrap waits for the next glyph, as on a caller's terminal: a line of exactly 80
// characters followed by a line end takes one row, not two.
void VirtualScreen::Put(char32_t codePoint) {
  AskIfPageFull();
  if (column_ == kScreenColumns) NewLine();
  CurrentRow().cells[static_cast<std::size_t>(column_)] = Cell{codePoint, attribute_};
  ++column_;
}

void VirtualScreen::PutBlanks(int count) {
  for (int i = 0; i < count; ++i) Put(U' ');
}

void VirtualScreen::ClearToEndOfLine() {
  AskIfPageFull();
  Row& row = CurrentRow();
  for (int c = column_; c < kScreenColumns; ++c) {
    row.cells[static_cast<std::size_t>(c)] = Cell{U' ', attribute_};
  }
}

void VirtualScreen::CarriageReturn() {
  column_ = 0;
}

void VirtualScreen::NewLine() {
  CurrentRow();
  Down();
  column_ = 0;
}

void VirtualScreen::LineFeed() {
  AskIfPageFull();
  CurrentRow();
  Down();
  column_ = std::min(column_, kLastColumn);
}

void VirtualScreen::LineEnd() {
  AskIfPageFull();
  NewLine();
  if (autoMore_) ++lines_;
}

// The board counts the lines it ends and asks "More?" once a page is full and more is
// to come; a prompt of the file's own or @CLS@ makes that one unneeded.
void VirtualScreen::AskIfPageFull() {
  if (lines_ < kPageLength) return;
  ShowPrompt(PromptKind::kMore);
  CurrentPage().frames.back().prompt.automatic = true;
}

void VirtualScreen::Backspace() {
  column_ = std::max(column_ - 1, 0);
}

void VirtualScreen::Tab() {
  column_ = std::min((column_ / 8 + 1) * 8, kLastColumn);
}

void VirtualScreen::MoveRows(int rows) {
  const long long target = static_cast<long long>(row_) + rows;
  const auto top = static_cast<long long>(top_);
  row_ = static_cast<std::size_t>(std::clamp(target, top, top + kScreenRows - 1));
}

// A pending wrap counts as the last column.
void VirtualScreen::MoveColumns(int columns) {
  column_ = std::clamp(std::min(column_, kLastColumn) + columns, 0, kLastColumn);
}

void VirtualScreen::MoveTo(int row, int column) {
  row_ = top_ + static_cast<std::size_t>(std::clamp(row, 1, kScreenRows) - 1);
  column_ = std::clamp(column, 1, kScreenColumns) - 1;
}

void VirtualScreen::SaveCursor() {
  savedRow_ = row_ - top_;
  savedColumn_ = column_;
}

void VirtualScreen::RestoreCursor() {
  row_ = top_ + savedRow_;
  column_ = savedColumn_;
}

void VirtualScreen::ClearScreen() {
  if (!CurrentPage().rows.empty() || !CurrentPage().frames.empty()) pages_.emplace_back();
  CurrentPage().startsWithClear = true;
  CurrentPage().blank = BlankOf(attribute_);
  row_ = 0;
  top_ = 0;
  column_ = 0;
}

// While the caller may not stop the display every more prompt asks for Enter instead.
void VirtualScreen::ShowPrompt(PromptKind kind) {
  if (!break_) {
    kind = PromptKind::kWait;
  } else if (kind == PromptKind::kMore && autoAnswer_) {
    kind = PromptKind::kPause;
  }
  FreezeFrame(kind);
}

// The prompt is written at the cursor (its first glyph wraps like any other) into the
// copy that the frame keeps; on the screen itself its row is already the erased one,
// the cursor in column 1, the colour what it was before.
void VirtualScreen::FreezeFrame(PromptKind kind) {
  if (column_ == kScreenColumns) NewLine();
  CurrentRow();
  Page& page = CurrentPage();
  Frame frame;
  frame.firstRow = page.restFrom;
  const auto first = page.rows.begin() + static_cast<std::ptrdiff_t>(page.restFrom);
  const auto last = page.rows.begin() + static_cast<std::ptrdiff_t>(page.restEnd);
  frame.rows.assign(first, last);
  std::for_each(first, last, [](Row& row) { row.events.clear(); });

  const bool enter = kind == PromptKind::kWait;
  const std::u32string& text = enter ? style_.enter : style_.more;
  const TextAttribute colour = enter ? style_.enterColour : style_.moreColour;
  Row& shown = frame.rows[row_ - frame.firstRow];
  std::size_t end = static_cast<std::size_t>(column_);
  for (std::size_t i = 0; i < text.size() && end < shown.cells.size(); ++i, ++end) {
    shown.cells[end] = Cell{text[i], colour};
  }
  frame.prompt = Prompt{kind, colour, row_, static_cast<std::size_t>(column_), end, false};
  page.frames.push_back(std::move(frame));

  page.rows[row_].cells.fill(Cell{U' ', colour});
  column_ = 0;
  page.restFrom = page.rows.size();
  page.restEnd = 0;
  lines_ = 0;
}

void VirtualScreen::SetAutoMore(bool on) {
  autoMore_ = on;
  lines_ = 0;
}

void VirtualScreen::Beep() {
  CurrentRow().events.push_back(RowEvent{static_cast<std::size_t>(column_), 0});
}

void VirtualScreen::Delay(int tenths) {
  if (tenths > 0)
    CurrentRow().events.push_back(RowEvent{static_cast<std::size_t>(column_), tenths});
}

}  // namespace tamzo::pcbview
