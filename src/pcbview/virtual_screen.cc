// SPDX-License-Identifier: MIT
#include "pcbview/virtual_screen.h"

#include <algorithm>

namespace tamzo::pcbview {
namespace {

constexpr TextAttribute kAutoPromptAttribute = 0x0E;

// Only the background of a clear shows; the foreground is the default one.
TextAttribute BlankOf(TextAttribute attribute) {
  return static_cast<TextAttribute>((attribute & 0x70) | (kDefaultAttribute & 0x0F));
}

Row BlankRow(TextAttribute blank) {
  Row row;
  row.cells.fill(Cell{U' ', blank});
  return row;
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

std::string_view PromptText(PromptKind kind) {
  switch (kind) {
    case PromptKind::kMore:
    case PromptKind::kPause:
      return "(H)elp, More?";
    case PromptKind::kWait:
      return "Press (Enter) to continue?";
  }
  return "";
}

std::vector<PageLine> LinesInOrder(const Page& page) {
  std::vector<PageLine> lines;
  lines.reserve(page.rows.size() + page.prompts.size());
  auto prompt = page.prompts.begin();
  for (std::size_t r = 0; r < page.rows.size(); ++r) {
    for (; prompt != page.prompts.end() && prompt->beforeRow <= r; ++prompt) {
      lines.push_back(PageLine{nullptr, &*prompt});
    }
    lines.push_back(PageLine{&page.rows[r], nullptr});
  }
  for (; prompt != page.prompts.end(); ++prompt) lines.push_back(PageLine{nullptr, &*prompt});
  return lines;
}

VirtualScreen::VirtualScreen() : pages_(1) {}

// Rows come into being when written to or passed by a line end, so a final line end
// does not leave an empty row behind.
Row& VirtualScreen::CurrentRow() {
  Page& page = CurrentPage();
  while (page.rows.size() <= row_) page.rows.push_back(BlankRow(page.blank));
  return page.rows[row_];
}

// The wrap waits for the next glyph, as on a caller's terminal: a line of exactly 80
// characters followed by a line end takes one row, not two.
void VirtualScreen::Put(char32_t codePoint) {
  AskIfPageFull();
  if (column_ == kScreenColumns) NewLine();
  CurrentRow().cells[static_cast<std::size_t>(column_)] = Cell{codePoint, attribute_};
  ++column_;
}

void VirtualScreen::PadToColumn(int column) {
  const int target = std::clamp(column, 1, kScreenColumns) - 1;
  while (column_ < target) Put(U' ');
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
  ++row_;
  column_ = 0;
}

void VirtualScreen::LineEnd() {
  AskIfPageFull();
  NewLine();
  if (autoMore_) ++lines_;
}

// The board counts the lines it ends and asks "More?" once a page is full and more is
// to come; a prompt of the file's own or a new screen makes that one unneeded.
void VirtualScreen::AskIfPageFull() {
  if (lines_ < kPageLength) return;
  const TextAttribute attribute = attribute_;
  attribute_ = kAutoPromptAttribute;
  ShowPrompt(PromptKind::kMore);
  attribute_ = attribute;
  CurrentPage().prompts.back().automatic = true;
}

void VirtualScreen::Backspace() {
  column_ = std::max(column_ - 1, 0);
}

void VirtualScreen::Tab() {
  column_ = std::min((column_ / 8 + 1) * 8, kScreenColumns - 1);
}

void VirtualScreen::ClearScreen() {
  if (!CurrentPage().rows.empty() || !CurrentPage().prompts.empty()) pages_.emplace_back();
  CurrentPage().startsWithClear = true;
  CurrentPage().blank = BlankOf(attribute_);
  row_ = 0;
  column_ = 0;
  lines_ = 0;
}

// A prompt at the start of a row comes before it; one in mid-row after the row's text.
// While the caller may not stop the display every more prompt asks for Enter instead.
void VirtualScreen::ShowPrompt(PromptKind kind) {
  if (!break_) {
    kind = PromptKind::kWait;
  } else if (kind == PromptKind::kMore && autoAnswer_) {
    kind = PromptKind::kPause;
  }
  const std::size_t before = column_ == 0 ? row_ : row_ + 1;
  CurrentPage().prompts.push_back(Prompt{kind, attribute_, before, false});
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
