// SPDX-License-Identifier: MIT
#include "collect/gather_pool.h"

#include <algorithm>

namespace tamzo {
namespace {

// The most where nothing waits for round trips: more threads only cost memory.
constexpr int kCoreCap = 16;
// Where the lists' operations are slow (a network share), each thread mostly waits for a
// round trip; this many keep a scan fed on a share with a round trip of half a
// millisecond or so.
constexpr int kRoundTripWorkers = 64;
// Workers a pool that may grow starts with: on local disks they keep ahead of the scan.
constexpr int kFirstWorkers = 4;
// Conferences measured before the pool grows for round trips: the first files of a run
// may be cold.
constexpr uint64_t kMeasuredBeforeGrowing = 16;
// About what the scan spends on a conference whose counts are finished. A worker that
// waits longer than this for a conference's files keeps that many more of them waiting
// at once: the pool grows to how long a conference takes over this.
constexpr uint64_t kScanPaceNs = 10'000;

}  // namespace

int PoolWorkers(const PoolFacts& facts) {
  const int cores =
      facts.setting > 0 ? facts.setting : std::clamp(static_cast<int>(facts.hardware), 1, kCoreCap);
  // A worker holds at most one descriptor at a time.
  const int most = std::min({facts.setting > 0 ? cores : std::max(cores, kRoundTripWorkers),
                             facts.descriptors, facts.memory});
  const int threads = std::min(cores, most);
  if (threads <= 1) return 0;
  if (most <= threads) return threads;
  int wanted = std::min(threads, kFirstWorkers);
  const int local = std::max(wanted, (threads + 1) / 2);
  wanted = std::max(wanted, std::min(local, 2 * facts.scanWaitingOn));
  if (facts.measured >= kMeasuredBeforeGrowing) {
    const uint64_t perConference = facts.roundTripNs / facts.measured;
    wanted = std::max(wanted, static_cast<int>(std::min<uint64_t>(perConference / kScanPaceNs,
                                                                  static_cast<uint64_t>(most))));
  }
  return wanted;
}

}  // namespace tamzo
