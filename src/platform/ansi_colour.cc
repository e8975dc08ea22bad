// SPDX-License-Identifier: MIT
#include "platform/ansi_colour.h"

#include <array>

namespace tamzo {

std::string AnsiColour(std::uint8_t attribute) {
  // DOS numbers its colours blue-green-red, ANSI red-green-blue.
  static constexpr std::array<int, 8> kAnsiOfDos = {0, 4, 2, 6, 1, 5, 3, 7};
  const int fore = attribute & 0x0F;
  const int back = (attribute >> 4) & 0x07;
  std::string sgr = "\x1b[0;" + std::to_string((fore & 8 ? 90 : 30) + kAnsiOfDos[fore & 7]);
  sgr += ";" + std::to_string(40 + kAnsiOfDos[back]);
  if (attribute & 0x80) sgr += ";5";
  return sgr + "m";
}

}  // namespace tamzo
