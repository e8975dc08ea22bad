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
constexpr uint64_t kWindow = 2048;
// Descriptors the scan itself may still open while the workers gather: a list file, a
// command list, the error log, a directory listing and the definition readers, with room
// to spare.
constexpr int kScanDescriptors = 12;

}  // namespace

int GatherThreadsWithin(int threads) {
  // A worker holds at most one descriptor at a time.
  return std::min(threads, SpareDescriptors(kScanDescriptors));
}

ConferenceGatherer::ConferenceGatherer(Context& ctx, const RunOptions& options,
                                       const BoardConfig& board, uint64_t records, int threads,
                                       bool finish)
    : gathering_(*ctx.gathering),
      options_(options),
      board_(board),
      records_(records),
      finish_(finish),
      slots_(records) {
  workers_.reserve(static_cast<size_t>(threads));
  for (int i = 0; i < threads; ++i) {
    std::thread worker;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++running_;
    }
    // A thread that cannot start (no memory for its stack) leaves the work to fewer.
    if (ctx.fs.StartThread([this] { Work(); }, &worker)) {
      std::lock_guard<std::mutex> lock(mutex_);
      --running_;
      break;
    }
    workers_.push_back(std::move(worker));
  }
}

ConferenceGatherer::~ConferenceGatherer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);  // a waiting worker sees it at its wake-up
    stop_ = true;
  }
  room_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

GatheredConference ConferenceGatherer::Take(uint64_t number) {
  std::unique_lock<std::mutex> lock(mutex_);
  // A signal that ends the run ends the wait, whatever a worker is doing.
  while (!ready_.wait_for(lock, std::chrono::milliseconds(50),
                          [&] { return stop_ || running_ == 0 || slots_[number].ready; })) {
    if (InterruptPending()) {
      lock.unlock();
      ThrowIfInterrupted();
      lock.lock();
    }
  }
  taken_ = std::max(taken_, number + 1);
  GatheredConference gathered = std::move(slots_[number].gathered);
  slots_[number].gathered = {};
  lock.unlock();
  // A worker waiting for room is woken once a chunk's worth has been taken, not at
  // every conference: waking them all each time costs more than the gathering.
  if ((number + 1) % kChunkRecords == 0) room_.notify_one();
  return gathered;
}

void ConferenceGatherer::Work() {
  for (;;) {
    uint64_t first = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      room_.wait(lock,
                 [&] { return stop_ || nextFirst_ >= records_ || nextFirst_ < taken_ + kWindow; });
      if (stop_ || nextFirst_ >= records_) break;
      first = nextFirst_;
      nextFirst_ += kChunkRecords;
    }
    const uint64_t end = std::min(first + kChunkRecords, records_);
    bool gathered = false;
    try {
      if (!InterruptPending()) {
        GatherChunk(first, end);
        gathered = true;
      }
    } catch (...) {
      // Gathering is only ahead of the scan: whatever stops it (no memory), the scan
      // reads itself.
    }
    if (!gathered) {
      GiveUpChunk(first, end);
      break;
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  --running_;
  if (InterruptPending()) stop_ = true;
  ready_.notify_all();
}

// The chunk's conferences that were not gathered are there with nothing, so that the
// scan never waits for them.
void ConferenceGatherer::GiveUpChunk(uint64_t first, uint64_t end) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (uint64_t number = first; number < end; ++number) slots_[number].ready = true;
  }
  ready_.notify_all();
}

void ConferenceGatherer::GatherChunk(uint64_t first, uint64_t end) {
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
    std::lock_guard<std::mutex> lock(mutex_);
    slots_[number].gathered = std::move(gathered);
    slots_[number].ready = true;
  }
  ready_.notify_all();
}

void ConferenceGatherer::GatherConference(uint64_t number, std::string_view bytes,
                                          GatheredConference* out) {
  ConfDefRecord record = DecodeConfDef(bytes);
  const auto n = static_cast<int64_t>(number);
  if (EntryOf(options_, board_, n, record).fate != ConferenceFate::kEntered) return;
  // What the counters will read, in their order.
  for (const ListCounter& counter : ListCounters()) {
    const std::string& path = record.*counter.path;
    if (path.empty()) continue;
    GatheredFile file;
    if (!gathering_.GatherFile(path, counter.sizeOnly, 0, counter.headBytes, &file)) {
      out->files.push_back(std::move(file));
    }
  }
  ListCounts counts;
  if (finish_ && CountGathered(record, out->files, &counts)) {
    out->counts = std::move(counts);
    out->files.clear();
  }
}

}  // namespace tamzo
