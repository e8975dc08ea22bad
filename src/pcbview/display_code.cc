// SPDX-License-Identifier: MIT
#include "pcbview/display_code.h"

#include "platform/ascii.h"

#include <array>
#include <utility>

#include "pcbview/macro_values.h"

namespace tamzo::pcbview {
namespace {

constexpr std::array<std::string_view, 15> kActionCodes = {
    "AUTOMORE", "BEEP", "CLREOL", "CLS", "DELAY", "MORE", "PAUSE", "POFF",
    "PON",      "POS",  "QOFF",   "QON", "WAIT",  "XOFF", "XON"};

// Wider than the screen: the board prints the value as it is.
constexpr int kMaxWidth = 80;

std::optional<int> UpperHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

bool IsKnownName(std::string_view name) {
  return IsActionCode(name) || MacroValues::IsValueCode(name);
}

// Reads the modifiers after ':' up to the closing '@'; false when one is not allowed.
// A digit after a letter cancels the letter, as in the board's DOS build.
bool ReadModifiers(std::string_view text, DisplayCode& code) {
  std::uint8_t width = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      width = static_cast<std::uint8_t>(width * 10 + (c - '0'));
      code.alignment = Alignment::kLeft;
    } else if (c == 'C') {
      code.alignment = Alignment::kCentre;
    } else if (c == 'R') {
      code.alignment = Alignment::kRight;
    } else if (c == 'T') {
      code.alignment = Alignment::kTruncate;
    } else {
      return false;
    }
  }
  code.width = width;
  return true;
}

}  // namespace

bool IsActionCode(std::string_view name) {
  for (std::string_view action : kActionCodes) {
    if (action == name) return true;
  }
  return false;
}

std::optional<DisplayCode> RecogniseCode(std::string_view text, bool colourCodes) {
  if (text.size() >= 4 && text[1] == 'X') {
    const auto background = UpperHexDigit(text[2]);
    const auto foreground = UpperHexDigit(text[3]);
    if (background && foreground) {
      if (!colourCodes) return std::nullopt;
      DisplayCode code;
      code.length = 4;
      code.colour = static_cast<TextAttribute>(*background << 4 | *foreground);
      return code;
    }
  }
  std::size_t end = 1;
  while (end < text.size() && text[end] >= 'A' && text[end] <= 'Z') ++end;
  DisplayCode code;
  code.name = std::string(text.substr(1, end - 1));
  if (code.name == "ENV" && end < text.size() && text[end] == '=') {
    // The variable's name is any text up to '@' or ':'.
    const std::size_t nameEnd = text.find_first_of("@:", end + 1);
    if (nameEnd == std::string_view::npos || nameEnd == end + 1) return std::nullopt;
    code.name = "ENV=" + UpperAscii(text.substr(end + 1, nameEnd - end - 1));
    end = nameEnd;
  }
  if (end >= text.size() || !IsKnownName(code.name)) return std::nullopt;
  if (text[end] == ':') {
    const std::size_t close = text.find('@', end + 1);
    if (close == std::string_view::npos) return std::nullopt;
    if (!ReadModifiers(text.substr(end + 1, close - end - 1), code)) return std::nullopt;
    end = close;
  }
  if (text[end] != '@') return std::nullopt;
  code.length = end + 1;
  return code;
}

std::u32string FitToWidth(std::u32string value, const DisplayCode& code) {
  if (!code.width || *code.width > kMaxWidth) return value;
  const std::size_t width = *code.width;
  if (value.size() > width) {
    if (code.alignment == Alignment::kTruncate) value.resize(width);
    return value;
  }
  const std::size_t spare = width - value.size();
  switch (code.alignment) {
    case Alignment::kRight:
      return std::u32string(spare, U' ') + value;
    case Alignment::kCentre:
      return std::u32string((spare + 1) / 2, U' ') + value + std::u32string(spare / 2, U' ');
    case Alignment::kLeft:
    case Alignment::kTruncate:
      break;
  }
  return value + std::u32string(spare, U' ');
}

}  // namespace tamzo::pcbview
