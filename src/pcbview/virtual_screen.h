// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "pcbview/text_attribute.h"

namespace tamzo::pcbview {

/// Width of a caller's screen.
inline constexpr int kScreenColumns = 80;
/// Height of a caller's screen.
inline constexpr int kScreenRows = 25;

/// One character position: the glyph shown and its colours.
struct Cell {
  char32_t codePoint = U' ';
  TextAttribute attribute = kDefaultAttribute;
};

/// Lines a caller's screen shows before the board asks "More?" by itself.
inline constexpr int kPageLength = 23;

/// Something a terminal does at a point of a row without showing anything.
struct RowEvent {
  std::size_t column = 0;  ///< 0-based column of the cursor when it happened.
  int delayTenths = 0;     ///< Tenths of a second to wait; 0 is a beep.
};

/// One screen line.
struct Row {
  std::array<Cell, kScreenColumns> cells;
  std::vector<RowEvent> events;  ///< Beeps and waits, in the order they came.
};

/// Cells of the row up to its last one that differs from a blank on black.
std::size_t VisibleWidth(const Row& row);

/// The prompts that a display file can ask for: a more prompt waiting for a key, one
/// that answers itself after a while, and the press-enter prompt.
enum class PromptKind { kMore, kPause, kWait };

/// The words a caller sees for a prompt.
std::string_view PromptText(PromptKind kind);

/// A prompt shown while the file was displayed; it takes a line of its own.
struct Prompt {
  PromptKind kind = PromptKind::kMore;
  TextAttribute attribute = kDefaultAttribute;
  std::size_t beforeRow = 0;  ///< Index of the row it is shown before; rows.size() = after all.
  bool automatic = false;     ///< Asked by the board after a full page, not by the file.
};

/// Everything shown between two screen clears, rows in scrolling order.
struct Page {
  bool startsWithClear = false;
  TextAttribute blank = kDefaultAttribute;  ///< Colour of cells nothing was written to.
  std::vector<Row> rows;
  std::vector<Prompt> prompts;
};

/// One line of a page in display order: exactly one of row and prompt is set.
struct PageLine {
  const Row* row = nullptr;
  const Prompt* prompt = nullptr;
};

/// The rows and prompts of a page interleaved as the caller sees them.
std::vector<PageLine> LinesInOrder(const Page& page);

/// A caller's screen as a sequence of pages; these calls are the only way to change it.
class VirtualScreen {
 public:
  /// An empty screen in the default colour.
  VirtualScreen();

  /// The colour used for what is written next.
  TextAttribute Attribute() const { return attribute_; }
  /// Sets the colour used for what is written next.
  void SetAttribute(TextAttribute attribute) { attribute_ = attribute; }
  /// The 1-based cursor column; kScreenColumns + 1 once the last column has been written.
  int Column() const { return column_ + 1; }

  /// Writes one glyph at the cursor, wrapping to the next row after the last column.
  void Put(char32_t codePoint);
  /// Writes blanks until the cursor is at the 1-based column (nothing when at or past it).
  void PadToColumn(int column);
  /// Blanks the rest of the row in the current colour without moving the cursor.
  void ClearToEndOfLine();
  /// Moves the cursor to column 1 of its row.
  void CarriageReturn();
  /// Moves the cursor to column 1 of the next row without counting a line.
  void NewLine();
  /// Ends a line of the file: a new row, counted towards the automatic more prompt.
  void LineEnd();
  /// Moves the cursor one column left.
  void Backspace();
  /// Moves the cursor to the next tab stop (every 8 columns).
  void Tab();
  /// Clears the screen: what follows is a new page.
  void ClearScreen();
  /// Records a prompt at the cursor, as the current prompt modes make it.
  void ShowPrompt(PromptKind kind);
  /// Turns the line counting for automatic more prompts off, or on from zero.
  void SetAutoMore(bool on);
  /// Whether later more prompts answer themselves after a while.
  void SetAutoAnswer(bool on) { autoAnswer_ = on; }
  /// Whether the caller may stop the display; while not, more prompts ask for Enter.
  void SetBreak(bool on) { break_ = on; }
  /// Records a beep at the cursor.
  void Beep();
  /// Records a wait of some tenths of a second at the cursor.
  void Delay(int tenths);

  /// The pages so far; there is always at least one.
  const std::vector<Page>& Pages() const { return pages_; }

 private:
  Page& CurrentPage() { return pages_.back(); }
  Row& CurrentRow();
  void AskIfPageFull();

  std::vector<Page> pages_;
  std::size_t row_ = 0;
  int column_ = 0;  // 0-based; kScreenColumns means a wrap is pending
  TextAttribute attribute_ = kDefaultAttribute;
  bool autoMore_ = true;
  bool autoAnswer_ = false;
  bool break_ = true;
  int lines_ = 0;  // line ends since the last prompt or clear
};

}  // namespace tamzo::pcbview
