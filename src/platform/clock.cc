// SPDX-License-Identifier: MIT
#include "platform/clock.h"

#include <time.h>

#include <cmath>

#include "platform/program_end.h"

namespace tamzo {
namespace {

double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void SleepSeconds(double seconds) {
  if (seconds <= 0) return;
  timespec span{};
  span.tv_sec = static_cast<time_t>(seconds);
  span.tv_nsec = static_cast<long>((seconds - static_cast<double>(span.tv_sec)) * 1e9);
  nanosleep(&span, nullptr);
}

}  // namespace

RealClock::RealClock() : start_(MonotonicSeconds()) {}

uint32_t RealClock::Ticks() {
  return static_cast<uint32_t>(std::floor((MonotonicSeconds() - start_) * kTicksPerSecond));
}

void RealClock::WaitTicks(unsigned n) {
  for (unsigned i = 0; i < n; ++i) {
    uint32_t tick = Ticks();
    while (Ticks() == tick) {
      ThrowIfInterrupted();
      double next = (tick + 1) / kTicksPerSecond + start_;
      SleepSeconds(next - MonotonicSeconds());
    }
  }
  ThrowIfInterrupted();
}

void RealClock::Sleep(double ticks) {
  double end = MonotonicSeconds() + ticks / kTicksPerSecond;
  for (double left = ticks / kTicksPerSecond; left > 0; left = end - MonotonicSeconds()) {
    ThrowIfInterrupted();
    SleepSeconds(left < 0.05 ? left : 0.05);
  }
  ThrowIfInterrupted();
}

DateTime RealClock::Now() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

}  // namespace tamzo
