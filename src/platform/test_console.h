// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"

namespace tamzo {

/// A clock for tests: waits advance it at once and are recorded.
class TestClock : public Clock {
 public:
  uint32_t Ticks() override { return static_cast<uint32_t>(ticks_); }
  void WaitTicks(unsigned n) override;
  void Sleep(double ticks) override;
  DateTime Now() override { return now_; }

  /// Sets the time of day that Now() answers.
  void SetNow(DateTime now) { now_ = now; }
  /// Ticks waited so far.
  double Waited() const { return waited_; }

 private:
  double ticks_ = 0;
  double waited_ = 0;
  DateTime now_{};
};

/// A tone the program sounded.
struct ToneEvent {
  int hz;
  double ticks;
  bool operator==(const ToneEvent&) const = default;
};

/// A console for tests: records the screen each time the program is about to wait,
/// the tones, and hands out scripted keys and mouse states by clock time.
class TestConsole : public Console {
 public:
  explicit TestConsole(Clock& clock) : clock_(clock) {}

  void Flush() override;
  int PollKey() override;
  MouseState PollMouse() override;
  void Tone(int hz, double ticks) override { tones_.push_back({hz, ticks}); }
  bool Interactive() override { return interactive_; }
  bool FrameDue() override { return false; }
  void ShowForReading() override;
  void Finish() override;
  void ReportFailure(const std::string& line) override { failureLines_.push_back(line); }
  void ReportWarning(const std::string& line) override { warningLines_.push_back(line); }

  /// Plays a console without a terminal: reading waits are skipped, and the screens
  /// that would have been read are kept as snapshots all the same.
  void SetInteractive(bool interactive) { interactive_ = interactive; }
  /// How many screens were shown for reading without a wait.
  int ShownForReading() const { return shownForReading_; }
  /// The lines meant for standard error.
  const std::vector<std::string>& FailureLines() const { return failureLines_; }
  /// The warnings' lines meant for standard error.
  const std::vector<std::string>& WarningLines() const { return warningLines_; }

  /// Makes a key available from the given tick on.
  void PressKeyAt(uint32_t tick, int key) { keys_.push_back({tick, key}); }
  /// Sets the mouse state from the given tick on.
  void SetMouseAt(uint32_t tick, MouseState state) { mice_.push_back({tick, state}); }

  /// The screens shown before waits (a screen is kept once until it changes).
  const std::vector<std::string>& Snapshots() const { return snapshots_; }
  /// The tones in order.
  const std::vector<ToneEvent>& Tones() const { return tones_; }

 private:
  struct Key {
    uint32_t tick;
    int key;
  };
  struct Mouse {
    uint32_t tick;
    MouseState state;
  };
  Clock& clock_;
  std::vector<Key> keys_;
  std::vector<Mouse> mice_;
  std::vector<std::string> snapshots_;
  std::vector<ToneEvent> tones_;
  std::vector<std::string> failureLines_;
  std::vector<std::string> warningLines_;
  bool interactive_ = true;
  int shownForReading_ = 0;
  uint64_t snapVersion_ = ~0ull;
};

}  // namespace tamzo
