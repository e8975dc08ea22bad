// SPDX-License-Identifier: MIT
#include "collect/gather_pool.h"

#include <algorithm>

namespace tamzo {
namespace {

// The most where nothing waits: more threads only cost memory.
constexpr int kCoreCap = 16;
// The most where the calls wait, as many as KORVATH_THREADS may set. On a share every
// call waits for a round trip and the waits of all the threads overlap: at 0.5 and 2 ms,
// 256 threads took 0.87 and 0.82 of the time of 128.
constexpr int kWaitingWorkers = 256;
// Workers a pool that may grow starts with: on local disks they keep ahead of the scan.
constexpr int kFirstWorkers = 4;
// Conferences measured before the pool grows for their waits: a few calls say little.
constexpr uint64_t kMeasuredBeforeGrowing = 16;
// Time measured before the machine is taken to be busy.
constexpr uint64_t kElapsedBeforeBusyNs = 1'000'000;
// About what the scan spends on a conference whose counts are finished. A worker that
// waits longer than this for a conference's files keeps that many more of them waiting
// at once: the pool grows to how long a conference waits over this.
constexpr uint64_t kScanPaceNs = 10'000;

// Whether the workers' time was measured long enough to tell a busy machine.
bool Sampled(const WorkerTimes& m) {
  return m.elapsedNs >= kElapsedBeforeBusyNs;
}

// The workers waited for a processor a quarter of their time or more: where their calls
// wait (a disk, a server) they are ready to run only now and then.
bool Busy(const WorkerTimes& m) {
  return Sampled(m) && 4 * m.heldNs > m.elapsedNs;
}

// Most conferences' calls waited.
bool CallsWait(const WorkerTimes& m) {
  return m.conferences >= kMeasuredBeforeGrowing && 2 * m.waited >= m.conferences;
}

// What a chunk should take, and what a conference takes besides its waits.
constexpr uint64_t kChunkNs = 1'000'000;
constexpr uint64_t kConferenceWorkNs = 5'000;
constexpr uint64_t kMostChunkRecords = 32;
constexpr uint64_t kFirstChunkRecords = 4;

}  // namespace

int PoolWorkers(const PoolFacts& facts) {
  const int cores =
      facts.setting > 0 ? facts.setting : std::clamp(static_cast<int>(facts.hardware), 1, kCoreCap);
  // A worker holds at most one descriptor at a time.
  const int most = std::min({facts.setting > 0 ? cores : std::max(cores, kWaitingWorkers),
                             facts.descriptors, facts.memory});
  const int threads = std::min(cores, most);
  if (threads <= 1) return 0;
  if (most <= threads) return threads;
  const int first = std::min(threads, kFirstWorkers);
  if (facts.scanWaitingOn == 0 || Busy(facts.measured)) return first;
  int wanted = first;
  const int doubled = 2 * facts.scanWaitingOn;
  if (!facts.firstRecords) wanted = std::max(wanted, std::min((threads + 1) / 2, doubled));
  // Calls that take long on a machine not known to be idle may only have waited for a
  // processor.
  if (CallsWait(facts.measured) && Sampled(facts.measured)) {
    const uint64_t perConference = facts.measured.waitNs / facts.measured.conferences;
    const auto paced = static_cast<int>(
        std::min<uint64_t>(perConference / kScanPaceNs, static_cast<uint64_t>(most)));
    wanted = std::max(wanted, std::min(most, std::max(doubled, paced)));
  }
  return wanted;
}

uint64_t ChunkRecords(const WorkerTimes& measured) {
  if (measured.conferences < kMeasuredBeforeGrowing) return kFirstChunkRecords;
  const uint64_t perConference = measured.waitNs / measured.conferences + kConferenceWorkNs;
  return std::clamp<uint64_t>(kChunkNs / perConference, 1, kMostChunkRecords);
}

}  // namespace tamzo
