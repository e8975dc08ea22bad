// SPDX-License-Identifier: MIT
#include "common/context.h"

#include <gtest/gtest.h>

namespace tamzo {
namespace {

// Checks GatherThreadsSetting against a table where 0 means not set: null, empty, zero, negative
// and partly numeric text such as 3x give 0, while 1000 is held to 256.
TEST(GatherThreadsSetting, IsANumberFromOneAtMost256ElseNotSet) {
  const struct {
    const char* setting;
    int threads;
  } cases[] = {{nullptr, 0}, {"", 0},  {"1", 1},  {"6", 6},     {"0", 0},
               {"-3", 0},    {"x", 0}, {"3x", 0}, {"1000", 256}};
  for (const auto& c : cases) {
    EXPECT_EQ(GatherThreadsSetting(c.setting), c.threads) << (c.setting ? c.setting : "(unset)");
  }
}

}  // namespace
}  // namespace tamzo
