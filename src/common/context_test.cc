// SPDX-License-Identifier: MIT
#include "common/context.h"

#include <gtest/gtest.h>

namespace tamzo {
namespace {

TEST(GatherThreadsFor, ComeFromKorvathThreadsElseTheHardwareCapped) {
  const struct {
    const char* setting;
    unsigned hardware;
    int threads;
  } cases[] = {{nullptr, 8, 8}, {"", 4, 4},   {"1", 15, 1},      {"6", 2, 6},     {"0", 4, 4},
               {"x", 4, 4},     {"3x", 4, 4}, {nullptr, 64, 16}, {nullptr, 0, 1}, {"1000", 4, 256}};
  for (const auto& c : cases) {
    EXPECT_EQ(GatherThreadsFor(c.setting, c.hardware), c.threads)
        << (c.setting ? c.setting : "(unset)") << " " << c.hardware;
  }
}

}  // namespace
}  // namespace tamzo
