// SPDX-License-Identifier: MIT
#include "pcbview/ansi_output.h"

#include <algorithm>
#include <cstddef>

#include "platform/ansi_colour.h"
#include "platform/cp437.h"

namespace tamzo::pcbview {
namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kClearScreen = "\x1b[2J\x1b[H";
constexpr std::string_view kErasePrompt = "\x1b[K";
constexpr char kCtrlC = '\x03';

bool IsStopKey(char key) {
  return key == 'n' || key == 'N' || key == 'q' || key == 'Q' || key == kCtrlC;
}

// The cells [first, last) of a row, with a colour sequence wherever the colour changes.
std::string CellsAnsi(const Row& row, std::size_t first, std::size_t last, Colours colours) {
  std::string out;
  for (std::size_t c = first; c < last; ++c) {
    if (colours == Colours::kOn &&
        (c == first || row.cells[c].attribute != row.cells[c - 1].attribute)) {
      out += AnsiColour(row.cells[c].attribute);
    }
    AppendUtf8(out, row.cells[c].codePoint);
  }
  return out;
}

class AnsiRenderer {
 public:
  AnsiRenderer(Console& console, Interaction interaction, Colours colours)
      : console_(console), interaction_(interaction), colours_(colours) {}

  // Returns false when the caller stopped the display at a prompt.
  bool DrawPage(const Page& page) {
    if (page.startsWithClear) console_.Write(Sgr(kReset) + std::string(kClearScreen));
    for (const PageLine& line : LinesInOrder(page)) {
      if (line.prompt) {
        if (!ShowPrompt(line.prompt->kind, line.prompt->attribute)) return false;
      } else {
        DrawRow(*line.row);
      }
    }
    return true;
  }

 private:
  // Shows a prompt; when waiting, the prompt is erased again as the board does.
  bool ShowPrompt(PromptKind kind, TextAttribute attribute) {
    console_.Write(Sgr(AnsiColour(attribute)) + std::string(PromptText(kind)));
    if (interaction_ == Interaction::kShowOnly) {
      console_.Write(Sgr(kReset) + "\n");
      return true;
    }
    const bool goOn = kind == PromptKind::kWait ? WaitForEnter() : WaitForKey(kind);
    console_.Write("\r" + Sgr(kReset) + std::string(kErasePrompt));
    return goOn;
  }

  // Beeps and delays act where they came in the row; only a waiting terminal has them.
  void DrawRow(const Row& row) {
    const std::size_t end = VisibleWidth(row);
    std::size_t drawn = 0;
    if (interaction_ == Interaction::kWaitForKeys) {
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
    }
    console_.Write(CellsAnsi(row, drawn, end, colours_) + Sgr(kReset) + "\n");
  }

  bool WaitForKey(PromptKind kind) {
    const auto timeout = kind == PromptKind::kPause ? std::optional(kPauseTimeout) : std::nullopt;
    const std::optional<char> key = console_.ReadKey(timeout);
    return !key || !IsStopKey(*key);
  }

  bool WaitForEnter() {
    for (;;) {
      const std::optional<char> key = console_.ReadKey(std::nullopt);
      if (!key || *key == '\r' || *key == '\n') return true;
      if (*key == kCtrlC) return false;
    }
  }

  std::string Sgr(std::string_view sequence) const {
    return colours_ == Colours::kOn ? std::string(sequence) : std::string();
  }

  Console& console_;
  Interaction interaction_;
  Colours colours_;
};

}  // namespace

void RenderAnsi(const VirtualScreen& screen, Console& console, Interaction interaction,
                Colours colours) {
  AnsiRenderer renderer(console, interaction, colours);
  for (const Page& page : screen.Pages()) {
    if (!renderer.DrawPage(page)) break;
  }
  if (colours == Colours::kOn) console.Write(kReset);
}

}  // namespace tamzo::pcbview
