// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "pcbview/console.h"
#include "pcbview/virtual_screen.h"

namespace tamzo::pcbview {

/// Seconds after which a pause prompt goes on without a key.
inline constexpr std::chrono::seconds kPauseTimeout{20};

/// Whether prompts wait for the caller or are only shown.
enum class Interaction { kShowOnly, kWaitForKeys };

/// Whether the terminal form carries colour sequences.
enum class Colours { kOn, kOff };

/// Draws the screen with ANSI colours. Shown only, the steps of a page follow one another
/// like the text form. Waiting, each prompt is drawn in its row and erased again, as the
/// board does, and what changed after it is drawn over the rows that show it, with
/// relative cursor moves; the beeps and delays act, and N, Q or Ctrl-C at a prompt stop
/// the display.
class AnsiOutput : public ScreenSink {
 public:
  AnsiOutput(Console& console, Interaction interaction, Colours colours = Colours::kOn)
      : console_(console), interaction_(interaction), colours_(colours) {}

  void BeginPage(const PageStart& page) override;
  void ShowRows(std::size_t first, std::span<const Row> rows) override;
  bool EndStep(std::size_t first, std::span<const Row> rows, const Prompt* prompt) override;
  /// Gives the terminal its own colours back.
  void Finish();

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  bool Waits() const { return interaction_ == Interaction::kWaitForKeys; }
  void DrawRow(std::size_t index, const Row& row, const Prompt* heldAt);
  void MoveTo(std::size_t row);
  bool ShowPrompt(const Prompt& prompt);
  bool WaitForKey(PromptKind kind);
  bool WaitForEnter();
  std::string Sgr(std::string_view sequence) const;

  Console& console_;
  Interaction interaction_;
  Colours colours_;
  std::size_t cursorRow_ = 0;     // page row the terminal's cursor is on
  std::size_t cursorColumn_ = 0;  // 0, or after a prompt's text
  std::size_t lines_ = 1;         // lines of the page the terminal has
  std::size_t drawn_ = 0;         // rows of the page drawn so far
  std::size_t erased_ = kNone;    // the row a prompt was just erased from
};

}  // namespace tamzo::pcbview
