// SPDX-License-Identifier: MIT
#include "collect/conference_gather.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <span>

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
// to spare; and the sampler's times.
constexpr int kScanDescriptors = 13;

// How often the sampler takes its times while the scan waits. What they tell is the
// machine's, not the worker's, so one worker takes them, each a read through a
// descriptor it keeps (a tracer that slows the run a hundredfold meets many samples).
constexpr uint64_t kSampleNs = 4'000'000;
// What a conference's calls wait at least where they wait for a disk or a server.
constexpr uint64_t kWaitedNs = 50'000;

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

// What a file's calls waited (for a disk or a server): what they took beyond as many
// calls that ask neither (the close of a file only read, as this worker's last one
// took), so a machine that is only slow at every call (a tracer, a busy processor)
// shows none. *local is what they take where nothing waits.
uint64_t CallWaits(const GatheredFile& file, uint64_t* localCallNs, uint64_t* local) {
  if (file.closeNs) *localCallNs = file.closeNs;
  *local = static_cast<uint64_t>(std::max(file.calls, 1)) * *localCallNs;
  if (*localCallNs == 0) return 0;  // nothing to tell them apart by yet
  return file.callsNs > *local ? file.callsNs - *local : 0;
}

}  // namespace

void ConferenceGatherer::MeasuredTimes::Add(const WorkerTimes& times) {
  constexpr auto kRelaxed = std::memory_order_relaxed;
  conferences.fetch_add(times.conferences, kRelaxed);
  waited.fetch_add(times.waited, kRelaxed);
  waitNs.fetch_add(times.waitNs, kRelaxed);
  elapsedNs.fetch_add(times.elapsedNs, kRelaxed);
  heldNs.fetch_add(times.heldNs, kRelaxed);
}

WorkerTimes ConferenceGatherer::MeasuredTimes::Load() const {
  constexpr auto kRelaxed = std::memory_order_relaxed;
  return {conferences.load(kRelaxed), waited.load(kRelaxed), waitNs.load(kRelaxed),
          elapsedNs.load(kRelaxed), heldNs.load(kRelaxed)};
}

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
  ring_.SetChunkRecords(ChunkRecords({}));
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

// The facts as they are now: the scan's wait, if it waits, and what the workers measured.
PoolFacts ConferenceGatherer::FactsNow() const {
  PoolFacts now = facts_;
  if (ring_.ScanWaits()) {
    now.scanWaitingOn = waitBase_.load(std::memory_order_relaxed);
    now.firstRecords = waitFirst_.load(std::memory_order_relaxed);
  }
  now.measured = measured_.Load();
  return now;
}

void ConferenceGatherer::ScanWaiting(uint64_t number, bool begins) {
  if (begins) {
    waitBase_.store(Workers(), std::memory_order_relaxed);
    waitFirst_.store(number < GatherRing::kResumeAhead, std::memory_order_relaxed);
    Want(PoolWorkers(FactsNow()));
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

void ConferenceGatherer::Work() {
  uint64_t first = 0, end = 0;
  WorkerState state;
  if (!samplerChosen_.exchange(true, std::memory_order_relaxed)) {
    state.times.emplace();
    state.sampledAtNs = MonotonicNs();
    state.sampled = state.times->Read();
  }
  while (ring_.Claim(&first, &end)) {
    bool gathered = false;
    uint64_t next = first;
    try {
      if (!InterruptPending()) {
        GatherChunk(first, end, &next, &state);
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
                                        (end - start) * kConfDefRecordSize, &read, nullptr);
    buffer = std::move(read.bytes);
    if (!failure) block.bytes = buffer;
  });
  return block.bytes;
}

// The sampler's times since it last took them: how long it was ready to run while other
// programs had the processors. Where the kernel does not say, what neither its running
// nor its calls' waits took stands for it (a tracer's hold counts so too). It takes them
// every kSampleNs while the scan waits.
void ConferenceGatherer::Sample(WorkerState* worker) {
  if (!worker->times) return;
  const uint64_t now = MonotonicNs();
  if (now < worker->sampleDueNs) return;
  worker->sampleDueNs = now + kSampleNs;
  const ThreadTimes times = worker->times->Read();
  const uint64_t elapsed = now - worker->sampledAtNs;
  uint64_t held = times.readyNs - worker->sampled.readyNs;
  if (!times.readyKnown) {
    const uint64_t accounted = times.runningNs - worker->sampled.runningNs + worker->waitedSinceNs;
    held = elapsed > accounted ? elapsed - accounted : 0;
  }
  worker->pending.elapsedNs += elapsed;
  worker->pending.heldNs += std::min(held, elapsed);
  worker->sampledAtNs = now;
  worker->sampled = times;
  worker->waitedSinceNs = 0;
}

// What the worker measured goes to the pool, which decides its size again.
void ConferenceGatherer::AddMeasured(WorkerState* worker) {
  if (ring_.ScanWaits()) Sample(worker);
  measured_.Add(worker->pending);
  worker->pending = {};
  const PoolFacts now = FactsNow();
  ring_.SetChunkRecords(ChunkRecords(now.measured));
  if (Want(PoolWorkers(now))) ring_.Wake();  // only the scan starts threads
}

// A conference's calls waited waitNs, beyond the localNs they take where nothing waits.
// One whose calls waited longer than a read of a disk or a round trip to a server, and
// longer than they take again, waited for one; a tracer's slowness at every call, or a
// preempted call now and then, does not show so.
void ConferenceGatherer::NoteWaits(WorkerState* worker, uint64_t waitNs, uint64_t localNs) {
  worker->pending.conferences += 1;
  worker->pending.waited += waitNs >= std::max(localNs, kWaitedNs);
  worker->pending.waitNs += waitNs;
  worker->waitedSinceNs += waitNs;
  // While the scan waits, the pool hears of each conference: on a share a chunk takes long.
  if (ring_.ScanWaits()) AddMeasured(worker);
}

// A chunk's conferences, in order.
void ConferenceGatherer::GatherChunk(uint64_t first, uint64_t end, uint64_t* next,
                                     WorkerState* worker) {
  const std::string_view block = Definitions(first);
  const uint64_t blockFirst = first / kBlockRecords * kBlockRecords;
  for (uint64_t number = first; number < end; ++number) {
    GatheredConference gathered;
    size_t at = static_cast<size_t>((number - blockFirst) * kConfDefRecordSize);
    // A run that is ending does not wait for a chunk's round trips on a slow share.
    const bool ending = ring_.Stopping() || InterruptPending();
    if (!ending && at + kConfDefRecordSize <= block.size()) {
      gathered.record = block.substr(at, kConfDefRecordSize);
      GatherConference(number, gathered.record, &gathered, worker);
    }
    ring_.Publish(number, gathered);
    *next = number + 1;
  }
  AddMeasured(worker);
}

// The work for one conference: what its counters will read, gathered in their order,
// its calls' waits measured, and, where the scan takes finished counts, counted.
void ConferenceGatherer::GatherConference(uint64_t number, std::string_view bytes,
                                          GatheredConference* out, WorkerState* worker) {
  ConfDefRecord record = DecodeConfDef(bytes);
  const auto n = static_cast<int64_t>(number);
  if (EntryOf(options_, board_, n, record).fate != ConferenceFate::kEntered) return;
  // Gathered into the worker's own files, whose room the next conference takes again;
  // only an unfinished conference's go to the scan.
  uint64_t waitNs = 0, localNs = 0, files = 0;
  size_t gathered = 0;
  for (const ListCounter& counter : ListCounters()) {
    const std::string& path = record.*counter.path;
    if (path.empty()) continue;
    ++files;
    GatheredFile& file = worker->files[gathered];
    if (!gathering_.Gather(path, counter.sizeOnly, 0, counter.headBytes, &file, &worker->memo)) {
      ++gathered;
    }
    uint64_t local = 0;
    waitNs += CallWaits(file, &worker->localCallNs, &local);
    localNs += local;
  }
  if (files > 0) NoteWaits(worker, waitNs, localNs);
  const std::span<GatheredFile> found(worker->files.data(), gathered);
  ListCounts counts;
  if (finish_ && CountGathered(record, found, &counts)) {
    out->counts = std::move(counts);
  } else {
    out->files.assign(std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  }
}

}  // namespace tamzo
