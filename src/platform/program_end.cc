// SPDX-License-Identifier: MIT
#include "platform/program_end.h"

#include <atomic>

namespace tamzo {
namespace {
// A signal handler can only reach the program through a flag like this one.
std::atomic<int> interruptStatus{0};
}  // namespace

void ThrowIfInterrupted() {
  int status = interruptStatus.load(std::memory_order_relaxed);
  if (status != 0) throw ProgramEnd{status};
}

const char* SignalOfStatus(int status) {
  switch (status) {
    case kStatusSighup:
      return "SIGHUP (hang-up)";
    case kStatusSigint:
      return "SIGINT (Ctrl-C)";
    case kStatusSigterm:
      return "SIGTERM";
    default:
      return nullptr;
  }
}

bool InterruptPending() noexcept {
  return interruptStatus.load(std::memory_order_relaxed) != 0;
}

void NoteInterrupt(int status) noexcept {
  interruptStatus.store(status);
}

void ClearInterrupt() noexcept {
  interruptStatus.store(0);
}

}  // namespace tamzo
