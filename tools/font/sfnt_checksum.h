// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tamzo::font {

/// A TrueType table's checksum: the sum of its big-endian 32-bit words, zero-padded.
inline std::uint32_t SfntChecksum(const std::vector<std::uint8_t>& table) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < table.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t b = 0; b < 4; ++b)
      word = word << 8 | (i + b < table.size() ? table[i + b] : 0);
    sum += word;
  }
  return sum;
}

}  // namespace tamzo::font
