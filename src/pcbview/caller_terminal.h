// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "pcbview/virtual_screen.h"

namespace tamzo::pcbview {

/// The caller's ANSI terminal: the bytes the board sends, escape sequences included,
/// interpreted onto the screen the way the board's own screen does.
class CallerTerminal {
 public:
  explicit CallerTerminal(VirtualScreen& screen) : screen_(screen) {}

  /// One code page 437 byte as the board sends it.
  void Receive(unsigned char byte);
  /// The text of a value: ASCII is sent as its bytes, anything else is shown.
  void Receive(std::u32string_view text);
  /// Ends an escape sequence that the board's own output cuts off (a line end, a colour
  /// or action code) as an unknown one: its text after ESC[ is shown.
  void Flush();

 private:
  enum class State { kText, kEscape, kSequence };

  void Show(unsigned char byte);
  bool Perform(unsigned char final);
  void SelectGraphics();

  VirtualScreen& screen_;
  State state_ = State::kText;
  std::string parameters_;  // the digits and ';' after ESC[
};

}  // namespace tamzo::pcbview
