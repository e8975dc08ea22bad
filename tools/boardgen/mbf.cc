// SPDX-License-Identifier: MIT
#include "boardgen/mbf.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace tamzo::boardgen {

namespace {

constexpr std::uint32_t kHiddenBit = 1u << 23;
constexpr int kExponentBias = 128;

}  // namespace

MbfBytes EncodeMbf(double value) {
  if (value == 0 || std::isnan(value)) return {0, 0, 0, 0};
  const bool negative = value < 0;
  int exponent = 0;
  // frexp gives a mantissa in [0.5, 1): the hidden bit is bit 23 of the 24-bit significand.
  const double mantissa = std::frexp(std::fabs(value), &exponent);
  auto significand = static_cast<std::uint32_t>(std::lround(std::ldexp(mantissa, 24)));
  if (significand >= 2 * kHiddenBit) {
    significand >>= 1;
    ++exponent;
  }
  const int biased = exponent + kExponentBias;
  if (biased > 255 || std::isinf(value)) {
    throw std::out_of_range("number too large for an MBF single: " + std::to_string(value));
  }
  if (biased < 1) return {0, 0, 0, 0};
  const std::uint32_t fraction = significand - kHiddenBit;
  return {static_cast<std::uint8_t>(fraction & 0xFF),
          static_cast<std::uint8_t>((fraction >> 8) & 0xFF),
          static_cast<std::uint8_t>(((fraction >> 16) & 0x7F) | (negative ? 0x80 : 0)),
          static_cast<std::uint8_t>(biased)};
}

double DecodeMbf(const MbfBytes& bytes) {
  if (bytes[3] == 0) return 0;
  const std::uint32_t fraction = bytes[0] | (bytes[1] << 8) | ((bytes[2] & 0x7Fu) << 16);
  const double magnitude = std::ldexp(static_cast<double>(fraction | kHiddenBit), bytes[3] - 152);
  return (bytes[2] & 0x80) ? -magnitude : magnitude;
}

}  // namespace tamzo::boardgen
