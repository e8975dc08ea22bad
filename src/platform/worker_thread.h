// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/failure.h"

namespace tamzo {

/// Starts a thread that runs body with every signal blocked, so that the signals that
/// end a run reach the main thread, whose next wait or file operation turns them into
/// the end of the run. kOutOfMemory when the system cannot start one (no memory for its
/// stack, a limit on threads): the caller then does with fewer (the gatherer with the
/// workers that started, the work table built on the main thread once the menu is
/// written). The one function that starts threads; FileSystem::StartThread calls it, so
/// that the fault seam can refuse a start.
Failure StartWorker(std::function<void()> body, std::thread* thread);

/// Waits while word holds seen, at most timeoutMs; a signal that reaches this thread
/// (the main one: the workers block them all) ends the wait at once, so the caller
/// looks at what it asked for again. It takes no lock: a wait and its wake-up cost a
/// system call each.
void WaitForChange(const std::atomic<uint32_t>& word, uint32_t seen, int timeoutMs);
/// Wakes every thread waiting for word to change (change it first).
void WakeWaiters(std::atomic<uint32_t>& word);

/// How many more files the process may open beyond reserve: the soft RLIMIT_NOFILE less
/// the descriptors open now, 0 when there are no more.
int SpareDescriptors(int reserve);

}  // namespace tamzo
