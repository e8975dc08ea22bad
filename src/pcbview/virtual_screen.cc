// SPDX-License-Identifier: MIT
#include "pcbview/virtual_screen.h"

#include <algorithm>
#include <utility>

namespace tamzo::pcbview {
namespace {

constexpr int kLastColumn = kScreenColumns - 1;

// Only the background of a clear shows; the foreground is the default one.
TextAttribute BlankOf(TextAttribute attribute) {
  return static_cast<TextAttribute>((attribute & (0x70 | kBrightBackground)) |
                                    (kDefaultAttribute & 0x0F));
}

// Whether blank cells of the colour show: a background or blinking.
bool BlankShows(TextAttribute attribute) {
  return Background(attribute) != 0 || Blinks(attribute);
}

// Blanks on black, no beeps or waits.
bool ShowsNothing(const Row& row) {
  return VisibleWidth(row) == 0 && row.events.empty();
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
    if (cell.codePoint != U' ' || BlankShows(cell.attribute)) {
      break;
    }
  }
  return end;
}

TerminalRules RulesOf(TerminalFamily family) {
  switch (family) {
    case TerminalFamily::kAnsiBbs:
      return TerminalRules{.wrapsAtOnce = true,
                           .formFeedClears = true,
                           .showsControlGlyphs = true,
                           .clearHomes = true,
                           .brightColours = false};
    case TerminalFamily::kVt:
      break;
  }
  return TerminalRules{.wrapsAtOnce = false,
                       .formFeedClears = false,
                       .showsControlGlyphs = false,
                       .clearHomes = false,
                       .brightColours = true};
}

VirtualScreen::VirtualScreen(ScreenSink& sink, const TerminalRules& rules)
    : sink_(sink), rules_(rules) {}

// Rows come into being when written to or passed by a line end, so a final line end
// does not leave an empty row behind. Every row made or reached here belongs to what
// the next prompt, or the end of the page, shows.
Row& VirtualScreen::RowAt(std::size_t index) {
  stepFrom_ = std::min({stepFrom_, index, PageRows()});
  stepEnd_ = std::max(stepEnd_, index + 1);
  while (PageRows() <= index) rows_.push_back(BlankRow(page_.blank));
  return rows_[index - first_];
}

// The screen scrolls once the cursor goes down past its last row; the rows above it can
// no longer change.
void VirtualScreen::Down() {
  ++row_;
  if (row_ < top_ + kScreenRows) return;
  top_ = row_ - (kScreenRows - 1);
  HandOverScrolledRows();
}

void VirtualScreen::HandOverScrolledRows() {
  for (; first_ < top_ && !rows_.empty(); ++first_) {
    if (first_ >= std::max(stepFrom_, handedTo_) && first_ < stepEnd_) {
      HandOver(first_, rows_.front());
      handedTo_ = first_ + 1;
    }
    rows_.pop_front();
  }
}

// After the page's last prompt, blank rows wait until something shows after them: if
// nothing does, the step is left out.
void VirtualScreen::HandOver(std::size_t index, const Row& row) {
  if (stopped_) return;
  BeginPageOnce();
  if (pagePrompted_ && !stepShows_ && ShowsNothing(row)) {
    if (heldCount_++ == 0) heldFrom_ = index;
    return;
  }
  ShowHeldRows();
  stepShows_ = true;
  sink_.ShowRows(index, std::span(&row, 1));
}

// A row that shows nothing looks like any other such row.
void VirtualScreen::ShowHeldRows() {
  static const Row kBlank;
  for (; heldCount_ > 0; --heldCount_) sink_.ShowRows(heldFrom_++, std::span(&kBlank, 1));
}

void VirtualScreen::BeginPageOnce() {
  if (!std::exchange(pageBegun_, true)) sink_.BeginPage(page_);
}

// The rows of the step that are still on the screen go with its end, the prompt's row as
// the prompt showed it; afterwards a new step begins.
void VirtualScreen::EndStep(const Prompt* prompt, const Row* promptRow) {
  const std::size_t from = std::max(stepFrom_, handedTo_);
  const std::size_t end = std::max(from, stepEnd_);
  std::vector<Row> rows(rows_.begin() + static_cast<std::ptrdiff_t>(from - first_),
                        rows_.begin() + static_cast<std::ptrdiff_t>(end - first_));
  if (prompt) rows[prompt->row - from] = *promptRow;
  const bool leftOut = !prompt && pagePrompted_ && !stepShows_ &&
                       std::ranges::all_of(rows, ShowsNothing);
  if (!stopped_ && !leftOut) {
    BeginPageOnce();
    ShowHeldRows();
    stopped_ = !sink_.EndStep(from, rows, prompt);
  }
  stepFrom_ = PageRows();
  stepEnd_ = 0;
  handedTo_ = 0;
  stepShows_ = false;
  heldCount_ = 0;
}

// A page that nothing was written to yet is the next one.
void VirtualScreen::EndPage() {
  EndStep(nullptr, nullptr);
  page_ = PageStart();
  pageBegun_ = false;
  pagePrompted_ = false;
  rows_.clear();
  first_ = 0;
  stepFrom_ = 0;
}

void VirtualScreen::Finish() {
  EndPage();
}

// A DOS terminal moves to the next row as soon as the last column is written, so a line
// of exactly 80 characters followed by a line end leaves an empty row; a VT-style one
// holds the wrap back until the next glyph.
void VirtualScreen::Put(char32_t codePoint) {
  AskIfPageFull();
  if (column_ == kScreenColumns) NewLine();
  CurrentRow().cells[static_cast<std::size_t>(column_)] = Cell{codePoint, attribute_};
  if (++column_ == kScreenColumns && rules_.wrapsAtOnce) NewLine();
}

void VirtualScreen::PutBlanks(int count) {
  for (int i = 0; i < count; ++i) Put(U' ');
}

void VirtualScreen::EraseCells(Row& row, int from, int to) {
  for (int c = from; c < to; ++c) row.cells[static_cast<std::size_t>(c)] = Cell{U' ', attribute_};
}

// A wrap held back leaves the cursor on the last column.
void VirtualScreen::EraseLine(Erase part) {
  AskIfPageFull();
  const int cursor = std::min(column_, kLastColumn);
  EraseCells(CurrentRow(), part == Erase::kToEnd ? cursor : 0,
             part == Erase::kToCursor ? cursor + 1 : kScreenColumns);
}

// Rows below that nothing was written to yet are made only where the erase's colour shows
// other than the page's blank.
void VirtualScreen::EraseScreen(Erase part) {
  EraseLine(part);
  const std::size_t from = part == Erase::kToEnd ? row_ + 1 : top_;
  const std::size_t to = part == Erase::kToCursor ? row_ : top_ + kScreenRows;
  for (std::size_t r = from; r < to; ++r) {
    if (r >= PageRows() && BlankOf(attribute_) == page_.blank) break;
    if (r != row_) EraseCells(RowAt(r), 0, kScreenColumns);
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
  automatic_ = true;
  ShowPrompt(PromptKind::kMore);
  automatic_ = false;
}

void VirtualScreen::Backspace() {
  column_ = std::max(std::min(column_, kLastColumn) - 1, 0);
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
  const std::size_t screenRow = row_ - top_;
  if (PageRows() > 0 || pagePrompted_) EndPage();
  page_.afterClear = true;
  page_.blank = BlankOf(attribute_);
  top_ = 0;
  row_ = rules_.clearHomes ? 0 : screenRow;
  if (rules_.clearHomes) column_ = 0;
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
// copy of its row that the step shows; on the screen itself its row is already the erased
// one, the cursor in column 1, the colour what it was before. Beeps and waits were shown.
void VirtualScreen::FreezeFrame(PromptKind kind) {
  if (column_ == kScreenColumns) NewLine();
  Row shown = CurrentRow();
  const bool enter = kind == PromptKind::kWait;
  const std::u32string& text = enter ? style_.enter : style_.more;
  const TextAttribute colour = enter ? style_.enterColour : style_.moreColour;
  std::size_t textEnd = static_cast<std::size_t>(column_);
  for (std::size_t i = 0; i < text.size() && textEnd < shown.cells.size(); ++i, ++textEnd) {
    shown.cells[textEnd] = Cell{text[i], colour};
  }
  const Prompt prompt{kind, colour, row_, static_cast<std::size_t>(column_), textEnd, automatic_};
  const std::size_t from = std::max(stepFrom_, first_);
  const std::size_t end = stepEnd_;
  EndStep(&prompt, &shown);
  for (std::size_t i = from; i < end; ++i) rows_[i - first_].events.clear();
  rows_[row_ - first_].cells.fill(Cell{U' ', colour});
  pagePrompted_ = true;
  column_ = 0;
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
