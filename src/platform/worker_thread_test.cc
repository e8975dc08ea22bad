// SPDX-License-Identifier: MIT
#include "platform/worker_thread.h"

#include <gtest/gtest.h>

#include <time.h>

#include <thread>

namespace tamzo {
namespace {

uint64_t ThreadCpuNs() {
  timespec cpu{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
  return static_cast<uint64_t>(cpu.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(cpu.tv_nsec);
}

// The reader keeps its descriptor: each reading must be the thread's times now, not
// those of the first reading, and a reader made in another thread reads that thread's.
TEST(ThreadTimesReader, ReadsTheTimesOfItsThreadAnewThroughOneDescriptor) {
  ThreadTimesReader reader;
  const ThreadTimes first = reader.Read();
  volatile uint64_t spin = 0;
  for (const uint64_t until = ThreadCpuNs() + 20'000'000; ThreadCpuNs() < until;) spin = spin + 1;
  const ThreadTimes later = reader.Read();
  EXPECT_EQ(later.readyKnown, first.readyKnown);
  EXPECT_GE(later.runningNs, first.runningNs + 15'000'000);
  EXPECT_GE(later.readyNs, first.readyNs);
  uint64_t otherNs = 0;
  std::thread([&] { otherNs = ThreadTimesReader().Read().runningNs; }).join();
  EXPECT_LT(otherNs, later.runningNs);
}

}  // namespace
}  // namespace tamzo
