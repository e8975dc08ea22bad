// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

namespace tamzo::boardgen {

/// Four bytes of a Microsoft Binary Format single, in file order.
using MbfBytes = std::array<std::uint8_t, 4>;

/// Encodes a number as an MBF single, rounding to 24 significant bits; throws when too large.
MbfBytes EncodeMbf(double value);

/// Decodes an MBF single (an exponent byte of 0 is zero).
double DecodeMbf(const MbfBytes& bytes);

}  // namespace tamzo::boardgen
