// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <shared_mutex>

#include "platform/thread_annotations.h"

namespace tamzo {

/// A mutex that clang's thread-safety analysis knows (std::mutex underneath).
class TAMZO_CAPABILITY("mutex") Mutex {
 public:
  void Lock() TAMZO_ACQUIRE() { mutex_.lock(); }
  void Unlock() TAMZO_RELEASE() { mutex_.unlock(); }

 private:
  friend class CondVar;
  std::mutex mutex_;
};

/// Holds a Mutex for its scope.
class TAMZO_SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) TAMZO_ACQUIRE(mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~MutexLock() TAMZO_RELEASE() { mutex_.Unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

/// A condition variable waited on with a Mutex held; the waits may wake without a
/// notification, so callers wait in a loop on what they wait for.
class CondVar {
 public:
  /// Releases the mutex until notified, then holds it again.
  void Wait(Mutex& mutex) TAMZO_REQUIRES(mutex) {
    std::unique_lock<std::mutex> lock(mutex.mutex_, std::adopt_lock);
    cv_.wait(lock);
    lock.release();
  }
  /// The same, at most for timeout.
  void WaitFor(Mutex& mutex, std::chrono::milliseconds timeout) TAMZO_REQUIRES(mutex) {
    std::unique_lock<std::mutex> lock(mutex.mutex_, std::adopt_lock);
    cv_.wait_for(lock, timeout);
    lock.release();
  }
  void NotifyOne() { cv_.notify_one(); }
  void NotifyAll() { cv_.notify_all(); }

 private:
  std::condition_variable cv_;
};

/// A mutex that readers may hold together (std::shared_mutex underneath).
class TAMZO_CAPABILITY("shared mutex") SharedMutex {
 public:
  void Lock() TAMZO_ACQUIRE() { mutex_.lock(); }
  void Unlock() TAMZO_RELEASE() { mutex_.unlock(); }
  void LockShared() TAMZO_ACQUIRE_SHARED() { mutex_.lock_shared(); }
  void UnlockShared() TAMZO_RELEASE_SHARED() { mutex_.unlock_shared(); }

 private:
  std::shared_mutex mutex_;
};

/// Holds a SharedMutex as its one writer for its scope.
class TAMZO_SCOPED_CAPABILITY WriterLock {
 public:
  explicit WriterLock(SharedMutex& mutex) TAMZO_ACQUIRE(mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~WriterLock() TAMZO_RELEASE() { mutex_.Unlock(); }
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;

 private:
  SharedMutex& mutex_;
};

/// Holds a SharedMutex as one of its readers for its scope.
class TAMZO_SCOPED_CAPABILITY ReaderLock {
 public:
  explicit ReaderLock(SharedMutex& mutex) TAMZO_ACQUIRE_SHARED(mutex) : mutex_(mutex) {
    mutex_.LockShared();
  }
  ~ReaderLock() TAMZO_RELEASE() { mutex_.UnlockShared(); }
  ReaderLock(const ReaderLock&) = delete;
  ReaderLock& operator=(const ReaderLock&) = delete;

 private:
  SharedMutex& mutex_;
};

}  // namespace tamzo
