// SPDX-License-Identifier: MIT
#include "collect/conference_gather.h"

#include <algorithm>
#include <climits>

#include "collect/conf_records.h"
#include "collect/list_counters.h"
#include "platform/program_end.h"
#include "platform/worker_thread.h"

namespace tamzo {
namespace {

// Definition records read at a time, a whole number of chunks.
constexpr uint64_t kBlockRecords = 512;
static_assert(kBlockRecords % GatherRing::kChunkRecords == 0);
// Buffers the blocks of definitions take turns in: a block's buffer is read into again
// only once the ring has moved past the block (and the scan's next Take).
constexpr uint64_t kBuffers = GatherRing::kWindow / kBlockRecords + 2;

// Descriptors the scan itself may still open while the workers gather: a list file, a
// command list, the error log, a directory listing and the definition readers, with room
// to spare.
constexpr int kScanDescriptors = 12;

constexpr uint64_t kNone = ~uint64_t{0};

// Under a limit on the address space (ulimit -v), what the scan still takes once it
// starts, besides and for each conference (its row, the table, the menu), measured
// with room to spare; what the gatherer holds besides its workers (the definitions'
// buffers, the ring); and what each worker adds (its stack, the buffer it reads into).
constexpr int64_t kScanBytes = 4 << 20;
constexpr int64_t kScanBytesPerConference = 512;
constexpr int64_t kGathererBytes =
    kBuffers * kBlockRecords * kConfDefRecordSize + GatherRing::kWindow * 256;
constexpr int64_t kWorkerBytes = kWorkerStackBytes + 64 * 1024;

// The workers that fit beside what the scan itself needs under the limit: where none
// fit, the scan gathers nothing ahead and ends as a scan with one thread does.
int WorkersTheAddressSpaceAllows(uint64_t records) {
  const int64_t spare = SpareAddressSpace();
  if (spare < 0) return INT_MAX;
  const int64_t left =
      spare - kScanBytes - kGathererBytes - static_cast<int64_t>(records) * kScanBytesPerConference;
  return static_cast<int>(std::clamp<int64_t>(left / kWorkerBytes, 0, INT_MAX));
}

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

PoolFacts FirstPoolFacts(const Context& ctx, uint64_t records) {
  PoolFacts facts{.setting = ctx.threadsSetting, .hardware = ctx.hardwareThreads};
  // Counting the open descriptors costs a listing: only where a pool may start.
  if (PoolWorkers(facts) > 0) {
    facts.descriptors = SpareDescriptors(kScanDescriptors);
    facts.memory = WorkersTheAddressSpaceAllows(records);
  }
  return facts;
}

ConferenceGatherer::ConferenceGatherer(Context& ctx, const RunOptions& options,
                                       const BoardConfig& board, uint64_t records,
                                       const PoolFacts& facts, bool finish)
    : ctx_(ctx),
      gathering_(*ctx.gathering),
      options_(options),
      board_(board),
      records_(records),
      finish_(finish),
      facts_(facts),
      ring_(records, kBlockRecords, *this),
      blocks_(std::make_unique<Block[]>(records / kBlockRecords + 1)),
      buffers_(std::make_unique<std::string[]>(kBuffers)),
      wanted_(PoolWorkers(facts)) {
  StartUpTo(wanted_);
}

ConferenceGatherer::~ConferenceGatherer() {
  ring_.Stop();
  for (WorkerThread& worker : workers_) worker.Join();
}

void ConferenceGatherer::StartUpTo(int workers) {
  while (!startFailed_ && Workers() < workers) {
    if (!ring_.Enlist()) return;  // nothing left to share out
    WorkerThread worker;
    // A thread that cannot start (no memory for its stack) leaves the work to fewer,
    // and the pool stays as it is.
    if (ctx_.fs.StartThread([this] { Work(); }, &worker)) {
      ring_.Unlist();
      startFailed_ = true;
      return;
    }
    workers_.push_back(std::move(worker));
  }
}

void ConferenceGatherer::ScanWaiting(uint64_t number, bool begins) {
  if (begins) {
    PoolFacts now = facts_;
    // Only a scan that waits once the workers are under way asks for more of them.
    if (number >= GatherRing::kResumeAhead) now.scanWaitingOn = Workers();
    now.measured = measured_.load(std::memory_order_relaxed);
    now.roundTripNs = roundTripNs_.load(std::memory_order_relaxed);
    Want(PoolWorkers(now));
  }
  StartUpTo(wanted_.load(std::memory_order_relaxed));
}

bool ConferenceGatherer::Want(int workers) {
  int known = wanted_.load(std::memory_order_relaxed);
  while (workers > known) {
    if (wanted_.compare_exchange_weak(known, workers)) return true;
  }
  return false;
}

void ConferenceGatherer::Measured(uint64_t roundTripNs) {
  PoolFacts now = facts_;
  now.roundTripNs = roundTripNs_.fetch_add(roundTripNs, std::memory_order_relaxed) + roundTripNs;
  now.measured = measured_.fetch_add(1, std::memory_order_relaxed) + 1;
  if (Want(PoolWorkers(now))) ring_.Wake();  // only the scan starts threads
}

void ConferenceGatherer::Work() {
  uint64_t first = 0, end = 0;
  uint64_t localCallNs = 0;  // how long this worker's last close took
  while (ring_.Claim(&first, &end)) {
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
        ring_.Publish(number, nothing);
      }
      break;
    }
  }
  ring_.Ended();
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
    const bool ending = ring_.Stopping() || InterruptPending();
    if (!ending && at + kConfDefRecordSize <= block.size()) {
      gathered.record = block.substr(at, kConfDefRecordSize);
      GatherConference(number, gathered.record, &gathered, localCallNs);
    }
    ring_.Publish(number, gathered);
    *next = number + 1;
  }
}

// The work for one conference: what its counters will read, gathered in their order,
// its round trips measured, and, where the scan takes finished counts, counted.
void ConferenceGatherer::GatherConference(uint64_t number, std::string_view bytes,
                                          GatheredConference* out, uint64_t* localCallNs) {
  ConfDefRecord record = DecodeConfDef(bytes);
  const auto n = static_cast<int64_t>(number);
  if (EntryOf(options_, board_, n, record).fate != ConferenceFate::kEntered) return;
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
