// SPDX-License-Identifier: MIT
#include "platform/ansi_colour.h"

#include <gtest/gtest.h>

namespace tamzo {
namespace {

TEST(AnsiColour, MapsDosColoursToAnsiSequences) {
  const struct {
    std::uint8_t colour;
    const char* sgr;
  } kCases[] = {
      {0x07, "\x1b[0;37;40m"}, {0x0F, "\x1b[0;97;40m"},   {0x1F, "\x1b[0;97;44m"},
      {0x04, "\x1b[0;31;40m"}, {0x61, "\x1b[0;34;43m"},   {0x3E, "\x1b[0;93;46m"},
      {0x52, "\x1b[0;32;45m"}, {0x9B, "\x1b[0;96;44;5m"}, {0x80, "\x1b[0;30;40;5m"},
      {0x78, "\x1b[0;90;47m"},
  };
  for (const auto& c : kCases) EXPECT_EQ(AnsiColour(c.colour), c.sgr) << int{c.colour};
}

}  // namespace
}  // namespace tamzo
