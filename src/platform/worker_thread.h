// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/failure.h"

namespace tamzo {

/// The stack a worker starts with: its work (reading lists, counting them, SQLite's
/// inserts) needs little, and a default stack of 8 MB a thread would take the address
/// space that a limit (ulimit -v) leaves the run.
inline constexpr size_t kWorkerStackBytes = 256 * 1024;

/// A thread that StartWorker started; Join waits for it (the destructor too).
class WorkerThread {
 public:
  WorkerThread();
  WorkerThread(WorkerThread&& other) noexcept;
  WorkerThread& operator=(WorkerThread&& other) noexcept;
  ~WorkerThread();

  /// Whether it runs and was not joined yet.
  bool Joinable() const { return running_ != nullptr; }
  /// Waits for its body to return.
  void Join();

 private:
  friend Failure StartWorker(std::function<void()> body, WorkerThread* thread);
  struct Running;  // the host's thread
  std::unique_ptr<Running> running_;
};

/// Starts a thread with a stack of kWorkerStackBytes that runs body with every signal
/// blocked, so that the signals that end a run reach the main thread, whose next wait
/// or file operation turns them into the end of the run. kOutOfMemory when the system
/// cannot start one (no memory for its stack, a limit on threads): the caller then does
/// with fewer (the gatherer with the workers that started, the work table built on the
/// main thread once the menu is written). Under a limit on the address space the
/// workers share the main thread's heap, since a heap of its own would reserve 64 MB of
/// it for each. The one function that starts threads; FileSystem::StartThread calls
/// it, so that the fault seam can refuse a start.
Failure StartWorker(std::function<void()> body, WorkerThread* thread);

/// Waits while word holds seen, at most timeoutMs; a signal that reaches this thread
/// (the main one: the workers block them all) ends the wait at once, so the caller
/// looks at what it asked for again. It takes no lock: a wait and its wake-up cost a
/// system call each.
void WaitForChange(const std::atomic<uint32_t>& word, uint32_t seen, int timeoutMs);
/// Wakes every thread waiting for word to change (change it first).
void WakeWaiters(std::atomic<uint32_t>& word);

/// The monotonic clock, in nanoseconds (read without a system call).
uint64_t MonotonicNs();

/// What the calling thread had of the processors, in nanoseconds: its time running, and
/// its time ready to run while other threads had them, as the kernel's scheduler counts
/// them (readyKnown false where it does not say: then only the running time is known).
struct ThreadTimes {
  uint64_t runningNs = 0;
  uint64_t readyNs = 0;
  bool readyKnown = false;
};
/// Reads the times of the thread that made it, through one descriptor kept open for its
/// life, so that each reading is one system call; make it in the thread it is to measure.
class ThreadTimesReader {
 public:
  ThreadTimesReader();
  ~ThreadTimesReader();
  ThreadTimesReader(const ThreadTimesReader&) = delete;
  ThreadTimesReader& operator=(const ThreadTimesReader&) = delete;
  /// The times now; called in the thread that made the reader.
  ThreadTimes Read() const;

 private:
  int fd_;  // the thread's scheduler statistics, -1 where there are none
};

/// How many more files the process may open beyond reserve: the soft RLIMIT_NOFILE less
/// the descriptors open now, 0 when there are no more.
int SpareDescriptors(int reserve);

/// How many bytes the process's address space may still grow by: the soft RLIMIT_AS
/// (ulimit -v) less what is mapped now; -1 when there is no such limit.
int64_t SpareAddressSpace();

}  // namespace tamzo
