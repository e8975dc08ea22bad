// SPDX-License-Identifier: MIT
#include "collect/gather_ring.h"

#include <algorithm>

#include "platform/program_end.h"
#include "platform/worker_thread.h"

namespace tamzo {
namespace {

// How often a scan waiting for the workers looks for a signal that came just before it
// began to wait (one that comes while it waits ends the wait at once).
constexpr int kPollMs = 100;

constexpr uint64_t kNone = ~uint64_t{0};

static_assert(GatherRing::kResumeAhead < GatherRing::kWindow);

}  // namespace

GatherRing::GatherRing(uint64_t records, uint64_t blockRecords, RingPool& pool)
    : records_(records),
      blockRecords_(blockRecords),
      pool_(pool),
      slots_(std::make_unique<Slot[]>(kWindow)),
      scanWaitsFor_(kNone) {}

bool GatherRing::Enlist() {
  MutexLock lock(mutex_);
  if (nextFirst_ >= records_) return false;
  ++running_;
  return true;
}

void GatherRing::Unlist() {
  MutexLock lock(mutex_);
  --running_;
}

void GatherRing::Wake() {
  WakeScan();
}

void GatherRing::Stop() {
  {
    MutexLock lock(mutex_);  // a waiting worker sees it at its wake-up
    stop_ = true;
  }
  room_.NotifyAll();
}

void GatherRing::SetChunkRecords(uint64_t records) {
  chunkRecords_.store(std::clamp<uint64_t>(records, 1, kChunkRecords), std::memory_order_relaxed);
}

bool GatherRing::Claim(uint64_t* first, uint64_t* end) {
  MutexLock lock(mutex_);
  if (!stop_ && nextFirst_ < records_ && nextFirst_ + kChunkRecords > taken_.load() + kWindow) {
    ++roomWaiters_;
    resumeAt_.store(nextFirst_ - kWindow / 2);
    while (!stop_ && nextFirst_ < records_ && nextFirst_ + kWindow / 2 > taken_.load() + kWindow) {
      room_.Wait(mutex_);
    }
    --roomWaiters_;
  }
  if (stop_ || nextFirst_ >= records_) return false;
  // On a share a chunk of 32 takes a tenth of a second: the last ones are shared out
  // among the workers that run, and the chunks of all of them fit in half the window, so
  // that none waits for room behind a slow one.
  const uint64_t left = records_ - nextFirst_;
  const auto running = 2 * static_cast<uint64_t>(std::max(1, running_.load()));
  const uint64_t share = std::min(left, kWindow) / running;
  const uint64_t blockEnd = (nextFirst_ / blockRecords_ + 1) * blockRecords_;
  *first = nextFirst_;
  const uint64_t most = chunkRecords_.load(std::memory_order_relaxed);
  *end = std::min({nextFirst_ + std::clamp<uint64_t>(share, 1, most), records_, blockEnd});
  nextFirst_ = *end;
  return true;
}

void GatherRing::Publish(uint64_t number, GatheredConference& gathered) {
  Slot& slot = slots_[number % kWindow];
  slot.gathered = std::move(gathered);
  slot.filled.store(number + 1);
  if (scanWaitsFor_.load() == number) WakeScan();
}

bool GatherRing::ScanWaits() const {
  return scanWaitsFor_.load(std::memory_order_relaxed) != kNone;
}

void GatherRing::Ended() {
  {
    MutexLock lock(mutex_);
    --running_;
    if (InterruptPending()) stop_ = true;
  }
  WakeScan();
}

void GatherRing::WakeScan() {
  scanWake_.fetch_add(1);
  WakeWaiters(scanWake_);
}

bool GatherRing::Filled(uint64_t number) const {
  return slots_[number % kWindow].filled.load(std::memory_order_acquire) == number + 1;
}

GatheredConference GatherRing::Take(uint64_t number) {
  if (!Filled(number)) WaitFor(number);
  GatheredConference gathered;
  Slot& slot = slots_[number % kWindow];
  // A slot not filled when the workers stopped holds nothing of this number's.
  if (slot.filled.load(std::memory_order_acquire) == number + 1) {
    gathered = std::move(slot.gathered);
    slot.gathered = {};
    slot.filled.store(0, std::memory_order_relaxed);
  }
  taken_.store(number + 1);
  // Waking the workers at every conference would cost more than the gathering.
  if ((number + 1) % kChunkRecords == 0 && roomWaiters_.load() > 0 &&
      number + 1 >= resumeAt_.load()) {
    { MutexLock lock(mutex_); }
    room_.NotifyAll();
  }
  return gathered;
}

void GatherRing::WaitFor(uint64_t number) {
  while (!Filled(number)) {
    uint64_t until = std::min(number + kResumeAhead, records_ - 1);
    if (Filled(until)) until = number;
    scanWaitsFor_.store(until);
    for (bool begins = true;; begins = false) {
      const uint32_t seen = scanWake_.load();
      pool_.ScanWaiting(number, begins);
      if (Filled(until) || Done()) break;
      WaitForChange(scanWake_, seen, kPollMs);
      if (InterruptPending()) {
        scanWaitsFor_.store(kNone);
        ThrowIfInterrupted();
      }
    }
    scanWaitsFor_.store(kNone);
    if (Done()) break;
  }
}

}  // namespace tamzo
