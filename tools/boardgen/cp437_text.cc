// SPDX-License-Identifier: MIT
#include "boardgen/cp437_text.h"

#include <cstdio>
#include <unordered_map>

#include "boardgen/board_error.h"
#include "platform/cp437.h"

namespace tamzo::boardgen {

namespace {

const std::unordered_map<char32_t, char>& GlyphBytes() {
  static const auto* const table = [] {
    auto* bytes = new std::unordered_map<char32_t, char>;
    for (int b = 1; b < 256; ++b) {
      if (b >= 0x20 && b < 0x7F) continue;  // printable ASCII stands for itself
      bytes->emplace(Cp437ToCodePoint(static_cast<unsigned char>(b)), static_cast<char>(b));
    }
    return bytes;
  }();
  return *table;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes one UTF-8 sequence starting at text[i]; advances i past it.
char32_t DecodeUtf8(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
    throw BoardError("text is not valid UTF-8");
  }
  char32_t cp = lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
    if ((next & 0xC0) != 0x80) throw BoardError("text is not valid UTF-8");
    cp = (cp << 6) | (next & 0x3F);
  }
  i += static_cast<std::size_t>(length);
  return cp;
}

char GlyphByte(char32_t cp) {
  const auto it = GlyphBytes().find(cp);
  if (it == GlyphBytes().end()) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
    throw BoardError(std::string("character ") + name + " has no CP437 form");
  }
  return it->second;
}

}  // namespace

std::string ToCp437(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && HexDigit(text[i + 2]) >= 0 &&
        HexDigit(text[i + 3]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
      i += 4;
    } else if (static_cast<unsigned char>(c) < 0x80) {
      out += c;
      ++i;
    } else {
      out += GlyphByte(DecodeUtf8(text, i));
    }
  }
  return out;
}

}  // namespace tamzo::boardgen
