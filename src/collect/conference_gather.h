// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "collect/board_config.h"
#include "collect/list_counters.h"
#include "collect/run_options.h"
#include "common/context.h"
#include "platform/gathering_file_system.h"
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
/// A pool that may grow (most above threads) starts with a few workers, which keep
/// ahead of the scan on local disks; it grows up to threads while the scan still has
/// to wait for them, and up to most where the lists' operations wait for round trips (a
/// network share): the workers measure them, and the pool grows in proportion, so that
/// as many wait at once as keep the scan fed.
class ConferenceGatherer {
 public:
  /// Starts gathering the first records conferences of the board's definition file,
  /// through ctx.gathering, with threads workers, or the first of them where up to most
  /// may run (fewer when no more can start); with finish, the workers count what they
  /// gathered.
  ConferenceGatherer(Context& ctx, const RunOptions& options, const BoardConfig& board,
                     uint64_t records, int threads, int most, bool finish);
  /// Stops the workers and waits for them.
  ~ConferenceGatherer();
  ConferenceGatherer(const ConferenceGatherer&) = delete;
  ConferenceGatherer& operator=(const ConferenceGatherer&) = delete;

  /// Whether any worker started.
  bool Gathering() const { return !workers_.empty(); }
  /// How many workers started.
  int Workers() const { return static_cast<int>(workers_.size()); }
  /// What was gathered for conference number, once it is there (nothing for one that
  /// is not defined or not configured, or when gathering stopped). Numbers come in order.
  GatheredConference Take(uint64_t number);

 private:
  struct Slot {
    std::atomic<uint64_t> filled{0};  // 1 + the number of the record it holds, or 0
    GatheredConference gathered;
  };
  struct Block {
    std::once_flag once;
    std::string_view bytes;  // in its buffer; empty when they could not be read
  };
  void Start(int threads);
  std::string_view Definitions(uint64_t first);
  void Work();
  bool Claim(uint64_t* first, uint64_t* end);
  void GatherChunk(uint64_t first, uint64_t end, uint64_t* next, uint64_t* localCallNs);
  void GatherConference(uint64_t number, std::string_view record, GatheredConference* out,
                        uint64_t* localCallNs);
  void Publish(uint64_t number, GatheredConference& gathered);
  void WakeScan();
  bool Filled(uint64_t number) const;
  void Measured(uint64_t waitedNs);
  bool Want(int workers);
  int LocalMost() const;

  Context& ctx_;
  GatheringFileSystem& gathering_;
  const RunOptions& options_;
  const BoardConfig& board_;
  const uint64_t records_;
  const int cores_;  // the most for work that does not wait for round trips
  const int most_;
  const bool finish_;
  std::unique_ptr<Slot[]> slots_;           // a ring: record n in slot n % kWindow
  std::unique_ptr<Block[]> blocks_;         // the definitions, a block of records each
  std::unique_ptr<std::string[]> buffers_;  // block n's in buffer n % kBuffers
  Mutex mutex_;
  CondVar room_;  // the scan took a stretch of records: the window moved
  uint64_t nextFirst_ TAMZO_GUARDED_BY(mutex_) = 0;  // the first record of the next chunk
  std::atomic<int> running_{0};                      // changed under mutex_
  std::atomic<uint32_t> scanWake_{0};  // changes when the scan's record is there, or a worker ends
  std::atomic<uint64_t> taken_{0};     // conferences the scan has taken
  std::atomic<uint64_t> scanWaitsFor_{~uint64_t{0}};  // the record whose gathering wakes the scan
  std::atomic<int> roomWaiters_{0};
  std::atomic<uint64_t> resumeAt_{0};  // the waiting workers resume once this many are taken
  std::atomic<int> wanted_;            // workers the measured latency asks for
  std::atomic<uint64_t> waitedNs_{0};  // the workers' time in the host's calls
  std::atomic<uint64_t> measured_{0};  // conferences that time is of
  bool startFailed_ = false;           // the scan's: a thread could not start
  std::atomic<bool> stop_{false};      // set under mutex_, read by the workers between files
  std::vector<std::thread> workers_;
};

/// The threads of those that the descriptors left to the process allow, so that the
/// scan's own files always find one: a run gives the same results with any setting.
int GatherThreadsWithin(int threads);

}  // namespace tamzo
