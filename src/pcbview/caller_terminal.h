// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pcbview/virtual_screen.h"

namespace tamzo::pcbview {

/// The caller's ANSI terminal: the bytes the board sends, escape sequences included,
/// interpreted onto the screen as every terminal parses them, and where terminals differ
/// as the screen's family says.
class CallerTerminal {
 public:
  explicit CallerTerminal(VirtualScreen& screen) : screen_(screen) {}

  /// One code page 437 byte as the board sends it.
  void Receive(unsigned char byte);
  /// The text of a value: ASCII is sent as its bytes, anything else is shown.
  void Receive(std::u32string_view text);
  /// Ends an escape sequence that the board's own output cuts off (a line end, a colour
  /// or action code): a lone ESC is shown like any control byte, the text of a sequence
  /// after ESC[ as text.
  void Flush();
  /// Shows what follows in a PC colour, as the board's colour codes and its default colour
  /// set it; reverse is off again.
  void SetColour(TextAttribute attribute);

 private:
  enum class State { kText, kEscape, kCharacterSet, kSequence };

  void Show(unsigned char byte);
  void ShowControl(unsigned char byte);
  void EndSequence(unsigned char final);
  void Perform(unsigned char final, const std::vector<int>& numbers);
  void SelectGraphics(const std::vector<int>& numbers);
  void ShowColours();

  VirtualScreen& screen_;
  State state_ = State::kText;
  std::string sequence_;  // the bytes after ESC[, as many as a sequence needs
  bool overlong_ = false;
  // The colours as SGR sets them, 0-15 (8-15 the bright ones), and the modes over them.
  int foreground_ = kDefaultAttribute & 0x07;
  int background_ = 0;
  bool bold_ = false;
  bool blink_ = false;
  bool reverse_ = false;
};

}  // namespace tamzo::pcbview
