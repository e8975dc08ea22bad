// SPDX-License-Identifier: MIT
#include "pcbview/ansi_output.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/ansi_colour.h"
#include "platform/cp437.h"

namespace tamzo::pcbview {
namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kClearScreen = "\x1b[2J\x1b[H";
constexpr std::string_view kEraseLine = "\x1b[K";
constexpr char kCtrlC = '\x03';

bool IsStopKey(char key) {
  return key == 'n' || key == 'N' || key == 'q' || key == 'Q' || key == kCtrlC;
}

// The platform's sequence for a PC attribute, and a bright background where there is one.
std::string ColourSequence(TextAttribute attribute) {
  std::string sgr = AnsiColour(static_cast<std::uint8_t>(attribute & 0xFF));
  if (attribute & kBrightBackground) {
    sgr.insert(sgr.size() - 1, ";" + std::to_string(100 + OtherColourOrder(attribute >> 4)));
  }
  return sgr;
}

// The cells [first, last) of a row, with a colour sequence wherever the colour changes.
std::string CellsAnsi(const Row& row, std::size_t first, std::size_t last, Colours colours) {
  std::string out;
  for (std::size_t c = first; c < last; ++c) {
    if (colours == Colours::kOn &&
        (c == first || row.cells[c].attribute != row.cells[c - 1].attribute)) {
      out += ColourSequence(row.cells[c].attribute);
    }
    AppendUtf8(out, row.cells[c].codePoint);
  }
  return out;
}

std::string Csi(std::size_t count, char final) {
  return "\x1b[" + std::to_string(count) + final;
}

}  // namespace

void AnsiOutput::BeginPage(const PageStart& page) {
  if (page.afterClear) console_.Write(Sgr(kReset) + std::string(kClearScreen));
  cursorRow_ = 0;
  cursorColumn_ = 0;
  lines_ = 1;
  drawn_ = 0;
  erased_ = kNone;
}

void AnsiOutput::ShowRows(std::size_t first, std::span<const Row> rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) DrawRow(first + i, rows[i], nullptr);
}

// Left at a prompt on the step's last row, the cursor stays after its text.
bool AnsiOutput::EndStep(std::size_t first, std::span<const Row> rows, const Prompt* prompt) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool holdAtPrompt = i + 1 == rows.size() && prompt && prompt->row == first + i &&
                              VisibleWidth(rows[i]) <= prompt->end;
    DrawRow(first + i, rows[i], holdAtPrompt ? prompt : nullptr);
  }
  return !prompt || ShowPrompt(*prompt);
}

void AnsiOutput::Finish() {
  if (colours_ == Colours::kOn) console_.Write(kReset);
}

// Beeps and delays act where they came in the row; only a waiting terminal has them.
void AnsiOutput::DrawRow(std::size_t index, const Row& row, const Prompt* heldAt) {
  if (!Waits()) {
    console_.Write(CellsAnsi(row, 0, VisibleWidth(row), colours_) + Sgr(kReset) + "\n");
    return;
  }
  MoveTo(index);
  const std::size_t end = heldAt ? heldAt->end : VisibleWidth(row);
  std::size_t drawn = 0;
  for (const RowEvent& event : row.events) {
    const std::size_t upTo = std::clamp(event.column, drawn, end);
    console_.Write(CellsAnsi(row, drawn, upTo, colours_));
    drawn = upTo;
    if (event.delayTenths == 0) {
      console_.Write("\a");
    } else {
      console_.Pause(std::chrono::milliseconds(100 * event.delayTenths));
    }
  }
  console_.Write(CellsAnsi(row, drawn, end, colours_));
  const bool drawnBefore = index < drawn_ && index != erased_;
  if (!heldAt) console_.Write(Sgr(kReset));
  if (drawnBefore) console_.Write(kEraseLine);
  if (index == erased_) erased_ = kNone;
  drawn_ = std::max(drawn_, index + 1);
  if (heldAt) {
    cursorColumn_ = end;
  } else {
    console_.Write("\n");
    cursorRow_ = index + 1;
    lines_ = std::max(lines_, cursorRow_ + 1);
  }
}

// Goes to column 1 of a row: up or down over rows the terminal shows, and new lines
// below the last one.
void AnsiOutput::MoveTo(std::size_t row) {
  if (cursorColumn_ != 0) console_.Write("\r");
  cursorColumn_ = 0;
  if (row < cursorRow_) console_.Write(Csi(cursorRow_ - row, 'A'));
  const std::size_t last = lines_ - 1;
  if (row > cursorRow_ && last > cursorRow_) {
    console_.Write(Csi(std::min(row, last) - cursorRow_, 'B'));
  }
  for (std::size_t line = std::max(cursorRow_, last); line < row; ++line) {
    console_.Write(Sgr(kReset) + "\n");
  }
  cursorRow_ = row;
  lines_ = std::max(lines_, row + 1);
}

// Shows a prompt; when waiting, the prompt is erased again as the board does.
bool AnsiOutput::ShowPrompt(const Prompt& prompt) {
  if (!Waits()) return true;
  if (cursorRow_ != prompt.row || cursorColumn_ != prompt.end) {
    MoveTo(prompt.row);
    if (prompt.end > 0) console_.Write(Csi(prompt.end, 'C'));
  }
  const bool goOn = prompt.kind == PromptKind::kWait ? WaitForEnter() : WaitForKey(prompt.kind);
  const bool plain = Background(prompt.colour) == 0 && !Blinks(prompt.colour);
  console_.Write("\r" + Sgr(plain ? std::string(kReset) : ColourSequence(prompt.colour)) +
                 std::string(kEraseLine));
  cursorColumn_ = 0;
  erased_ = prompt.row;
  return goOn;
}

bool AnsiOutput::WaitForKey(PromptKind kind) {
  const auto timeout = kind == PromptKind::kPause ? std::optional(kPauseTimeout) : std::nullopt;
  const std::optional<char> key = console_.ReadKey(timeout);
  return !key || !IsStopKey(*key);
}

bool AnsiOutput::WaitForEnter() {
  for (;;) {
    const std::optional<char> key = console_.ReadKey(std::nullopt);
    if (!key || *key == '\r' || *key == '\n') return true;
    if (*key == kCtrlC) return false;
  }
}

std::string AnsiOutput::Sgr(std::string_view sequence) const {
  return colours_ == Colours::kOn ? std::string(sequence) : std::string();
}

}  // namespace tamzo::pcbview
