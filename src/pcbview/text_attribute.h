// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace tamzo::pcbview {

/// A PC text attribute: blink bit, background (3 bits), foreground (4 bits).
using TextAttribute = std::uint8_t;

/// Light grey on black, the colour a caller's screen starts in.
inline constexpr TextAttribute kDefaultAttribute = 0x07;

/// The foreground colour 0-15 (8-15 are the bright forms).
constexpr int Foreground(TextAttribute a) {
  return a & 0x0F;
}

/// The background colour 0-7.
constexpr int Background(TextAttribute a) {
  return (a >> 4) & 0x07;
}

/// Whether the foreground blinks.
constexpr bool Blinks(TextAttribute a) {
  return (a & 0x80) != 0;
}

}  // namespace tamzo::pcbview
