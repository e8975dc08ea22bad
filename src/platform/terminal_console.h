// SPDX-License-Identifier: MIT
#pragma once

#include <termios.h>

#include <array>
#include <deque>
#include <string>

#include "platform/console.h"

namespace tamzo {

/// Shows the screen on an ANSI terminal (CP437 as UTF-8), reads keys raw without
/// waiting and the mouse through xterm's SGR reports, and gives the terminal back in its
/// normal mode on every way out. A window smaller than the screen gets the screens as
/// plain text instead, as without a terminal, until it is made large enough again.
class TerminalConsole : public Console {
 public:
  /// Takes over the terminal on outFd; keys come from inFd when it is a terminal.
  TerminalConsole(int inFd, int outFd);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void Refresh() override;
  void Flush() override;
  int PollKey() override;
  MouseState PollMouse() override;
  bool Interactive() override;
  bool FrameDue() override;
  void ShowForReading() override;
  void Finish() override;
  void ReportFailure(const std::string& line) override;
  void ReportWarning(const std::string& line) override { ReportFailure(line); }

 private:
  void Draw();
  void Restore();
  void FollowWindowSize();
  bool WindowFits();
  void ReadInput();
  void PrintText();

  int in_;
  int out_;
  bool rawKeys_ = false;
  bool restored_ = false;
  bool live_ = true;  // the window holds the whole screen: drawn in place
  termios saved_{};
  std::array<Cell, TextScreen::kRows * TextScreen::kCols> shown_{};
  bool shownValid_ = false;
  uint64_t shownVersion_ = ~0ull;
  double lastDraw_ = 0;
  bool printedAny_ = false;
  uint64_t printedVersion_ = 0;
  std::string input_;            // bytes read but not yet handed out
  std::deque<int> keys_;         // keys, mouse reports taken out
  std::deque<MouseState> mice_;  // button changes not yet seen by the program
  MouseState mouse_;             // the last state handed out
};

/// Records that the terminal window changed size; safe to call from a signal handler.
void NoteWindowResized() noexcept;

/// Splits terminal input into keys and xterm SGR mouse reports (ESC [ < b ; x ; y M
/// or m): keys are appended to *keys, the button states after each press or release
/// to *mice. A report not yet complete stays in *input.
void SplitTerminalInput(std::string* input, std::deque<int>* keys, std::deque<MouseState>* mice,
                        MouseState* last);

}  // namespace tamzo
