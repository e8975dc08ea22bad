// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <span>
#include <string>
#include <utility>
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

/// The two kinds of terminal that callers have: the DOS and BBS terminals modelled on the
/// DOS ANSI driver (the board's own screen behaves so too), and VT/xterm-style ones.
enum class TerminalFamily { kAnsiBbs, kVt };

/// What a terminal does where the two families differ; a family's are RulesOf it.
struct TerminalRules {
  bool wrapsAtOnce;         ///< Writing column 80 moves to the next row, not the next glyph.
  bool formFeedClears;      ///< FF clears the screen (VT is a glyph); else FF and VT move down.
  bool showsControlGlyphs;  ///< Control bytes it does not act on show as CP437 glyphs.
  bool clearHomes;          ///< ESC[2J puts the cursor home, not where it was.
  bool brightColours;       ///< SGR 90-97 and 100-107 are the bright colours, not ignored.
};

/// The one place that says how each family behaves.
TerminalRules RulesOf(TerminalFamily family);

/// Which cells of a row or screen an erase blanks, counting from the cursor.
enum class Erase { kToEnd, kToCursor, kAll };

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

/// How the board words and colours its two prompts.
struct PromptStyle {
  std::u32string more = U"(60 min left), (H)elp, More?";  ///< More and pause prompts.
  TextAttribute moreColour = 0x0E;
  std::u32string enter = U"Press (Enter) to continue?";  ///< The press-enter prompt.
  TextAttribute enterColour = 0x0A;
};

/// A prompt shown while the file was displayed, written at the cursor.
struct Prompt {
  PromptKind kind = PromptKind::kMore;
  TextAttribute colour = 0x0E;  ///< Its text's colour, and the erased row's.
  std::size_t row = 0;          ///< Index in the page's rows of the row it is on.
  std::size_t column = 0;       ///< 0-based column where its text starts.
  std::size_t end = 0;          ///< Column after its text (the text stops at the screen's edge).
  bool automatic = false;       ///< Asked by the board after a full page, not by the file.
};

/// How a page begins: where the display starts, or after the screen was cleared.
struct PageStart {
  bool afterClear = false;
  TextAttribute blank = kDefaultAttribute;  ///< Colour of cells nothing was written to.
};

/// Takes what a caller sees as soon as it can no longer change: the pages in turn, and on
/// each page its steps, the rows up to a prompt and then those written after it, each
/// step's rows in order and in parts. After a page's last prompt, a step that only holds
/// blank rows, the erased line of a prompt or its line end is left out.
class ScreenSink {
 public:
  virtual ~ScreenSink() = default;
  /// A page begins; its rows are counted from its top.
  virtual void BeginPage(const PageStart& page) = 0;
  /// Rows of the current step, the first of them the page's row `first`.
  virtual void ShowRows(std::size_t first, std::span<const Row> rows) = 0;
  /// The step's last rows and the prompt that ends it, on one of its rows (none at the end
  /// of the page). False stops the display.
  virtual bool EndStep(std::size_t first, std::span<const Row> rows, const Prompt* prompt) = 0;
};

/// A caller's screen as a sequence of pages; these calls are the only way to change it.
/// Rows are counted from the top of the page; the cursor moves over the 25 rows of the
/// screen at its end, which scrolls as the cursor goes down past its last row. It keeps
/// only those rows: what can no longer change goes to the sink.
class VirtualScreen {
 public:
  /// An empty screen in the default colour of a terminal with these rules, handing what
  /// it shows to sink.
  explicit VirtualScreen(ScreenSink& sink,
                         const TerminalRules& rules = RulesOf(TerminalFamily::kAnsiBbs));

  /// How the terminal behaves where the families differ.
  const TerminalRules& Rules() const { return rules_; }
  /// The colour used for what is written next.
  TextAttribute Attribute() const { return attribute_; }
  /// Sets the colour used for what is written next.
  void SetAttribute(TextAttribute attribute) { attribute_ = attribute; }
  /// The 1-based cursor column as the board's own screen has it: a wrap that a VT-style
  /// terminal still holds back has happened there, so it is column 1.
  int Column() const { return column_ == kScreenColumns ? 1 : column_ + 1; }

  /// Writes one glyph at the cursor, wrapping to the next row after the last column.
  void Put(char32_t codePoint);
  /// Writes that many blanks, wrapping like any glyph.
  void PutBlanks(int count);
  /// Blanks part of the cursor's row in the current colour without moving the cursor.
  void EraseLine(Erase part);
  /// Blanks part of the screen in the current colour without moving the cursor.
  void EraseScreen(Erase part);
  /// Moves the cursor to column 1 of its row.
  void CarriageReturn();
  /// Moves the cursor to column 1 of the next row without counting a line.
  void NewLine();
  /// Moves the cursor one row down in the same column (a lone LF); no line is counted.
  void LineFeed();
  /// Ends a line of the file: a new row, counted towards the automatic more prompt.
  void LineEnd();
  /// Moves the cursor one column left.
  void Backspace();
  /// Moves the cursor to the next tab stop (every 8 columns).
  void Tab();
  /// Moves the cursor up or down by rows within the screen, without scrolling.
  void MoveRows(int rows);
  /// Moves the cursor left or right by columns within the row.
  void MoveColumns(int columns);
  /// Puts the cursor at a 1-based row and column of the screen, each kept on the screen.
  void MoveTo(int row, int column);
  /// Remembers the cursor's place on the screen.
  void SaveCursor();
  /// Puts the cursor back where SaveCursor found it.
  void RestoreCursor();
  /// Clears the screen, putting the cursor home if the family does: what follows is a new
  /// page.
  void ClearScreen();
  /// Starts the count of lines towards the automatic more prompt again.
  void ResetLineCount() { lines_ = 0; }
  /// Sets the words and colours of the prompts.
  void SetPromptStyle(PromptStyle style) { style_ = std::move(style); }
  /// Shows a prompt at the cursor, as the current prompt modes make it; once answered,
  /// its row is erased and the cursor is back in column 1.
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

  /// Hands over the rest of the page: the display is over.
  void Finish();
  /// Whether the caller stopped the display at a prompt; nothing is shown after it.
  bool Stopped() const { return stopped_; }

 private:
  std::size_t PageRows() const { return first_ + rows_.size(); }
  Row& RowAt(std::size_t index);
  Row& CurrentRow() { return RowAt(row_); }
  void Down();
  void HandOverScrolledRows();
  void HandOver(std::size_t index, const Row& row);
  void ShowHeldRows();
  void BeginPageOnce();
  void EndStep(const Prompt* prompt, const Row* promptRow);
  void EndPage();
  void AskIfPageFull();
  void FreezeFrame(PromptKind kind);
  void EraseCells(Row& row, int from, int to);

  ScreenSink& sink_;
  TerminalRules rules_;
  PageStart page_;
  bool pageBegun_ = false;    // the sink was told of the page
  bool pagePrompted_ = false;  // a prompt was shown on the page
  std::deque<Row> rows_;      // the page's rows from first_ on; those above top_ are gone
  std::size_t first_ = 0;
  // The step being shown: the rows from stepFrom_ to stepEnd_ were written to or passed
  // since the last prompt, those before handedTo_ went to the sink already; heldCount_
  // blank rows from heldFrom_ wait to see whether anything shows after them.
  std::size_t stepFrom_ = 0;
  std::size_t stepEnd_ = 0;
  std::size_t handedTo_ = 0;
  bool stepShows_ = false;
  std::size_t heldFrom_ = 0;
  std::size_t heldCount_ = 0;
  bool stopped_ = false;
  std::size_t row_ = 0;
  std::size_t top_ = 0;       // the page row shown on the screen's first row
  int column_ = 0;            // 0-based; kScreenColumns means a wrap is pending
  std::size_t savedRow_ = 0;  // SaveCursor's place, its row counted from top_
  int savedColumn_ = 0;
  TextAttribute attribute_ = kDefaultAttribute;
  PromptStyle style_;
  bool autoMore_ = true;
  bool autoAnswer_ = false;
  bool break_ = true;
  bool automatic_ = false;  // the prompt being shown is the board's own after a full page
  int lines_ = 0;  // line ends since the last prompt or @CLS@
};

}  // namespace tamzo::pcbview
