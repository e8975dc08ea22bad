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
// Definition records read at a time, a whole number of chunks.
constexpr uint64_t kBlockRecords = 512;
static_assert(kBlockRecords % kChunkRecords == 0);
constexpr uint64_t kWindow = 4096;
// Descriptors the scan itself may still open while the workers gather: a list file, a
// command list, the error log, a directory listing and the definition readers, with room
// to spare.
constexpr int kScanDescriptors = 12;
// About what the scan spends on a conference whose counts are finished. A worker that
// waits longer than this for a conference's files keeps that many more of them waiting
// at once: the pool grows to how long a conference takes over this.
constexpr uint64_t kScanPaceNs = 10'000;
// Workers a pool that may grow starts with: on local disks they keep ahead of the scan.
constexpr int kFirstWorkers = 4;
// Conferences measured before the pool grows: the first files of a run may be cold.
constexpr uint64_t kMeasuredBeforeGrowing = 16;

// Buffers the blocks of definitions take turns in: a block's buffer is read into again
// only once the ring has moved past the block (and the scan's next Take).
constexpr uint64_t kBuffers = kWindow / kBlockRecords + 2;

// How far ahead the workers are again when a scan that waited for them goes on.
constexpr uint64_t kResumeAhead = 512;
static_assert(kResumeAhead < kWindow);

// How often a scan waiting for the workers looks for a signal that came just before it
// began to wait (one that comes while it waits ends the wait at once).
constexpr int kPollMs = 100;

constexpr uint64_t kNone = ~uint64_t{0};

// What a file's calls waited for round trips: what they took beyond a call that asks a
// server nothing (the close of a file only read, as this worker's last one took), so a
// machine that is only slow at every call (a tracer, a busy CPU), where more threads
// gain nothing, shows none. localCallNs follows the worker's closes.
uint64_t RoundTrips(const GatheredFile& file, uint64_t* localCallNs) {
  if (file.closeNs) *localCallNs = file.closeNs;
  if (*localCallNs == 0) return 0;  // nothing to tell them apart by yet
  const uint64_t local = static_cast<uint64_t>(std::max(file.calls, 1)) * *localCallNs;
  return file.callsNs > local ? file.callsNs - local : 0;
}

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
      cores_(threads),
      most_(std::max(threads, most)),
      finish_(finish),
      slots_(std::make_unique<Slot[]>(kWindow)),
      blocks_(std::make_unique<Block[]>(records / kBlockRecords + 1)),
      buffers_(std::make_unique<std::string[]>(kBuffers)),
      wanted_(most_ > threads ? std::min(threads, kFirstWorkers) : threads) {
  workers_.reserve(static_cast<size_t>(most_));
  Start(wanted_);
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
  if (startFailed_) return;  // no more threads to be had: the pool stays as it is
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
      startFailed_ = true;
      return;
    }
    workers_.push_back(std::move(worker));
  }
}

bool ConferenceGatherer::Filled(uint64_t number) const {
  return slots_[number % kWindow].filled.load(std::memory_order_acquire) == number + 1;
}

GatheredConference ConferenceGatherer::Take(uint64_t number) {
  Slot& slot = slots_[number % kWindow];
  while (!Filled(number)) {
    // A scan that waits for the workers once they are under way wants more of them, up
    // to half the cores (LocalMost), where the pool may grow.
    const int workers = static_cast<int>(workers_.size());
    if (number >= kResumeAhead && most_ > cores_ && workers < LocalMost()) {
      Want(std::min(LocalMost(), 2 * workers));
    }
    // A scan that has caught up with the workers waits until they are well ahead again,
    // so that it sleeps and wakes once for many records, not at each one.
    uint64_t until = std::min(number + kResumeAhead, records_ - 1);
    if (Filled(until)) until = number;
    scanWaitsFor_.store(until);
    for (;;) {
      const uint32_t seen = scanWake_.load();
      // The workers wake the scan, too, when what they measured asks for more of them.
      if (static_cast<int>(workers_.size()) < wanted_.load(std::memory_order_relaxed)) {
        Start(wanted_ - static_cast<int>(workers_.size()));
      }
      if (Filled(until) || stop_.load() || running_.load() == 0) break;
      WaitForChange(scanWake_, seen, kPollMs);
      // A signal that ends the run ends the wait, whatever a worker is doing.
      if (InterruptPending()) {
        scanWaitsFor_.store(kNone);
        ThrowIfInterrupted();
      }
    }
    scanWaitsFor_.store(kNone);
    if (stop_.load() || running_.load() == 0) break;
  }
  GatheredConference gathered;
  // A slot not filled when the workers stopped holds nothing of this number's.
  if (slot.filled.load(std::memory_order_acquire) == number + 1) {
    gathered = std::move(slot.gathered);
    slot.gathered = {};
    slot.filled.store(0, std::memory_order_relaxed);
  }
  taken_.store(number + 1);
  // The workers waiting for room are woken once half the ring is free again, not at
  // every conference: waking them each time costs more than the gathering.
  if ((number + 1) % kChunkRecords == 0 && roomWaiters_.load() > 0 &&
      number + 1 >= resumeAt_.load()) {
    { std::lock_guard<std::mutex> lock(mutex_); }
    room_.notify_all();
  }
  return gathered;
}

bool ConferenceGatherer::Claim(uint64_t* first, uint64_t* end) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The ring holds kWindow records: a chunk starts only where the scan took every record
  // that was in its slots before. A worker that finds it full waits until the scan has
  // emptied half of it, so that the workers sleep and wake once for many chunks.
  if (!stop_ && nextFirst_ < records_ && nextFirst_ + kChunkRecords > taken_.load() + kWindow) {
    ++roomWaiters_;
    resumeAt_.store(nextFirst_ - kWindow / 2);
    room_.wait(lock, [&] {
      return stop_ || nextFirst_ >= records_ || nextFirst_ + kWindow / 2 <= taken_.load() + kWindow;
    });
    --roomWaiters_;
  }
  if (stop_ || nextFirst_ >= records_) return false;
  // Smaller chunks towards the end, so that the last ones do not wait on a few workers
  // while the others have nothing left (on a share, a chunk of 32 takes a tenth of a
  // second); none reaches into the next block of definitions.
  const uint64_t left = records_ - nextFirst_;
  const uint64_t share = left / (2 * static_cast<uint64_t>(std::max(1, running_.load())));
  const uint64_t blockEnd = (nextFirst_ / kBlockRecords + 1) * kBlockRecords;
  *first = nextFirst_;
  *end = std::min({nextFirst_ + std::clamp<uint64_t>(share, 1, kChunkRecords), records_, blockEnd});
  nextFirst_ = *end;
  return true;
}

void ConferenceGatherer::Work() {
  uint64_t first = 0, end = 0;
  uint64_t localCallNs = 0;  // how long this worker's last close took
  while (Claim(&first, &end)) {
    bool gathered = false;
    uint64_t next = first;
    try {
      if (!InterruptPending()) {
        GatherChunk(first, end, &next, &localCallNs);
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
  {
    std::lock_guard<std::mutex> lock(mutex_);
    --running_;
    if (InterruptPending()) stop_ = true;
  }
  WakeScan();
}

void ConferenceGatherer::WakeScan() {
  scanWake_.fetch_add(1);
  WakeWaiters(scanWake_);
}

void ConferenceGatherer::Publish(uint64_t number, GatheredConference& gathered) {
  Slot& slot = slots_[number % kWindow];
  slot.gathered = std::move(gathered);
  slot.filled.store(number + 1);
  if (scanWaitsFor_.load() == number) WakeScan();
}

void ConferenceGatherer::Measured(uint64_t waitedNs) {
  const uint64_t ns = waitedNs_.fetch_add(waitedNs, std::memory_order_relaxed) + waitedNs;
  const uint64_t conferences = measured_.fetch_add(1, std::memory_order_relaxed) + 1;
  if (most_ <= cores_ || conferences < kMeasuredBeforeGrowing) return;
  const uint64_t perConference = ns / conferences;
  if (Want(static_cast<int>(
          std::min<uint64_t>(perConference / kScanPaceNs, static_cast<uint64_t>(most_))))) {
    WakeScan();  // only the scan starts threads
  }
}

int ConferenceGatherer::LocalMost() const {
  // Where nothing waits for round trips the workers leave a core each to the scan's
  // thread and the table's, which they would otherwise slow down.
  return std::max(std::min(cores_, kFirstWorkers), (cores_ + 1) / 2);
}

bool ConferenceGatherer::Want(int workers) {
  int known = wanted_.load(std::memory_order_relaxed);
  while (workers > known) {
    if (wanted_.compare_exchange_weak(known, workers)) return true;
  }
  return false;
}

// The definitions of a block of records, read by the first worker that needs them: a
// read for every chunk would cost each chunk an open, a lock check and a close. The
// blocks take turns in a few buffers read into again and again: the ring only lets a
// chunk start once the scan took every record of the block that was in its buffer, and
// a buffer of its own for each block would leave each worker's heap holding some.
std::string_view ConferenceGatherer::Definitions(uint64_t first) {
  Block& block = blocks_[first / kBlockRecords];
  std::call_once(block.once, [&] {
    const uint64_t start = first / kBlockRecords * kBlockRecords;
    const uint64_t end = std::min(start + kBlockRecords, records_);
    std::string& buffer = buffers_[first / kBlockRecords % kBuffers];
    GatheredFile read;
    read.bytes = std::move(buffer);
    Failure failure = gathering_.Gather(board_.confDefFile, false,
                                            kConfDefHeaderSize + start * kConfDefRecordSize,
                                            (end - start) * kConfDefRecordSize, &read);
    buffer = std::move(read.bytes);
    if (!failure) block.bytes = buffer;
  });
  return block.bytes;
}

void ConferenceGatherer::GatherChunk(uint64_t first, uint64_t end, uint64_t* next,
                                     uint64_t* localCallNs) {
  const std::string_view block = Definitions(first);
  const uint64_t blockFirst = first / kBlockRecords * kBlockRecords;
  for (uint64_t number = first; number < end; ++number) {
    GatheredConference gathered;
    size_t at = static_cast<size_t>((number - blockFirst) * kConfDefRecordSize);
    // A run that is ending does not wait for a chunk's round trips on a slow share.
    const bool ending = stop_.load(std::memory_order_relaxed) || InterruptPending();
    if (!ending && at + kConfDefRecordSize <= block.size()) {
      gathered.record = block.substr(at, kConfDefRecordSize);
      GatherConference(number, gathered.record, &gathered, localCallNs);
    }
    Publish(number, gathered);
    *next = number + 1;
  }
}

void ConferenceGatherer::GatherConference(uint64_t number, std::string_view bytes,
                                          GatheredConference* out, uint64_t* localCallNs) {
  ConfDefRecord record = DecodeConfDef(bytes);
  const auto n = static_cast<int64_t>(number);
  if (EntryOf(options_, board_, n, record).fate != ConferenceFate::kEntered) return;
  // What the counters will read, in their order.
  uint64_t leastWaitNs = kNone, files = 0;
  for (const ListCounter& counter : ListCounters()) {
    const std::string& path = record.*counter.path;
    if (path.empty()) continue;
    GatheredFile file;
    const bool gathered = !gathering_.Gather(path, counter.sizeOnly, 0, counter.headBytes, &file);
    leastWaitNs = std::min(leastWaitNs, RoundTrips(file, localCallNs));
    ++files;
    if (gathered) out->files.push_back(std::move(file));
  }
  // On a share every file waits for its round trips; the least of them leaves out a
  // call that waited for something else now and then.
  if (files > 0) Measured(files * leastWaitNs);
  ListCounts counts;
  if (finish_ && CountGathered(record, out->files, &counts)) {
    out->counts = std::move(counts);
    out->files = {};  // freed here, by the thread that made it
  }
}

}  // namespace tamzo
