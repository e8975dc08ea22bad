// SPDX-License-Identifier: MIT
#include "collect/gather_pool.h"

#include <gtest/gtest.h>

namespace tamzo {
namespace {

TEST(PoolWorkers, FixedBySettingElseGrowingForAWaitingScanAndForRoundTrips) {
  constexpr uint64_t kUs = 1000;  // ns
  const struct {
    const char* what;
    PoolFacts facts;
    int workers;
  } cases[] = {
      {"set", {.setting = 6, .hardware = 2}, 6},
      {"set to one: none", {.setting = 1, .hardware = 8}, 0},
      {"set, round trips change nothing",
       {.setting = 6, .hardware = 8, .measured = 100, .roundTripNs = 100 * 5000 * kUs},
       6},
      {"set, few descriptors", {.setting = 8, .descriptors = 3}, 3},
      {"set, one descriptor: none", {.setting = 8, .descriptors = 1}, 0},
      {"one core: none", {.hardware = 1}, 0},
      {"cores not known: none", {.hardware = 0}, 0},
      {"two cores start with both", {.hardware = 2}, 2},
      {"more cores start with four", {.hardware = 15}, 4},
      {"scan waits on four: doubled", {.hardware = 15, .scanWaitingOn = 4}, 8},
      {"up to half the cores", {.hardware = 15, .scanWaitingOn = 8}, 8},
      {"half of at most 16", {.hardware = 64, .scanWaitingOn = 8}, 8},
      {"few cores keep their four", {.hardware = 6, .scanWaitingOn = 4}, 4},
      {"round trips not yet measured enough",
       {.hardware = 8, .measured = 15, .roundTripNs = 15 * 1000 * kUs},
       4},
      {"round trips of 200 us a conference",
       {.hardware = 8, .measured = 16, .roundTripNs = 16 * 200 * kUs},
       20},
      {"round trips of 5 ms: at most 64",
       {.hardware = 8, .measured = 100, .roundTripNs = 100 * 5000 * kUs},
       64},
      {"round trips, few descriptors",
       {.hardware = 8, .descriptors = 30, .measured = 100, .roundTripNs = 100 * 5000 * kUs},
       30},
      {"slow at every call but no round trips (a tracer)",
       {.hardware = 8, .measured = 1000, .roundTripNs = 0},
       4},
      {"descriptors for fewer than the cores", {.hardware = 15, .descriptors = 3}, 3},
      {"set, address space for three", {.setting = 16, .memory = 3}, 3},
      {"address space for one: none", {.hardware = 15, .memory = 1}, 0},
      {"round trips, address space for twelve",
       {.hardware = 8, .memory = 12, .measured = 100, .roundTripNs = 100 * 5000 * kUs},
       12},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PoolWorkers(c.facts), c.workers) << c.what;
  }
}

}  // namespace
}  // namespace tamzo
