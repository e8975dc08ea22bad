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
class ConferenceGatherer {
 public:
  /// Starts gathering the first records conferences of the board's definition file,
  /// through ctx.gathering, with at most threads workers (fewer when no more can start);
  /// with finish, the workers count what they gathered.
  ConferenceGatherer(Context& ctx, const RunOptions& options, const BoardConfig& board,
                     uint64_t records, int threads, bool finish);
  /// Stops the workers and waits for them.
  ~ConferenceGatherer();
  ConferenceGatherer(const ConferenceGatherer&) = delete;
  ConferenceGatherer& operator=(const ConferenceGatherer&) = delete;

  /// Whether any worker started.
  bool Gathering() const { return !workers_.empty(); }
  /// What was gathered for conference number, once it is there (nothing for one that
  /// is not defined or not configured, or when gathering stopped). Numbers come in order.
  GatheredConference Take(uint64_t number);

 private:
  struct Slot {
    bool ready = false;
    GatheredConference gathered;
  };
  void Work();
  void GatherChunk(uint64_t first, uint64_t end);
  void GiveUpChunk(uint64_t first, uint64_t end);
  void GatherConference(uint64_t number, std::string_view record, GatheredConference* out);

  GatheringFileSystem& gathering_;
  const RunOptions& options_;
  const BoardConfig& board_;
  const uint64_t records_;
  const bool finish_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable ready_;  // a slot was filled, or the workers stopped
  std::condition_variable room_;   // the scan took a conference: the window moved
  uint64_t nextFirst_ = 0;         // the first record of the next chunk to gather
  uint64_t taken_ = 0;             // conferences the scan has taken
  int running_ = 0;
  std::atomic<bool> stop_{false};  // set under mutex_, read by the workers between files
  std::vector<std::thread> workers_;
};

/// The threads of those that the descriptors left to the process allow, so that the
/// scan's own files always find one: a run gives the same results with any setting.
int GatherThreadsWithin(int threads);

}  // namespace tamzo
