// SPDX-License-Identifier: MIT
#include "pcbview/caller_terminal.h"

#include <algorithm>

#include "platform/cp437.h"

namespace tamzo::pcbview {
namespace {

constexpr unsigned char kEscape = 0x1B;
// DEL lies above the range below 0x20, so Show has to test for it separately, or it would be drawn
// as a glyph in every family.
constexpr unsigned char kDelete = 0x7F;
// Larger numbers mean the same as this on an 80 x 25 screen.
constexpr int kLargestParameter = 9999;
// No sequence that a terminal acts on is longer; a longer one is swallowed.
constexpr std::size_t kLongestSequence = 64;

// The bytes of a control sequence (ECMA-48): parameters, then intermediates, then the
// final byte.
bool IsParameter(unsigned char byte) {
  // Besides digits and ';' this takes ':' and the private markers '<' to '?'. They are collected
  // so that the sequence is swallowed to its end; EndSequence then rejects it.
  return byte >= 0x30 && byte <= 0x3F;
}
bool IsIntermediate(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x2F;
}
bool IsFinal(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

// The numbers of a parameter string of digits and ';'; an empty one reads as 0.
std::vector<int> Numbers(const std::string& parameters) {
  // Starting with one 0 keeps the result from being empty, so Perform can read numbers[0]
  // unchecked. "1;31" gives 1 and 31, "5;" gives 5 and 0.
  std::vector<int> numbers(1, 0);
  for (const char c : parameters) {
    if (c == ';') {
      numbers.push_back(0);
    } else {
      // The limit is applied at each digit, so a long run of digits cannot overflow the int. The
      // subtraction needs c to be a digit, which EndSequence has checked.
      numbers.back() = std::min(numbers.back() * 10 + (c - '0'), kLargestParameter);
    }
  }
  return numbers;
}

// A count of a cursor move: missing or 0 is 1.
int CountOf(const std::vector<int>& numbers, std::size_t i) {
  // ESC[;5H gives the numbers 0 and 5, which means row 1, column 5.
  return i < numbers.size() && numbers[i] > 0 ? numbers[i] : 1;
}

Erase EraseOf(int parameter) {
  // Whatever is not 1 or 2 becomes kToEnd, so callers must sort out larger numbers first.
  return parameter == 1 ? Erase::kToCursor : parameter == 2 ? Erase::kAll : Erase::kToEnd;
}

}  // namespace

void CallerTerminal::Receive(unsigned char byte) {
  switch (state_) {
    case State::kText:
      return Show(byte);
    case State::kEscape:
      // The state is set back before the byte is looked at, because Show may change it again: in
      // ESC ESC [ the first ESC is shown as a control byte and the second starts a sequence.
      state_ = State::kText;
      // '[' is itself in 0x40-0x5F, so it is tested before that range. The other bytes of the
      // range, as in ESC M, are dropped together with the ESC.
      if (byte == '[') {
        state_ = State::kSequence;
        sequence_.clear();
        overlong_ = false;
      } else if (byte == '(' || byte == ')') {
        state_ = State::kCharacterSet;
      } else if (byte < 0x40 || byte > 0x5F) {
        ShowControl(kEscape);
        Show(byte);
      }
      return;
    case State::kCharacterSet:
      // The byte that names the character set, such as the B of ESC(B, is dropped whatever it is.
      state_ = State::kText;
      return;
    case State::kSequence:
      if (IsParameter(byte) || IsIntermediate(byte)) {
        if (sequence_.size() < kLongestSequence) {
          sequence_ += static_cast<char>(byte);
        } else {
          // Further bytes are dropped but still belong to the sequence until its final byte, so
          // they do not spill onto the screen as text.
          overlong_ = true;
        }
      } else if (IsFinal(byte)) {
        EndSequence(byte);
      } else {
        // A byte that cannot be in a sequence cuts it off: ESC[1;3 and a CR show "1;3", then the
        // CR acts. Flush comes first because it sets the state to kText, which would undo the
        // kEscape that Show sets for an ESC.
        Flush();
        Show(byte);
      }
      return;
  }
}

void CallerTerminal::Receive(std::u32string_view text) {
  for (const char32_t c : text) {
    if (c < 0x80) {
      Receive(static_cast<unsigned char>(c));
    } else {
      // The character is already Unicode and goes to the screen without the code page. It cannot
      // continue a sequence, so an open one ends here.
      Flush();
      screen_.Put(c);
    }
  }
}

void CallerTerminal::Flush() {
  if (state_ == State::kEscape) ShowControl(kEscape);
  if (state_ == State::kSequence) {
    // These bytes are all 0x20-0x3F, where code page 437 and Unicode agree. ESC[ itself is not
    // shown.
    for (const char c : sequence_) screen_.Put(static_cast<char32_t>(c));
  }
  state_ = State::kText;
}

void CallerTerminal::SetColour(TextAttribute attribute) {
  // The attribute is split into the parts that SGR changes one by one, so later codes build on it:
  // after 0x1F, ESC[31m changes the foreground but keeps bold and the blue background, giving
  // 0x1C.
  foreground_ = attribute & 0x07;
  bold_ = (attribute & 0x08) != 0;
  background_ = Background(attribute);
  blink_ = Blinks(attribute);
  reverse_ = false;
  ShowColours();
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
    case '\a':
      screen_.Beep();
      break;
    case '\n':
      screen_.LineFeed();
      break;
    case '\r':
      screen_.CarriageReturn();
      break;
    case '\f':
    case '\v':
      if (!screen_.Rules().formFeedClears) {
        screen_.LineFeed();
      } else if (byte == '\f') {
        screen_.ClearScreen();
        // Clearing alone need not move the cursor: after ESC[2J a VT terminal goes on in the old
        // column.
        screen_.MoveTo(1, 1);
      } else {
        ShowControl(byte);
      }
      break;
    default:
      if (byte < 0x20 || byte == kDelete) {
        ShowControl(byte);
      } else {
        screen_.Put(Cp437ToCodePoint(byte));
      }
  }
}

void CallerTerminal::ShowControl(unsigned char byte) {
  // Where glyphs are not shown the byte leaves no trace, and the cursor stays where it is.
  if (screen_.Rules().showsControlGlyphs) screen_.Put(Cp437ToCodePoint(byte));
}

// Only parameters of digits and ';' are any that terminals act on; any other sequence,
// private markers and intermediates included, is swallowed whole.
void CallerTerminal::EndSequence(unsigned char final) {
  state_ = State::kText;
  // This also guarantees Numbers a string of digits and ';'. ESC[?25l stops here because of its
  // '?'.
  if (overlong_ || sequence_.find_first_not_of("0123456789;") != std::string::npos) return;
  Perform(final, Numbers(sequence_));
}

void CallerTerminal::Perform(unsigned char final, const std::vector<int>& numbers) {
  switch (final) {
    case 'm':
      return SelectGraphics(numbers);
    case 'A':
      return screen_.MoveRows(-CountOf(numbers, 0));
    case 'B':
      return screen_.MoveRows(CountOf(numbers, 0));
    case 'C':
      return screen_.MoveColumns(CountOf(numbers, 0));
    case 'D':
      return screen_.MoveColumns(-CountOf(numbers, 0));
    case 'H':
    case 'f':
      return screen_.MoveTo(CountOf(numbers, 0), CountOf(numbers, 1));
    case 'J':
      // The full clear is the screen's own operation, which also starts a new page and decides by
      // family whether the cursor goes home.
      if (numbers[0] == 2) return screen_.ClearScreen();
      // Without the limit EraseOf would take ESC[3J for an erase to the end.
      if (numbers[0] <= 1) screen_.EraseScreen(EraseOf(numbers[0]));
      return;
    case 'K':
      if (numbers[0] <= 2) screen_.EraseLine(EraseOf(numbers[0]));
      return;
    case 's':
      return screen_.SaveCursor();
    case 'u':
      return screen_.RestoreCursor();
    default:
      return;
  }
}

// Reset is the terminal's own light grey on black, not the board's default colour.
void CallerTerminal::SelectGraphics(const std::vector<int>& numbers) {
  const bool bright = screen_.Rules().brightColours;
  // The numbers take effect from left to right, and unknown ones are skipped without losing the
  // rest. ESC[m arrives as a single 0 and resets.
  for (const int n : numbers) {
    if (n == 0) {
      foreground_ = kDefaultAttribute & 0x07;
      background_ = 0;
      bold_ = blink_ = reverse_ = false;
    } else if (n == 1 || n == 22) {
      bold_ = n == 1;
    } else if (n == 5 || n == 25) {
      blink_ = n == 5;
    } else if (n == 7 || n == 27) {
      reverse_ = n == 7;
    } else if (n >= 30 && n <= 37) {
      // ANSI counts red as 1 and blue as 4, the PC attribute the other way round.
      foreground_ = OtherColourOrder(n - 30);
    } else if (n == 39) {
      foreground_ = kDefaultAttribute & 0x07;
    } else if (n >= 40 && n <= 47) {
      background_ = OtherColourOrder(n - 40);
    } else if (n == 49) {
      background_ = 0;
    } else if (bright && n >= 90 && n <= 97) {
      // The 8 goes into the colour and not into bold_, so 22 cannot take it away: 0;92;22 leaves
      // 0x0A.
      foreground_ = OtherColourOrder(n - 90) | 8;
    } else if (bright && n >= 100 && n <= 107) {
      background_ = OtherColourOrder(n - 100) | 8;
    }
  }
  ShowColours();
}

// Under reverse the colours swap places; bold brightens what shows in front.
void CallerTerminal::ShowColours() {
  // ESC[7m and then ESC[31m set foreground 4 over background 0; swapped, that is front 0 and back
  // 4, attribute 0x40.
  const int front = (reverse_ ? background_ : foreground_) | (bold_ ? 8 : 0);
  const int back = reverse_ ? foreground_ : background_;
  int attribute = front | (back & 0x07) << 4 | (blink_ ? 0x80 : 0);
  // Bit 7 of the attribute is taken by blink, so a bright background needs a flag outside the low
  // byte.
  if (back & 8) attribute |= kBrightBackground;
  screen_.SetAttribute(static_cast<TextAttribute>(attribute));
}

}  // namespace tamzo::pcbview
