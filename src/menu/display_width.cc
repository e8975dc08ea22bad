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

// Codes whose number is no width: actions print no text of their own, and @WHO@
// prints a screen of its own.
bool TakesNoWidth(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "CLS", "CLREOL", "MORE",  "PAUSE",    "WAIT", "POFF", "PON",    "QOFF",
      "QON", "BEEP",   "DELAY", "AUTOMORE", "XOFF", "XON",  "HANGUP", "WHO"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// The widest value the board puts in place of a value code: a user record's field at
// its width, a date as MM-DD-YY and a time as HH:MM, a number at the widest of its
// field with the country's separators (65,535 for 16 bits, 4,294,967,295 for 32), or
// the board's "Unlimited". Codes not here have no bound that is known.
std::optional<size_t> WidestValue(std::string_view name) {
  static constexpr std::pair<std::string_view, size_t> kWidest[] = {
      {"USER", 25},      {"FIRST", 25},      {"FIRSTU", 25},     {"REAL", 25},
      {"ALIAS", 25},     {"CITY", 24},       {"DATAPHONE", 13},  {"HOMEPHONE", 13},
      {"SYSDATE", 8},    {"LOGDATE", 8},     {"LASTDATEON", 8},  {"EXPDATE", 8},
      {"PWXDATE", 9},    {"SYSTIME", 5},     {"LOGTIME", 5},     {"LASTTIMEON", 5},
      {"EVENT", 5},      {"SYSOPIN", 5},     {"SYSOPOUT", 5},    {"OFFHOURS", 11},
      {"TIMELEFT", 5},   {"TIMEUSED", 5},    {"TIMELIMIT", 5},   {"TOTALTIME", 5},
      {"MINLEFT", 5},    {"NODE", 5},        {"SECURITY", 3},    {"CONFNAME", 14},
      {"CONFNUM", 6},    {"NUMCONF", 6},     {"NUMBLT", 6},      {"NUMDIR", 6},
      {"DIRNUM", 6},     {"NUMTIMESON", 6},  {"EXPDAYS", 9},     {"PWXDAYS", 9},
      {"NOCHAR", 1},     {"YESCHAR", 1},     {"PROLTR", 1},      {"BPS", 10},
      {"CARRIER", 10},   {"BICPS", 10},      {"RCPS", 10},       {"SCPS", 10},
      {"DLFILES", 9},    {"UPFILES", 9},     {"FFILES", 9},      {"FNUM", 9},
      {"RFILES", 9},     {"SFILES", 9},      {"MAXFILES", 9},    {"RATIOFILES", 9},
      {"FILECREDIT", 9}, {"NUMCALLS", 13},   {"BYTECREDIT", 13}, {"BYTELIMIT", 13},
      {"BYTESLEFT", 13}, {"BYTERATIO", 13},  {"FILERATIO", 13},  {"DAYBYTES", 13},
      {"DLBYTES", 13},   {"UPBYTES", 13},    {"FBYTES", 13},     {"RBYTES", 13},
      {"SBYTES", 13},    {"FREESPACE", 13},  {"KBLEFT", 13},     {"KBLIMIT", 13},
      {"MAXBYTES", 13},  {"RATIOBYTES", 13}, {"CURMSGNUM", 13},  {"HIGHMSGNUM", 13},
      {"LOWMSGNUM", 13}, {"LMR", 13},        {"MSGLEFT", 13},    {"MSGREAD", 13},
  };
  for (const auto& [code, widest] : kWidest) {
    if (code == name) return widest;
  }
  return std::nullopt;
}

// Value codes that the board knows but whose value has no known bound.
bool IsUnboundedValue(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "ENV",      "BOARDNAME",      "INCONF",          "DIRNAME", "INAME",
      "OPTEXT",   "PRODESC",        "CREDLEFT",        "CREDNOW", "CREDSTART",
      "CREDUSED", "LASTCALLERNODE", "LASTCALLERSYSTEM"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// A code ("@NAME@", "@NAME:mods@", "@ENV=var@") as ReadCode finds it at line[at]: its
// length (0 when the "@" there starts no code), name, number (the width, or @POS's
// column) and whether it cuts a longer value to that width (T).
struct Code {
  size_t length = 0;
  std::string_view name;
  std::optional<unsigned> number;
  bool cuts = false;
};

// The modifiers after the colon: digits (one byte, wrapping) and the letters C, R and
// T, the last letter that no digit follows counting, as the board's DOS build reads them.
size_t ReadModifiers(std::string_view line, size_t i, Code& code) {
  unsigned number = 0;
  char letter = 0;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (c >= '0' && c <= '9') {
      number = (number * 10 + static_cast<unsigned>(c - '0')) % 256;
      code.number = number;
      letter = 0;
    } else if (c == 'C' || c == 'R' || c == 'T') {
      letter = c;
    } else {
      break;
    }
  }
  code.cuts = letter == 'T';
  return i;
}

Code ReadCode(std::string_view line, size_t at) {
  size_t i = at + 1;
  while (i < line.size() && IsUpper(line[i])) ++i;
  Code code;
  code.name = line.substr(at + 1, i - at - 1);
  if (code.name.empty()) return {};
  if (code.name == "ENV" && i < line.size() && line[i] == '=') {
    while (i < line.size() && line[i] != '@' && line[i] != ':') ++i;
  }
  if (i < line.size() && line[i] == ':') i = ReadModifiers(line, i + 1, code);
  if (i >= line.size() || line[i] != '@') return {};
  code.length = i - at + 1;
  return code;
}

// The columns a value code takes at the widest: a value longer than the width is
// printed whole unless the code cuts it, and a width over a screen is none.
size_t ValueColumns(const Code& code, std::string_view written, DisplayedWidth& width) {
  const std::optional<size_t> widest = WidestValue(code.name);
  const size_t given = code.number && *code.number <= kScreenWidth ? *code.number : 0;
  if (code.cuts && given > 0) return given;
  if (widest && *widest > given) {
    width.widest.push_back({std::string(written), *widest});
    return *widest;
  }
  return given;
}

// What a code moves the cursor to from columns; nothing for a name the board does not
// know, which it prints as text.
std::optional<size_t> AfterCode(const Code& code, std::string_view written, size_t columns,
                                DisplayedWidth& width) {
  if (code.name == "POS") {
    // It prints blanks up to column n, never back and never more than a screen.
    const size_t cursor = columns + 1;
    if (code.number && *code.number > cursor && *code.number - cursor <= kScreenWidth) {
      return *code.number - 1;
    }
    return columns;
  }
  if (TakesNoWidth(code.name)) return columns;
  if (WidestValue(code.name) || IsUnboundedValue(code.name)) {
    return columns + ValueColumns(code, written, width);
  }
  return std::nullopt;
}

// A raw ANSI sequence (ESC [ parameters, final letter) moves nothing that is counted.
size_t EscapeLength(std::string_view line, size_t at) {
  if (at + 1 >= line.size() || line[at + 1] != '[') return 1;
  size_t i = at + 2;
  while (i < line.size() && !(line[i] >= '@' && line[i] <= '~')) ++i;
  return std::min(i + 1, line.size()) - at;
}

bool IsColourCode(std::string_view line, size_t at) {
  return at + 3 < line.size() && line[at] == '@' && line[at + 1] == 'X' &&
         IsUpperHex(line[at + 2]) && IsUpperHex(line[at + 3]);
}

// Columns after a byte that is text: a tab goes to the next stop, control bytes take none.
size_t AfterText(char c, size_t columns) {
  if (c == '\t') return (columns / kTabStop + 1) * kTabStop;
  return static_cast<unsigned char>(c) >= ' ' ? columns + 1 : columns;
}

}  // namespace

std::optional<DisplayedWidth> WidestDisplayedWidth(std::string_view line) {
  if (!line.empty() && (line[0] == '%' || line[0] == '!' || line[0] == '$')) return std::nullopt;
  if (line.substr(0, 8) == "@HANGUP@") return std::nullopt;
  line = line.substr(0, line.find('\0'));  // the board's text ends at a NUL
  DisplayedWidth width;
  for (size_t at = 0; at < line.size();) {
    if (IsColourCode(line, at)) {
      at += 4;
      continue;
    }
    if (line[at] == '@') {
      // What is no code the board knows is text, the scan going on one byte later.
      const Code code = ReadCode(line, at);
      std::optional<size_t> after;
      if (code.length) after = AfterCode(code, line.substr(at, code.length), width.columns, width);
      if (after) {
        width.columns = *after;
        at += code.length;
        continue;
      }
    }
    if (line[at] == '\x1b') {
      at += EscapeLength(line, at);
      continue;
    }
    width.columns = AfterText(line[at], width.columns);
    ++at;
  }
  return width;
}

}  // namespace tamzo
