// SPDX-License-Identifier: MIT
#include "platform/test_console.h"

#include <cmath>

namespace tamzo {

void TestClock::WaitTicks(unsigned n) {
  ticks_ = std::floor(ticks_) + n;
  waited_ += n;
}

void TestClock::Sleep(double ticks) {
  ticks_ += ticks;
  waited_ += ticks;
}

void TestConsole::Flush() {
  if (screen_.Version() == snapVersion_) return;
  snapVersion_ = screen_.Version();
  snapshots_.push_back(screen_.Text());
}

int TestConsole::PollKey() {
  for (auto it = keys_.begin(); it != keys_.end(); ++it) {
    if (clock_.Ticks() >= it->tick) {
      int key = it->key;
      keys_.erase(it);
      return key;
    }
  }
  return -1;
}

MouseState TestConsole::PollMouse() {
  MouseState state;
  for (const Mouse& mouse : mice_) {
    if (clock_.Ticks() >= mouse.tick) state = mouse.state;
  }
  return state;
}

void TestConsole::ShowForReading() {
  Flush();
  ++shownForReading_;
}

void TestConsole::Finish() {
  Flush();
}

}  // namespace tamzo
