#pragma once

#include <termios.h>

#include <array>
#include <string>

#include "platform/console.h"

namespace tamzo {

/// Shows the screen on an ANSI terminal (CP437 as UTF-8), reads keys raw without
/// waiting, and gives the terminal back in its normal mode on every way out.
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
  void Finish() override;

 private:
  void Draw();
  void Restore();

  int in_;
  int out_;
  bool rawKeys_ = false;
  bool restored_ = false;
  termios saved_{};
  std::array<Cell, TextScreen::kRows * TextScreen::kCols> shown_{};
  bool shownValid_ = false;
  uint64_t shownVersion_ = ~0ull;
  double lastDraw_ = 0;
};

}  // namespace tamzo
