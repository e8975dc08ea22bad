// SPDX-License-Identifier: MIT
#include "platform/worker_thread.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace tamzo {
namespace {

// The descriptors open now; where /proc is missing, a guess that leaves room.
int OpenDescriptors() {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return 64;
  int count = 0;
  while (dirent* entry = readdir(dir)) {
    // Skips the "." and ".." entries, which are no descriptors.
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(dir);
  return count - 1;  // the listing's own
}

// A finite RLIMIT_AS counts every thread's heap reservation; the workers then take
// their memory from the main heap, which only grows by what is used.
void ShareHeapUnderAddressLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    mallopt(M_ARENA_MAX, 1);
  }
}

void* RunBody(void* body) {
  // Takes back the ownership that StartWorker released, so the function object is freed when the
  // body returns.
  std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(body));
  (*run)();
  return nullptr;
}

}  // namespace

struct WorkerThread::Running {
  pthread_t id;
};

WorkerThread::WorkerThread() = default;
WorkerThread::WorkerThread(WorkerThread&& other) noexcept = default;

WorkerThread& WorkerThread::operator=(WorkerThread&& other) noexcept {
  if (this != &other) {
    // A thread still held here must be joined before its id is overwritten, since nothing else
    // could join it afterwards.
    Join();
    running_ = std::move(other.running_);
  }
  return *this;
}

WorkerThread::~WorkerThread() {
  Join();
}

void WorkerThread::Join() {
  // Empty for a default-made, moved-from or already joined object, so joining twice does nothing.
  if (!running_) return;
  pthread_join(running_->id, nullptr);
  running_.reset();
}

Failure StartWorker(std::function<void()> body, WorkerThread* thread) {
  static std::once_flag heap;
  // Runs before the first worker exists, because the cap has no effect on heaps already created.
  std::call_once(heap, ShareHeapUnderAddressLimit);
  // May block: a thread that the caller's object still holds has to return first.
  thread->Join();
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);  // never fails on this system
  pthread_attr_setstacksize(&attributes, kWorkerStackBytes);
  sigset_t all, old;
  sigfillset(&all);
  // A new thread inherits the mask of its creator, so the signals are blocked here, before the
  // start, and not in the worker, where one could arrive first. The caller's own mask comes back
  // below, after a failure too.
  pthread_sigmask(SIG_BLOCK, &all, &old);
  Failure failure;
  try {
    // Both allocations come before the start, so running out of memory cannot leave a running
    // thread that nobody can join.
    auto running = std::make_unique<WorkerThread::Running>();
    auto run = std::make_unique<std::function<void()>>(std::move(body));
    const int err = pthread_create(&running->id, &attributes, RunBody, run.get());
    if (err == 0) {
      // By now the thread may have finished and freed the function; release only drops the pointer
      // and does not touch the object. After a failed start run still owns it and frees it.
      run.release();  // the thread's now
      thread->running_ = std::move(running);
    } else {
      failure = {kOutOfMemory, "cannot start a thread", "", err};
    }
  } catch (const std::bad_alloc&) {
    failure = {kOutOfMemory, "cannot start a thread", "", ENOMEM};
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  pthread_attr_destroy(&attributes);
  return failure;
}

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
              std::atomic<uint32_t>::is_always_lock_free);

// The kernel compares word with seen as it puts the thread to sleep, so a change made between the
// caller's load and this call is not missed.
void WaitForChange(const std::atomic<uint32_t>& word, uint32_t seen, int timeoutMs) {
  // 1500 ms becomes 1 s and 500,000,000 ns; the nanoseconds must stay below one second.
  timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1'000'000L};
  // EAGAIN (it changed already), EINTR and a timeout all send the caller back to look.
  syscall(SYS_futex, reinterpret_cast<const uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, &timeout,
          nullptr, 0);
}

void WakeWaiters(std::atomic<uint32_t>& word) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
          nullptr, 0);
}

uint64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(now.tv_nsec);
}

// "running ready slices": the scheduler's statistics of the thread that opens the file
// (thread-self is resolved once, at the open).
ThreadTimesReader::ThreadTimesReader()
    : fd_(open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}

ThreadTimesReader::~ThreadTimesReader() {
  if (fd_ >= 0) close(fd_);
}

ThreadTimes ThreadTimesReader::Read() const {
  ThreadTimes times;
  char text[96];
  // Reading at offset 0 gets the current figures without a seek; one byte is left for the
  // terminator.
  const ssize_t got = fd_ >= 0 ? pread(fd_, text, sizeof text - 1, 0) : -1;
  unsigned long long running = 0, ready = 0;
  if (got > 0) {
    text[got] = '\0';
    times.readyKnown = std::sscanf(text, "%llu %llu", &running, &ready) == 2;
  }
  if (times.readyKnown) {
    times.runningNs = running;
    times.readyNs = ready;
    return times;
  }
  // This clock is that of the calling thread, whichever thread made the reader. readyNs stays 0
  // and readyKnown false.
  timespec cpu{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
  times.runningNs =
      static_cast<uint64_t>(cpu.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(cpu.tv_nsec);
  return times;
}

int SpareDescriptors(int reserve) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return INT_MAX;
  // Signed, so that the difference can fall below zero before the clamp: a limit of 1024 with 20
  // open and a reserve of 100 leaves 904, while a limit of 64 leaves 0.
  const long long spare =
      static_cast<long long>(limit.rlim_cur) - OpenDescriptors() - static_cast<long long>(reserve);
  return static_cast<int>(std::clamp<long long>(spare, 0, INT_MAX));
}

int64_t SpareAddressSpace() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return -1;
  long long pages = 0;
  if (FILE* statm = fopen("/proc/self/statm", "re")) {
    // Without a page count nothing counts as mapped, and the whole limit is reported as spare.
    if (fscanf(statm, "%lld", &pages) != 1) pages = 0;
    fclose(statm);
  }
  const long long mapped = pages * sysconf(_SC_PAGESIZE);
  const long long spare = static_cast<long long>(limit.rlim_cur) - mapped;
  return std::max<long long>(spare, 0);
}

}  // namespace tamzo
