// SPDX-License-Identifier: MIT
#include "common/context.h"

#include <gtest/gtest.h>

namespace tamzo {
namespace {

// KORVATH_THREADS fixes the pool; without it the pool starts at the cores and may grow
// to 64 on a slow share.
TEST(GatherThreadsFor, ComeFromKorvathThreadsElseTheHardwareCapped) {
  const struct {
    const char* setting;
    unsigned hardware;
    int threads, most;
  } cases[] = {{nullptr, 8, 8, 64}, {"", 4, 4, 64},     {"1", 15, 1, 1},       {"6", 2, 6, 6},
               {"0", 4, 4, 64},     {"x", 4, 4, 64},    {"3x", 4, 4, 64},      {nullptr, 64, 16, 64},
               {nullptr, 0, 1, 64}, {"1000", 4, 256, 256}};
  for (const auto& c : cases) {
    const int threads = GatherThreadsFor(c.setting, c.hardware);
    EXPECT_EQ(threads, c.threads) << (c.setting ? c.setting : "(unset)") << " " << c.hardware;
    EXPECT_EQ(GatherThreadsMost(c.setting, threads), c.most)
        << (c.setting ? c.setting : "(unset)") << " " << c.hardware;
  }
}

}  // namespace
}  // namespace tamzo
