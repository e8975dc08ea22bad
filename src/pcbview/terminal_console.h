// SPDX-License-Identifier: MIT
#pragma once

#include "pcbview/console.h"

namespace tamzo::pcbview {

/// Writes to standard output and reads keys from the controlling terminal.
class TerminalConsole : public Console {
 public:
  /// Opens the controlling terminal for keys when standard output is a terminal.
  TerminalConsole();
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  /// Whether output goes to a terminal that keys can be read from.
  bool Interactive() const { return tty_ >= 0; }
  /// Writes text to standard output.
  void Write(std::string_view text) override;
  /// Reads one key without echo; pending input such as the rest of an arrow key is dropped.
  std::optional<char> ReadKey(std::optional<std::chrono::seconds> timeout) override;
  /// Flushes standard output and sleeps.
  void Pause(std::chrono::milliseconds duration) override;

 private:
  int tty_ = -1;
};

}  // namespace tamzo::pcbview
