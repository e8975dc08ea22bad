// SPDX-License-Identifier: MIT
#include "pcbview/caller_terminal.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/cp437.h"

namespace tamzo::pcbview {
namespace {

constexpr unsigned char kEscape = 0x1B;
// Larger numbers mean the same as this on an 80 x 25 screen.
constexpr int kLargestParameter = 9999;

// The numbers of a parameter string; an empty one reads as 0.
std::vector<int> Numbers(const std::string& parameters) {
  std::vector<int> numbers(1, 0);
  for (const char c : parameters) {
    if (c == ';') {
      numbers.push_back(0);
    } else {
      numbers.back() = std::min(numbers.back() * 10 + (c - '0'), kLargestParameter);
    }
  }
  return numbers;
}

// A count of a cursor move: missing or 0 is 1.
int CountOf(const std::vector<int>& numbers, std::size_t i) {
  return i < numbers.size() && numbers[i] > 0 ? numbers[i] : 1;
}

// ANSI numbers its colours red-green-blue, DOS blue-green-red; the table is its own inverse.
TextAttribute PcColour(int ansi) {
  static constexpr std::array<TextAttribute, 8> kPcOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
  return kPcOfAnsi[static_cast<std::size_t>(ansi)];
}

}  // namespace

void CallerTerminal::Receive(unsigned char byte) {
  switch (state_) {
    case State::kEscape:
      state_ = State::kText;
      if (byte == '[') {
        state_ = State::kSequence;
        parameters_.clear();
        return;
      }
      screen_.Put(Cp437ToCodePoint(kEscape));
      break;
    case State::kSequence:
      if ((byte >= '0' && byte <= '9') || byte == ';') {
        parameters_ += static_cast<char>(byte);
        return;
      }
      state_ = State::kText;
      if (Perform(byte)) return;
      for (const char c : parameters_) screen_.Put(static_cast<char32_t>(c));
      break;  // the final byte it does not know is shown as well
    case State::kText:
      break;
  }
  Show(byte);
}

void CallerTerminal::Receive(std::u32string_view text) {
  for (const char32_t c : text) {
    if (c < 0x80) {
      Receive(static_cast<unsigned char>(c));
    } else {
      Flush();
      screen_.Put(c);
    }
  }
}

void CallerTerminal::Flush() {
  if (state_ == State::kEscape) screen_.Put(Cp437ToCodePoint(kEscape));
  if (state_ == State::kSequence) {
    for (const char c : parameters_) screen_.Put(static_cast<char32_t>(c));
  }
  state_ = State::kText;
}

void CallerTerminal::Show(unsigned char byte) {
  switch (byte) {
    case kEscape:
      state_ = State::kEscape;
      break;
    case '\t':
      screen_.Tab();
      break;
    case '\b':
      screen_.Backspace();
      break;
    case '\f':
      screen_.ClearScreen();
      break;
    case '\a':
      screen_.Beep();
      break;
    case '\n':
      screen_.LineFeed();
      break;
    case '\r':
      screen_.CarriageReturn();
      break;
    default:
      screen_.Put(Cp437ToCodePoint(byte));
  }
}

// The sequences of a DOS ANSI driver; false for a final byte that is none of them.
bool CallerTerminal::Perform(unsigned char final) {
  const std::vector<int> numbers = Numbers(parameters_);
  switch (final) {
    case 'm':
      SelectGraphics();
      return true;
    case 'A':
      screen_.MoveRows(-CountOf(numbers, 0));
      return true;
    case 'B':
      screen_.MoveRows(CountOf(numbers, 0));
      return true;
    case 'C':
      screen_.MoveColumns(CountOf(numbers, 0));
      return true;
    case 'D':
      screen_.MoveColumns(-CountOf(numbers, 0));
      return true;
    case 'H':
    case 'f':
      screen_.MoveTo(CountOf(numbers, 0), CountOf(numbers, 1));
      return true;
    case 'J':
      if (numbers[0] == 2) screen_.ClearScreen();
      return true;
    case 'K':
      screen_.ClearToEndOfLine();
      return true;
    case 's':
      screen_.SaveCursor();
      return true;
    case 'u':
      screen_.RestoreCursor();
      return true;
    default:
      return false;
  }
}

// Reset is the terminal's own light grey on black, not the board's default colour;
// reverse swaps the foreground and background colours.
void CallerTerminal::SelectGraphics() {
  int attribute = screen_.Attribute();
  for (const int n : Numbers(parameters_)) {
    if (n == 0) {
      attribute = kDefaultAttribute;
    } else if (n == 1) {
      attribute |= 0x08;
    } else if (n == 5) {
      attribute |= 0x80;
    } else if (n == 7) {
      attribute = (attribute & 0x88) | (attribute & 0x07) << 4 | (attribute & 0x70) >> 4;
    } else if (n >= 30 && n <= 37) {
      attribute = (attribute & 0xF8) | PcColour(n - 30);
    } else if (n >= 40 && n <= 47) {
      attribute = (attribute & 0x8F) | PcColour(n - 40) << 4;
    }
  }
  screen_.SetAttribute(static_cast<TextAttribute>(attribute));
}

}  // namespace tamzo::pcbview
