// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collect/board_config.h"
#include "collect/gather_pool.h"
#include "collect/gather_ring.h"
#include "collect/list_counters.h"
#include "collect/run_options.h"
#include "common/context.h"
#include "platform/gathering_file_system.h"
#include "platform/worker_thread.h"

namespace tamzo {

/// Gathers ahead, on worker threads, what the scan's counters will read of each
/// conference's lists (the sizes of the bulletin and directory lists, the message
/// base's first bytes, the doors list), so that the file system's round trips overlap
/// instead of waiting one after the other. Where the scan may take finished counts, the
/// workers count each conference whose lists they all gathered; the scan takes them in
/// conference order. Otherwise the scan offers a conference's files to the file system,
/// where its own operations find them. A file that could not be gathered is not offered
/// and leaves its conference unfinished: the scan's own operation then meets the
/// failure, so messages, retries and the first failure reported are those of a scan
/// without threads.
///
/// The workers hand their conferences over in a GatherRing; how many run is what
/// PoolWorkers says, from the facts it starts with and what the workers measure.
class ConferenceGatherer : private RingPool {
 public:
  /// Starts gathering the first records conferences of the board's definition file,
  /// through ctx.gathering, with the workers that PoolWorkers gives for facts (fewer
  /// when no more can start); with finish, the workers count what they gathered.
  ConferenceGatherer(Context& ctx, const RunOptions& options, const BoardConfig& board,
                     uint64_t records, const PoolFacts& facts, bool finish);
  /// Stops the workers and waits for them.
  ~ConferenceGatherer() override;
  ConferenceGatherer(const ConferenceGatherer&) = delete;
  ConferenceGatherer& operator=(const ConferenceGatherer&) = delete;

  /// Whether any worker started.
  bool Gathering() const { return !workers_.empty(); }
  /// How many workers started.
  int Workers() const { return static_cast<int>(workers_.size()); }
  /// What was gathered for conference number, once it is there (nothing for one that
  /// is not defined or not configured, or when gathering stopped). Numbers come in order.
  GatheredConference Take(uint64_t number) { return ring_.Take(number); }

 private:
  struct Block {
    std::once_flag once;
    std::string_view bytes;  // in its buffer; empty when they could not be read
  };
  // What the workers measured, added up as they go.
  struct MeasuredTimes {
    std::atomic<uint64_t> conferences{0}, waited{0}, waitNs{0}, elapsedNs{0}, heldNs{0};
    void Add(const WorkerTimes& times);
    WorkerTimes Load() const;
  };
  // A worker's own: how long its last close took (a call that asks nothing of a disk or
  // a server), what it measured and has not yet added to measured_, the sampler's reader
  // of its times, when it takes them next, its times when it last took them and what its
  // calls waited since, the directory of its last file and the files it gathers into.
  struct WorkerState {
    uint64_t localCallNs = 0;
    WorkerTimes pending;
    std::optional<ThreadTimesReader> times;
    uint64_t sampleDueNs = 0;
    uint64_t sampledAtNs = 0;
    ThreadTimes sampled;
    uint64_t waitedSinceNs = 0;
    DosPathResolver::Memo memo;
    std::array<GatheredFile, kListCounters> files;
  };
  void ScanWaiting(uint64_t number, bool begins) override;
  PoolFacts FactsNow() const;
  void AddMeasured(WorkerState* worker);
  void NoteWaits(WorkerState* worker, uint64_t waitNs, uint64_t localNs);
  void Sample(WorkerState* worker);
  void StartUpTo(int workers);
  bool Want(int workers);
  void Work();
  std::string_view Definitions(uint64_t first);
  void GatherChunk(uint64_t first, uint64_t end, uint64_t* next, WorkerState* worker);
  void GatherConference(uint64_t number, std::string_view record, GatheredConference* out,
                        WorkerState* worker);

  Context& ctx_;
  GatheringFileSystem& gathering_;
  const RunOptions& options_;
  const BoardConfig& board_;
  const uint64_t records_;
  const bool finish_;
  const PoolFacts facts_;  // the setting, the machine and the descriptors
  GatherRing ring_;
  std::unique_ptr<Block[]> blocks_;         // the definitions, a block of records each
  std::unique_ptr<std::string[]> buffers_;  // block n's in buffer n % kBuffers
  std::atomic<int> wanted_;                 // the most workers PoolWorkers said
  MeasuredTimes measured_;                  // what the workers added
  std::atomic<int> waitBase_{0};            // workers started when the scan began to wait
  std::atomic<bool> waitFirst_{false};      // that wait is for the first records
  std::atomic<bool> samplerChosen_{false};  // a worker takes the pool's samples
  bool startFailed_ = false;                // the scan's: a thread could not start
  std::vector<WorkerThread> workers_;       // the scan's
};

/// The pool's facts at the start of a scan of records conferences: ctx's thread setting
/// and processors, the descriptors left to the process beyond those the scan's own files
/// need, and under a limit on the address space, what is left beside what the scan
/// needs (counted only where a pool may start).
PoolFacts FirstPoolFacts(const Context& ctx, uint64_t records);

}  // namespace tamzo
