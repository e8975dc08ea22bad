// SPDX-License-Identifier: MIT
#include "boardgen/mbf.h"

#include <gtest/gtest.h>

namespace tamzo::boardgen {
namespace {

TEST(Mbf, EncodesKnownValues) {
  const struct {
    double value;
    MbfBytes bytes;
  } kCases[] = {
      {4, {0x00, 0x00, 0x00, 0x83}},   {64, {0x00, 0x00, 0x00, 0x87}},
      {10, {0x00, 0x00, 0x20, 0x84}},  {-1, {0x00, 0x00, 0x80, 0x81}},
      {0, {0x00, 0x00, 0x00, 0x00}},   {1, {0x00, 0x00, 0x00, 0x81}},
      {0.5, {0x00, 0x00, 0x00, 0x80}}, {23817, {0x00, 0x12, 0x3A, 0x8F}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(EncodeMbf(c.value), c.bytes) << c.value;
    EXPECT_EQ(DecodeMbf(c.bytes), c.value) << c.value;
  }
}

TEST(Mbf, RoundTripsWholeCountsUpToTwentyFourBits) {
  for (double value : {2.0, 3.0, 7.0, 999.0, 1000.0, 1532.0, 32767.0, 65535.0, 99999.0, 1048577.0,
                       16777215.0, -4210.0}) {
    EXPECT_EQ(DecodeMbf(EncodeMbf(value)), value) << value;
  }
}

TEST(Mbf, RoundsBeyondTwentyFourBitsAndRejectsOverflow) {
  // Rounding up the 24-bit significand of 2^24 - 0.25 carries into the exponent: 2^24.
  EXPECT_EQ(EncodeMbf(16777215.75), (MbfBytes{0x00, 0x00, 0x00, 0x99}));
  EXPECT_EQ(DecodeMbf(EncodeMbf(33554435.0)), 33554436.0);
  EXPECT_THROW(EncodeMbf(1e40), std::out_of_range);
}

}  // namespace
}  // namespace tamzo::boardgen
