#include "pcbview/virtual_screen.h"

#include <algorithm>

namespace tamzo::pcbview {
namespace {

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
    if (cell.code_point != U' ' || Background(cell.attribute) != 0 || Blinks(cell.attribute)) {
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
    for (; prompt != page.prompts.end() && prompt->before_row <= r; ++prompt) {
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
  Row& row = page.rows[row_];
  row.auto_more = auto_more_;
  return row;
}

// The wrap waits for the next glyph, as on a caller's terminal: a line of exactly 80
// characters followed by a line end takes one row, not two.
void VirtualScreen::Put(char32_t code_point) {
  if (column_ == kScreenColumns) NewLine();
  CurrentRow().cells[static_cast<std::size_t>(column_)] = Cell{code_point, attribute_};
  ++column_;
}

void VirtualScreen::PadToColumn(int column) {
  const int target = std::clamp(column, 1, kScreenColumns) - 1;
  while (column_ < target) Put(U' ');
}

void VirtualScreen::ClearToEndOfLine() {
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

void VirtualScreen::Backspace() {
  column_ = std::max(column_ - 1, 0);
}

void VirtualScreen::Tab() {
  column_ = std::min((column_ / 8 + 1) * 8, kScreenColumns - 1);
}

void VirtualScreen::ClearScreen() {
  if (!CurrentPage().rows.empty() || !CurrentPage().prompts.empty()) pages_.emplace_back();
  CurrentPage().starts_with_clear = true;
  CurrentPage().blank = BlankOf(attribute_);
  row_ = 0;
  column_ = 0;
}

// A prompt at the start of a row comes before it; one in mid-row after the row's text.
void VirtualScreen::ShowPrompt(PromptKind kind) {
  const std::size_t before = column_ == 0 ? row_ : row_ + 1;
  CurrentPage().prompts.push_back(Prompt{kind, attribute_, before});
}

void VirtualScreen::SetAutoMore(bool on) {
  auto_more_ = on;
  if (row_ < CurrentPage().rows.size()) CurrentPage().rows[row_].auto_more = on;
}

}  // namespace tamzo::pcbview
