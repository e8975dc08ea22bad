// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace tamzo::pcbview {

/// A PC text attribute (blink bit, background 0-7, foreground 0-15), and above it the one
/// bit that a PC attribute lacks: a bright background, which VT-style terminals show.
using TextAttribute = std::uint16_t;

/// The bright form of the background, set only by SGR 100-107.
inline constexpr TextAttribute kBrightBackground = 0x100;

/// Light grey on black, the colour a caller's screen starts in.
inline constexpr TextAttribute kDefaultAttribute = 0x07;

/// The foreground colour 0-15 (8-15 are the bright forms).
constexpr int Foreground(TextAttribute a) {
  return a & 0x0F;
}

/// The background colour 0-15 (8-15 only with kBrightBackground).
constexpr int Background(TextAttribute a) {
  return ((a >> 4) & 0x07) | ((a & kBrightBackground) != 0 ? 8 : 0);
}

/// Whether the foreground blinks.
constexpr bool Blinks(TextAttribute a) {
  return (a & 0x80) != 0;
}

/// ANSI numbers its eight colours red-green-blue, the PC blue-green-red: a colour's number
/// in the other order, either way.
constexpr int OtherColourOrder(int colour) {
  constexpr int kOther[] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kOther[colour & 7];
}

}  // namespace tamzo::pcbview
