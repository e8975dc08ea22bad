// SPDX-License-Identifier: MIT
#include "menu/display_width.h"

#include <algorithm>
#include <string>

namespace tamzo {
namespace {

constexpr size_t kScreenWidth = 80;
constexpr size_t kTabStop = 8;

bool IsUpperHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}

// Codes whose number is no width: actions print no text of their own, and @WHO@,
// @NODE@ and @ENV=...@ may print nothing at all.
bool TakesNoWidth(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "CLS",  "CLREOL", "MORE",     "PAUSE", "WAIT", "POFF",   "PON", "QOFF", "QON",
      "BEEP", "DELAY",  "AUTOMORE", "XOFF",  "XON",  "HANGUP", "WHO", "NODE", "ENV"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// A code ("@NAME@", "@NAME:mods@", "@ENV=var@") as ReadCode finds it at line[at]: its
// length (0 when the "@" there starts no code), name and number (the width, or @POS's
// column).
struct Code {
  size_t length = 0;
  std::string_view name;
  std::optional<unsigned> number;
};

Code ReadCode(std::string_view line, size_t at) {
  size_t i = at + 1;
  while (i < line.size() && IsUpper(line[i])) ++i;
  Code code;
  code.name = line.substr(at + 1, i - at - 1);
  if (code.name.empty()) return {};
  if (code.name == "ENV" && i < line.size() && line[i] == '=') {
    while (i < line.size() && line[i] != '@' && line[i] != ':') ++i;
  }
  if (i < line.size() && line[i] == ':') {
    unsigned number = 0;
    bool digits = false;
    for (++i; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
      number = (number * 10 + static_cast<unsigned>(line[i] - '0')) % 256;  // one byte
      digits = true;
    }
    while (i < line.size() && (line[i] == 'C' || line[i] == 'R' || line[i] == 'T')) ++i;
    if (digits) code.number = number;
  }
  if (i >= line.size() || line[i] != '@') return {};
  code.length = i - at + 1;
  return code;
}

// A raw ANSI sequence (ESC [ parameters, final letter) moves nothing that is counted.
size_t EscapeLength(std::string_view line, size_t at) {
  if (at + 1 >= line.size() || line[at + 1] != '[') return 1;
  size_t i = at + 2;
  while (i < line.size() && !(line[i] >= '@' && line[i] <= '~')) ++i;
  return std::min(i + 1, line.size()) - at;
}

}  // namespace

std::optional<size_t> LeastDisplayedWidth(std::string_view line) {
  if (!line.empty() && (line[0] == '%' || line[0] == '!' || line[0] == '$')) return std::nullopt;
  if (line.substr(0, 8) == "@HANGUP@") return std::nullopt;
  line = line.substr(0, line.find('\0'));  // the board's text ends at a NUL
  size_t columns = 0;
  for (size_t at = 0; at < line.size();) {
    const char c = line[at];
    if (c == '@' && at + 3 < line.size() && line[at + 1] == 'X' && IsUpperHex(line[at + 2]) &&
        IsUpperHex(line[at + 3])) {
      at += 4;
      continue;
    }
    if (c == '@') {
      if (Code code = ReadCode(line, at); code.length != 0) {
        if (code.name == "POS") {
          // It prints blanks up to column n, never back and never more than a screen.
          const size_t cursor = columns + 1;
          if (code.number && *code.number > cursor && *code.number - cursor <= kScreenWidth) {
            columns = *code.number - 1;
          }
        } else if (code.number && *code.number <= kScreenWidth && !TakesNoWidth(code.name)) {
          columns += *code.number;
        }
        at += code.length;
        continue;
      }
    }
    if (c == '\x1b') {
      at += EscapeLength(line, at);
      continue;
    }
    if (c == '\t') {
      columns = (columns / kTabStop + 1) * kTabStop;
    } else if (static_cast<unsigned char>(c) >= ' ') {
      ++columns;
    }
    ++at;
  }
  return columns;
}

}  // namespace tamzo
