// SPDX-License-Identifier: MIT
#pragma once

#include <climits>
#include <cstdint>

namespace tamzo {

/// What the size of the pool that gathers ahead of the scan is decided from: the thread
/// setting, the machine, and what the pool has met so far.
struct PoolFacts {
  int setting = 0;            ///< KORVATH_THREADS, which fixes the pool; 0: not set
  unsigned hardware = 0;      ///< the machine's processors; 0: not known
  int descriptors = INT_MAX;  ///< workers the descriptors left to the process allow
  int memory = INT_MAX;       ///< workers the address space left to the scan allows
  /// The workers started, where the scan waits for them once they are under way; 0
  /// where it does not wait.
  int scanWaitingOn = 0;
  uint64_t measured = 0;     ///< conferences whose round trips the workers measured
  uint64_t roundTripNs = 0;  ///< what those round trips took, in all
};

/// How many workers the pool should have now; 0 where the scan gathers nothing ahead
/// (fewer than two could work). The one place where the pool's size is decided: the
/// gatherer starts workers up to the most this has said and never stops one early.
///
/// The setting fixes the pool. Without it a pool starts with four workers, which keep
/// ahead of the scan on local disks; grows, doubling while the scan still waits for
/// them, up to half the cores (of at most 16; the scan's thread and the table's keep
/// theirs); and up to 64 where the lists' operations wait for round trips (a network
/// share), in proportion to how long a conference's round trips take against what the
/// scan spends on one, so that as many wait at once as keep the scan fed.
int PoolWorkers(const PoolFacts& facts);

}  // namespace tamzo
