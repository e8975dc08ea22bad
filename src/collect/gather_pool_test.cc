// SPDX-License-Identifier: MIT
#include "collect/gather_pool.h"

#include <gtest/gtest.h>

namespace tamzo {
namespace {

constexpr uint64_t kUs = 1000;  // ns

// 1000 conferences, 100 ms of the workers' time: where nothing waits, they ran it all.
WorkerTimes Running() {
  return {.conferences = 1000, .waited = 0, .waitNs = 0, .elapsedNs = 100'000 * kUs, .heldNs = 0};
}

// The same conferences, each of whose calls waited waitUs in all (a cold disk, a share),
// which is where the time went.
WorkerTimes Waiting(uint64_t waitUs) {
  return {.conferences = 1000,
          .waited = 1000,
          .waitNs = 1000 * waitUs * kUs,
          .elapsedNs = 1000 * waitUs * kUs + 10'000 * kUs,
          .heldNs = 0};
}

TEST(PoolWorkers, FixedBySettingElseGrowingWhileTheScanWaitsForWorkersWhoseCallsWait) {
  WorkerTimes busy = Running();  // ready to run for a third of their time: others ran
  busy.heldNs = busy.elapsedNs / 3;
  WorkerTimes somewhatBusy = Waiting(300);  // held a fifth of the time, but the calls wait
  somewhatBusy.heldNs = somewhatBusy.elapsedNs / 5;
  WorkerTimes traced = busy;  // every call slow, none waiting for a disk or server
  traced.waited = 10;
  WorkerTimes fewWaited = Waiting(300);
  fewWaited.waited = 400;
  WorkerTimes fewMeasured = Waiting(300);
  fewMeasured.conferences = fewMeasured.waited = 15;
  const struct {
    const char* what;
    PoolFacts facts;
    int workers;
  } cases[] = {
      {"set", {.setting = 6, .hardware = 2}, 6},
      {"set to one: none", {.setting = 1, .hardware = 8}, 0},
      {"set, waits change nothing",
       {.setting = 6, .hardware = 8, .scanWaitingOn = 6, .measured = Waiting(5000)},
       6},
      {"set, few descriptors", {.setting = 8, .descriptors = 3}, 3},
      {"set, one descriptor: none", {.setting = 8, .descriptors = 1}, 0},
      {"one core: none", {.hardware = 1}, 0},
      {"cores not known: none", {.hardware = 0}, 0},
      {"two cores start with both", {.hardware = 2}, 2},
      {"more cores start with four", {.hardware = 15}, 4},
      {"descriptors for fewer than the cores", {.hardware = 15, .descriptors = 3}, 3},
      // Calls that do not wait: the pool grows to half the cores while the scan waits.
      {"scan waits on four: doubled", {.hardware = 15, .scanWaitingOn = 4}, 8},
      {"up to half the cores", {.hardware = 15, .scanWaitingOn = 8}, 8},
      {"half of at most 16", {.hardware = 64, .scanWaitingOn = 8, .measured = Running()}, 8},
      {"few cores keep their four", {.hardware = 6, .scanWaitingOn = 4}, 4},
      {"not while the workers gather the first records",
       {.hardware = 15, .scanWaitingOn = 4, .firstRecords = true, .measured = Running()},
       4},
      {"a scan that does not wait: no growth", {.hardware = 15, .measured = Waiting(300)}, 4},
      // Calls that wait: beyond the cores, to what the waits ask, doubling at each wait.
      {"cold disk, 300 us a conference: 30",
       {.hardware = 8, .scanWaitingOn = 4, .measured = Waiting(300)},
       30},
      {"also while the first records are gathered",
       {.hardware = 8, .scanWaitingOn = 4, .firstRecords = true, .measured = Waiting(300)},
       30},
      {"still waited on by 30: doubled",
       {.hardware = 8, .scanWaitingOn = 30, .measured = Waiting(300)},
       60},
      {"still waited on by 64: 128",
       {.hardware = 8, .scanWaitingOn = 64, .measured = Waiting(300)},
       128},
      {"still waited on by 128: at most 256",
       {.hardware = 8, .scanWaitingOn = 128, .measured = Waiting(300)},
       256},
      {"share, 4 ms a conference: 256 at once",
       {.hardware = 8, .scanWaitingOn = 4, .measured = Waiting(4000)},
       256},
      {"waits, few descriptors",
       {.hardware = 8, .descriptors = 30, .scanWaitingOn = 4, .measured = Waiting(4000)},
       30},
      {"set, address space for three", {.setting = 16, .memory = 3}, 3},
      {"address space for one: none", {.hardware = 15, .memory = 1}, 0},
      {"waits, address space for twelve",
       {.hardware = 8, .memory = 12, .scanWaitingOn = 4, .measured = Waiting(4000)},
       12},
      {"small waits still double", {.hardware = 8, .scanWaitingOn = 4, .measured = Waiting(20)}, 8},
      {"waits, but the workers' time not yet measured",
       {.hardware = 8,
        .scanWaitingOn = 4,
        .firstRecords = true,
        .measured = {.conferences = 1000, .waited = 1000, .waitNs = 300'000 * kUs}},
       4},
      {"waits not yet measured enough",
       {.hardware = 8, .scanWaitingOn = 4, .firstRecords = true, .measured = fewMeasured},
       4},
      {"fewer than half the conferences waited",
       {.hardware = 8, .scanWaitingOn = 4, .firstRecords = true, .measured = fewWaited},
       4},
      // A busy machine, or a tracer: the workers were held, not waiting for their calls.
      {"busy machine: no growth", {.hardware = 15, .scanWaitingOn = 4, .measured = busy}, 4},
      {"busy machine whose calls also wait: no growth",
       {.hardware = 15,
        .scanWaitingOn = 4,
        .measured =
            [] {
              WorkerTimes m = Waiting(300);
              m.heldNs = m.elapsedNs / 3;
              return m;
            }()},
       4},
      {"a machine somewhat busy where the calls wait: grows",
       {.hardware = 8, .scanWaitingOn = 4, .measured = somewhatBusy},
       30},
      {"slow at every call (a tracer): no growth",
       {.hardware = 8, .scanWaitingOn = 4, .measured = traced},
       4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PoolWorkers(c.facts), c.workers) << c.what;
  }
}

TEST(ChunkRecords, AsManyAsTakeAMillisecondAtMost32) {
  WorkerTimes few = Waiting(300);
  few.conferences = 15;
  const struct {
    const char* what;
    WorkerTimes measured;
    uint64_t records;
  } cases[] = {
      {"not measured yet", {}, 4},
      {"few measured", few, 4},
      {"nothing waits", Running(), 32},
      {"a cold disk, 300 us a conference", Waiting(300), 3},
      {"a share, 4 ms a conference", Waiting(4000), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ChunkRecords(c.measured), c.records) << c.what;
}

}  // namespace
}  // namespace tamzo
