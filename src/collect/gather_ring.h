// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "collect/list_counters.h"
#include "platform/gathered_file.h"
#include "platform/mutex.h"

namespace tamzo {

/// What was gathered for one conference: its counts where the workers could count every
/// list the record names from what they read, else the files that were read.
struct GatheredConference {
  std::optional<ListCounts> counts;  ///< finished: every named list gathered and counted
  std::vector<GatheredFile> files;   ///< else what could be gathered, to offer
  /// The definition record the workers read, valid until the next Take: the counts
  /// hold only for a record with the same bytes.
  std::string_view record;
};

/// The pool behind a ring: told while the scan waits for the workers, so that it may
/// start more of them (only the scan's thread starts workers).
class RingPool {
 public:
  virtual ~RingPool() = default;
  /// The scan waits for record number: begins when it starts to wait, else it woke up.
  virtual void ScanWaiting(uint64_t number, bool begins) = 0;
};

/// Where the workers hand the scan what they gathered, record by record, in a ring of
/// kWindow slots. Its rules, which its safety rests on:
///
/// Claiming. A worker takes a chunk of records at a time under the mutex (Claim); the
/// chunks are handed out in order, at most kChunkRecords each (fewer where the pool says
/// so), smaller towards the end (so that the last ones do not wait on a few workers),
/// and the chunks of all the workers fit in half the window; none crosses a block of
/// blockRecords (the gatherer reads the definitions by the block). A chunk starts only
/// where the scan took every record that was in its slots before: record n lives in slot
/// n % kWindow, and taken (the records the scan took) is stored after the scan emptied
/// the slot, so a worker that read it writes only to slots nobody uses.
///
/// Publication, without a lock. Each slot has one writer at a time, the worker whose
/// chunk holds the record, and one reader, the scan. The worker fills the slot, then
/// stores filled = number + 1 (release); the scan sees that number (acquire) before it
/// moves what the slot holds, then stores filled = 0.
///
/// The scan's wait. When its record is not there, the scan waits until the workers are
/// kResumeAhead records ahead (or at the end), so that it sleeps and wakes once for many
/// records, on a futex word that changes when the record it waits for is published,
/// when a worker ends, and when the pool asks for more workers (Wake). It reads the word
/// before it looks at the slot, so a change after its look ends the wait at once; the
/// wait is bounded by kPollMs besides. A signal ends the wait at once (the workers block
/// every signal, so they reach the scan's thread): the scan then ends the run.
///
/// The workers' wait. A worker that finds the ring full waits on the condition variable
/// until the scan has emptied half of it, so that the workers sleep and wake once for
/// many chunks; the scan wakes them once it passed that mark, taking the mutex first so
/// that none is between its look and its wait.
///
/// Ending. Stop (the gatherer's end) is set under the mutex and wakes every worker; the
/// workers look at it between files and at every Claim. A worker that ends says so
/// (Ended) under the mutex and wakes the scan. Take gives nothing once the ring stopped
/// or no worker runs, so the scan never waits for records that nobody will publish; a
/// worker that gives up a chunk publishes its records with nothing (a conference the
/// scan then counts itself).
class GatherRing {
 public:
  /// Slots of the ring: how far ahead of the scan the workers may run, enough to keep
  /// every thread busy, little enough that the gathered files stay small.
  static constexpr uint64_t kWindow = 4096;
  /// The most records of a chunk.
  static constexpr uint64_t kChunkRecords = 32;
  /// How far ahead the workers are again when a scan that waited for them goes on.
  static constexpr uint64_t kResumeAhead = 512;

  /// A ring for records records, chunks within blocks of blockRecords, its waits told
  /// to pool.
  GatherRing(uint64_t records, uint64_t blockRecords, RingPool& pool);

  // The pool's, on the scan's thread.
  /// A worker is about to start; false when nothing is left to share out.
  bool Enlist();
  /// The worker enlisted last could not start.
  void Unlist();
  /// Wakes the scan where it waits (the pool wants more workers).
  void Wake();
  /// Stops the workers at their next look; they then end.
  void Stop();
  /// The most records of a chunk from now on, at most kChunkRecords (the pool's).
  void SetChunkRecords(uint64_t records);

  // The workers'.
  /// The next chunk [*first, *end) once there is room for it; false at the end or stop.
  bool Claim(uint64_t* first, uint64_t* end);
  /// Hands the scan what was gathered for record number.
  void Publish(uint64_t number, GatheredConference& gathered);
  /// Whether the workers are to stop (between files).
  bool Stopping() const { return stop_.load(std::memory_order_relaxed); }
  /// Whether the scan waits for them now.
  bool ScanWaits() const;
  /// The worker ends.
  void Ended();

  // The scan's.
  /// What was gathered for record number, once it is there (nothing when the workers
  /// stopped). Numbers come in order.
  GatheredConference Take(uint64_t number);

 private:
  struct Slot {
    std::atomic<uint64_t> filled{0};  // 1 + the number of the record it holds, or 0
    GatheredConference gathered;
  };
  bool Filled(uint64_t number) const;
  bool Done() const { return stop_.load() || running_.load() == 0; }
  void WaitFor(uint64_t number);
  void WakeScan();

  const uint64_t records_;
  const uint64_t blockRecords_;
  RingPool& pool_;
  std::unique_ptr<Slot[]> slots_;
  Mutex mutex_;
  CondVar room_;  // the scan took a stretch of records: the window moved
  uint64_t nextFirst_ TAMZO_GUARDED_BY(mutex_) = 0;  // the first record of the next chunk
  std::atomic<int> running_{0};                      // workers enlisted, not ended; under mutex_
  std::atomic<bool> stop_{false};                    // set under mutex_
  std::atomic<uint64_t> taken_{0};                   // records the scan has taken
  std::atomic<uint32_t> scanWake_{0};                // the futex word the scan waits on
  std::atomic<uint64_t> scanWaitsFor_;               // the record whose publication wakes it
  std::atomic<int> roomWaiters_{0};                  // workers waiting for room
  std::atomic<uint64_t> resumeAt_{0};                // they resume once this many are taken
  std::atomic<uint64_t> chunkRecords_{kChunkRecords};  // the most of a chunk now
};

}  // namespace tamzo
