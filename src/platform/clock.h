// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace tamzo {

/// A local date and time of day.
struct DateTime {
  int year = 1994;
  int month = 12;
  int day = 21;
  int hour = 10;
  int minute = 5;
};

/// Ticks of 1/18.2 second and the time of day. Waits go through here, so a test
/// clock can make them cost nothing.
class Clock {
 public:
  static constexpr double kTicksPerSecond = 18.2;
  virtual ~Clock() = default;

  /// The tick counter.
  virtual uint32_t Ticks() = 0;
  /// Returns after n changes of the tick counter.
  virtual void WaitTicks(unsigned n) = 0;
  /// Waits for a span given in ticks (tones last fractions of a tick).
  virtual void Sleep(double ticks) = 0;
  /// The local date and time.
  virtual DateTime Now() = 0;
};

/// The clock of the host: a monotonic clock for ticks, local time for dates.
class RealClock : public Clock {
 public:
  RealClock();
  uint32_t Ticks() override;
  void WaitTicks(unsigned n) override;
  void Sleep(double ticks) override;
  DateTime Now() override;

 private:
  double start_;
};

}  // namespace tamzo
