#include "platform/program_end.h"

#include <atomic>

namespace tamzo {
namespace {
// A signal handler can only reach the program through a flag like this one.
std::atomic<int> g_interrupt_status{0};
}  // namespace

void ThrowIfInterrupted() {
  int status = g_interrupt_status.load(std::memory_order_relaxed);
  if (status != 0) throw ProgramEnd{status};
}

void NoteInterrupt(int status) noexcept {
  g_interrupt_status.store(status);
}

void ClearInterrupt() noexcept {
  g_interrupt_status.store(0);
}

}  // namespace tamzo
