// SPDX-License-Identifier: MIT
#pragma once

#include <climits>
#include <cstdint>

namespace tamzo {

/// What the workers measured of their own work.
struct WorkerTimes {
  uint64_t conferences = 0;  ///< conferences whose lists' calls were timed
  /// Of those, the ones whose calls waited (for a disk or a server): 50 us or more
  /// beyond what the calls take where nothing waits.
  uint64_t waited = 0;
  uint64_t waitNs = 0;  ///< what the calls of all of them waited, in all
  /// The sampling worker's time while the scan waited, by the clock, and of it what it
  /// spent ready to run while other programs had the processors.
  uint64_t elapsedNs = 0;
  uint64_t heldNs = 0;
};

/// What the size of the pool that gathers ahead of the scan is decided from: the thread
/// setting, the machine, and what the pool has met so far.
struct PoolFacts {
  int setting = 0;            ///< KORVATH_THREADS, which fixes the pool; 0: not set
  unsigned hardware = 0;      ///< the machine's processors; 0: not known
  int descriptors = INT_MAX;  ///< workers the descriptors left to the process allow
  int memory = INT_MAX;       ///< workers the address space left to the scan allows
  /// The workers started when the scan began its present wait for them; 0 where it does
  /// not wait.
  int scanWaitingOn = 0;
  /// That wait is for the first records, which the workers had no start on.
  bool firstRecords = false;
  WorkerTimes measured = {};  ///< what the workers met
};

/// How many workers the pool should have now; 0 where the scan gathers nothing ahead
/// (fewer than two could work). The one place where the pool's size is decided: the
/// gatherer starts workers up to the most this has said and never stops one early.
///
/// The setting fixes the pool. Without it a pool starts with four workers, which keep
/// ahead of the scan on local disks, and grows only while the scan waits for them, and
/// never where the machine is merely busy (the sampling worker spent a quarter of its
/// time or more ready to run while other programs had the processors). It grows
/// by doubling up to half the cores (of at most 16; the scan's thread and the table's
/// keep theirs), and where the workers' calls wait (a cold disk, a network share) beyond
/// them up to 256: to as many as the calls' waits take against what the scan spends on
/// a conference, so that as many wait at once as keep the scan fed, and doubling at each
/// new wait of the scan.
int PoolWorkers(const PoolFacts& facts);

/// The most records a worker claims at a time: as many as take about a millisecond, at
/// most 32, so that the scan, which takes the records in order, never waits long behind
/// one worker's chunk (on a share a conference takes milliseconds); four until the
/// workers have measured enough.
uint64_t ChunkRecords(const WorkerTimes& measured);

}  // namespace tamzo
