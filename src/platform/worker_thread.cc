// SPDX-License-Identifier: MIT
#include "platform/worker_thread.h"

#include <dirent.h>
#include <linux/futex.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <new>
#include <system_error>

namespace tamzo {
namespace {

// The descriptors open now; where /proc is missing, a guess that leaves room.
int OpenDescriptors() {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return 64;
  int count = 0;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(dir);
  return count - 1;  // the listing's own
}

}  // namespace

// A new thread inherits its creator's signal mask, so signals are blocked around the start and the
// worker begins with them blocked; the caller's mask is restored whether or not the start worked.
// *thread must not be joinable, or assigning to it terminates the program.
Failure StartWorker(std::function<void()> body, std::thread* thread) {
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  Failure failure;
  try {
    *thread = std::thread(std::move(body));
  } catch (const std::system_error& error) {
    failure = {kOutOfMemory, "cannot start a thread", "", error.code().value()};
  } catch (const std::bad_alloc&) {
    failure = {kOutOfMemory, "cannot start a thread", "", ENOMEM};
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return failure;
}

// The kernel reads the atomic's own storage as a plain 32-bit word.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
              std::atomic<uint32_t>::is_always_lock_free);

// The kernel sleeps only if the word still equals seen, so a change and wake just before the call
// are not missed. A timeout of 1500 ms becomes 1 s and 500,000,000 ns.
void WaitForChange(const std::atomic<uint32_t>& word, uint32_t seen, int timeoutMs) {
  timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1'000'000L};
  // EAGAIN (it changed already), EINTR and a timeout all send the caller back to look.
  syscall(SYS_futex, reinterpret_cast<const uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, &timeout,
          nullptr, 0);
}

// Change the word before calling this, or a woken waiter finds the old value and waits again.
void WakeWaiters(std::atomic<uint32_t>& word) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
          nullptr, 0);
}

int SpareDescriptors(int reserve) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return INT_MAX;
  // Signed arithmetic lets the result fall below zero instead of wrapping: a limit of 64 with 60
  // open and 10 reserved gives -6, returned as 0.
  const long long spare =
      static_cast<long long>(limit.rlim_cur) - OpenDescriptors() - static_cast<long long>(reserve);
  return static_cast<int>(std::clamp<long long>(spare, 0, INT_MAX));
}

}  // namespace tamzo
