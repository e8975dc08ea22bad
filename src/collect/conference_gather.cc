// SPDX-License-Identifier: MIT
#include "collect/conference_gather.h"

#include <algorithm>
#include <chrono>

#include "collect/conf_records.h"
#include "collect/list_counters.h"
#include "platform/program_end.h"
#include "platform/worker_thread.h"

namespace tamzo {
namespace {

// Records read at a time, and how far ahead of the scan the workers may run: enough to
// keep every thread busy, little enough that the gathered files stay small.
constexpr uint64_t kChunkRecords = 32;
constexpr uint64_t kWindow = 4096;
// Descriptors the scan itself may still open while the workers gather: a list file, a
// command list, the error log, a directory listing and the definition readers, with room
// to spare.
constexpr int kScanDescriptors = 12;
// About what the scan spends on a conference whose counts are finished. A worker that
// waits longer than this for a conference's files keeps that many more of them waiting
// at once: the pool grows to how long a conference takes over this.
constexpr uint64_t kScanPaceNs = 10'000;
// Conferences measured before the pool grows: the first files of a run may be cold.
constexpr uint64_t kMeasuredBeforeGrowing = 16;

constexpr uint64_t kNone = ~uint64_t{0};

}  // namespace

int GatherThreadsWithin(int threads) {
  // A worker holds at most one descriptor at a time.
  return std::min(threads, SpareDescriptors(kScanDescriptors));
}

ConferenceGatherer::ConferenceGatherer(Context& ctx, const RunOptions& options,
                                       const BoardConfig& board, uint64_t records, int threads,
                                       int most, bool finish)
    : ctx_(ctx),
      gathering_(*ctx.gathering),
      options_(options),
      board_(board),
      records_(records),
      base_(threads),
      most_(std::max(threads, most)),
      finish_(finish),
      slots_(std::make_unique<Slot[]>(kWindow)),
      wanted_(threads) {
  workers_.reserve(static_cast<size_t>(most_));
  Start(base_);
}

ConferenceGatherer::~ConferenceGatherer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);  // a waiting worker sees it at its wake-up
    stop_ = true;
  }
  room_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void ConferenceGatherer::Start(int threads) {
  for (int i = 0; i < threads && workers_.size() < static_cast<size_t>(most_); ++i) {
    std::thread worker;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (nextFirst_ >= records_) return;  // nothing left to share out
      ++running_;
    }
    // A thread that cannot start (no memory for its stack) leaves the work to fewer.
    if (ctx_.fs.StartThread([this] { Work(); }, &worker)) {
      std::lock_guard<std::mutex> lock(mutex_);
      --running_;
      wanted_ = static_cast<int>(workers_.size());
      ready_.notify_all();
      return;
    }
    workers_.push_back(std::move(worker));
  }
}

GatheredConference ConferenceGatherer::Take(uint64_t number) {
  Slot& slot = slots_[number % kWindow];
  if (slot.filled.load(std::memory_order_acquire) != number + 1) {
    if (static_cast<int>(workers_.size()) < wanted_.load(std::memory_order_relaxed)) {
      Start(wanted_ - static_cast<int>(workers_.size()));
    }
    scanWaitsFor_.store(number);
    std::unique_lock<std::mutex> lock(mutex_);
    // A signal that ends the run ends the wait, whatever a worker is doing.
    while (!ready_.wait_for(lock, std::chrono::milliseconds(50), [&] {
      return stop_ || running_ == 0 || slot.filled.load(std::memory_order_acquire) == number + 1;
    })) {
      if (InterruptPending()) {
        lock.unlock();
        scanWaitsFor_.store(kNone);
        ThrowIfInterrupted();
        lock.lock();
      }
    }
    scanWaitsFor_.store(kNone);
  }
  GatheredConference gathered;
  // A slot not filled when the workers stopped holds nothing of this number's.
  if (slot.filled.load(std::memory_order_acquire) == number + 1) {
    gathered = std::move(slot.gathered);
    slot.gathered = {};
    slot.filled.store(0, std::memory_order_relaxed);
  }
  taken_.store(number + 1);
  // A worker waiting for room is woken once a chunk's worth has been taken, not at
  // every conference: waking them all each time costs more than the gathering.
  if ((number + 1) % kChunkRecords == 0 && roomWaiters_.load() > 0) {
    { std::lock_guard<std::mutex> lock(mutex_); }
    room_.notify_all();
  }
  return gathered;
}

bool ConferenceGatherer::Claim(uint64_t* first, uint64_t* end) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The ring holds kWindow records: a chunk starts only where the scan took every record
  // that was in its slots before.
  auto roomy = [&] { return nextFirst_ + kChunkRecords <= taken_.load() + kWindow; };
  if (!stop_ && nextFirst_ < records_ && !roomy()) {
    ++roomWaiters_;
    room_.wait(lock, [&] { return stop_ || nextFirst_ >= records_ || roomy(); });
    --roomWaiters_;
  }
  if (stop_ || nextFirst_ >= records_) return false;
  *first = nextFirst_;
  *end = std::min(nextFirst_ + kChunkRecords, records_);
  nextFirst_ = *end;
  return true;
}

void ConferenceGatherer::Work() {
  uint64_t first = 0, end = 0;
  while (Claim(&first, &end)) {
    bool gathered = false;
    uint64_t next = first;
    try {
      if (!InterruptPending()) {
        GatherChunk(first, end, &next);
        gathered = true;
      }
    } catch (...) {
      // Gathering is only ahead of the scan: whatever stops it (no memory), the scan
      // reads itself.
    }
    if (!gathered) {
      // The chunk's conferences are there with nothing, so that the scan never waits
      // for them.
      for (uint64_t number = next; number < end; ++number) {
        GatheredConference nothing;
        Publish(number, nothing);
      }
      break;
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  --running_;
  if (InterruptPending()) stop_ = true;
  ready_.notify_all();
}

void ConferenceGatherer::Publish(uint64_t number, GatheredConference& gathered) {
  Slot& slot = slots_[number % kWindow];
  slot.gathered = std::move(gathered);
  slot.filled.store(number + 1);
  if (scanWaitsFor_.load() == number) {
    { std::lock_guard<std::mutex> lock(mutex_); }
    ready_.notify_all();
  }
}

void ConferenceGatherer::Measured(uint64_t waitedNs) {
  const uint64_t ns = waitedNs_.fetch_add(waitedNs, std::memory_order_relaxed) + waitedNs;
  const uint64_t conferences = measured_.fetch_add(1, std::memory_order_relaxed) + 1;
  if (most_ <= base_ || conferences < kMeasuredBeforeGrowing) return;
  const uint64_t perConference = ns / conferences;
  const auto wanted = static_cast<int>(
      std::clamp<uint64_t>(perConference / kScanPaceNs, static_cast<uint64_t>(base_),
                           static_cast<uint64_t>(most_)));
  int known = wanted_.load(std::memory_order_relaxed);
  while (wanted > known && !wanted_.compare_exchange_weak(known, wanted)) {
  }
}

void ConferenceGatherer::GatherChunk(uint64_t first, uint64_t end, uint64_t* next) {
  GatheredFile read;
  Failure failure = gathering_.GatherFile(board_.confDefFile, false,
                                          kConfDefHeaderSize + first * kConfDefRecordSize,
                                          (end - first) * kConfDefRecordSize, &read);
  auto chunk = std::make_shared<const std::string>(std::move(read.bytes));
  for (uint64_t number = first; number < end; ++number) {
    GatheredConference gathered;
    size_t at = static_cast<size_t>((number - first) * kConfDefRecordSize);
    // A run that is ending does not wait for a chunk's round trips on a slow share.
    const bool ending = stop_.load(std::memory_order_relaxed) || InterruptPending();
    if (!failure && !ending && at + kConfDefRecordSize <= chunk->size()) {
      gathered.chunk = chunk;
      gathered.record = std::string_view(*chunk).substr(at, kConfDefRecordSize);
      GatherConference(number, gathered.record, &gathered);
    }
    Publish(number, gathered);
    *next = number + 1;
  }
}

void ConferenceGatherer::GatherConference(uint64_t number, std::string_view bytes,
                                          GatheredConference* out) {
  ConfDefRecord record = DecodeConfDef(bytes);
  const auto n = static_cast<int64_t>(number);
  if (EntryOf(options_, board_, n, record).fate != ConferenceFate::kEntered) return;
  // What the counters will read, in their order.
  uint64_t waitedNs = 0;
  for (const ListCounter& counter : ListCounters()) {
    const std::string& path = record.*counter.path;
    if (path.empty()) continue;
    GatheredFile file;
    const bool gathered = !gathering_.GatherFile(path, counter.sizeOnly, 0, counter.headBytes, &file);
    waitedNs += file.waitedNs;
    if (gathered) out->files.push_back(std::move(file));
  }
  Measured(waitedNs);
  ListCounts counts;
  if (finish_ && CountGathered(record, out->files, &counts)) {
    out->counts = std::move(counts);
    out->files.clear();
  }
}

}  // namespace tamzo
