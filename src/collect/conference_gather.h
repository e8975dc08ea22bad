// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "collect/board_config.h"
#include "collect/list_counters.h"
#include "collect/run_options.h"
#include "common/context.h"
#include "platform/gathering_file_system.h"

namespace tamzo {

/// What was gathered for one conference: its counts where the workers could count every
/// list the record names from what they read, else the files that were read.
struct GatheredConference {
  std::optional<ListCounts> counts;  ///< finished: every named list gathered and counted
  std::vector<GatheredFile> files;   ///< else what could be gathered, to offer
  /// The definition record the workers read (valid while chunk lives): the counts hold
  /// only for a record with the same bytes.
  std::string_view record;
  std::shared_ptr<const std::string> chunk;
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
/// Where the file operations take long (a network share), more of them can wait at
/// once: the workers measure how long the host's calls take, and the scan starts more
/// workers, up to most, in proportion to it.
class ConferenceGatherer {
 public:
  /// Starts gathering the first records conferences of the board's definition file,
  /// through ctx.gathering, with threads workers (fewer when no more can start), and up
  /// to most of them where the file operations are slow; with finish, the workers count
  /// what they gathered.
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
    std::shared_ptr<const std::string> bytes;
    std::atomic<uint64_t> recordsLeft{0};  // records whose chunks have not been gathered
  };
  void Start(int threads);
  std::shared_ptr<const std::string> Definitions(uint64_t first);
  void DoneWithDefinitions(uint64_t first, uint64_t end);
  void Work();
  bool Claim(uint64_t* first, uint64_t* end);
  void GatherChunk(uint64_t first, uint64_t end, uint64_t* next);
  void GatherConference(uint64_t number, std::string_view record, GatheredConference* out);
  void Publish(uint64_t number, GatheredConference& gathered);
  void WakeScan();
  bool Filled(uint64_t number) const;
  void Measured(uint64_t waitedNs);

  Context& ctx_;
  GatheringFileSystem& gathering_;
  const RunOptions& options_;
  const BoardConfig& board_;
  const uint64_t records_;
  const int base_;  // the workers started at first
  const int most_;
  const bool finish_;
  std::unique_ptr<Slot[]> slots_;  // a ring: record n in slot n % kWindow
  std::unique_ptr<Block[]> blocks_;  // the definitions, a block of records each
  std::mutex mutex_;
  std::condition_variable room_;   // the scan took a stretch of records: the window moved
  uint64_t nextFirst_ = 0;         // under mutex_: the first record of the next chunk
  std::atomic<int> running_{0};    // changed under mutex_
  std::atomic<uint32_t> scanWake_{0};  // changes when the scan's record is there, or a worker ends
  std::atomic<uint64_t> taken_{0};            // conferences the scan has taken
  std::atomic<uint64_t> scanWaitsFor_{~uint64_t{0}};  // the record whose gathering wakes the scan
  std::atomic<int> roomWaiters_{0};
  std::atomic<uint64_t> resumeAt_{0};  // the waiting workers resume once this many are taken
  std::atomic<int> wanted_;        // workers the measured latency asks for
  std::atomic<uint64_t> waitedNs_{0};  // the workers' time in the host's calls
  std::atomic<uint64_t> measured_{0};  // conferences that time is of
  std::atomic<bool> stop_{false};  // set under mutex_, read by the workers between files
  std::vector<std::thread> workers_;
};

/// The threads of those that the descriptors left to the process allow, so that the
/// scan's own files always find one: a run gives the same results with any setting.
int GatherThreadsWithin(int threads);

}  // namespace tamzo
