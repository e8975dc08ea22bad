// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace tamzo {

/// The Unicode code point that code page 437 shows for a byte (0 shows as a blank).
char32_t Cp437ToCodePoint(unsigned char byte);

/// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t codePoint);

/// A CP437 byte string as UTF-8, every byte shown as its glyph.
std::string Cp437ToUtf8(std::string_view cp437);

}  // namespace tamzo
