// SPDX-License-Identifier: MIT
// What the bench measures and reports: its options, the boards it generated, and the
// figures each measure gives (bench.cc measures, report.cc prints).
#pragma once

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "board_info.h"
#include "boardgen/bench_board.h"

namespace tamzo::bench {

struct Options {
  std::vector<int> sizes = {10000, 20000};
  std::vector<boardgen::BenchLayout> layouts = {boardgen::BenchLayout::kGrouped,
                                                boardgen::BenchLayout::kPerConference};
  int rounds = 15;
  // The rounds that time the bare gather at each thread count to find its fastest.
  int limitRounds = 3;
  int coldSize = 10000;
  int coldRounds = 7;
  std::vector<int> coldThreads;  // extra cold sides: tamzo with KORVATH_THREADS set
  int shareSize = 10000;
  // A share's times are mostly the injected waits, which vary little from round to
  // round, and a round of min-1 there takes about 30 s at 10,000 conferences and 0.5 ms
  // (120 s at 2 ms).
  int shareRounds = 3;
  std::vector<int> shareThreads;  // extra share sides: tamzo with KORVATH_THREADS set
  std::vector<int> latencies = {500, 2000};  // microseconds, one share for each
  int memorySize = 65535;
  int memoryRuns = 3;
  bool terminal = true;
  bool keep = false;
  std::string tamzo;
  std::string self;
  std::string shim = TAMZO_LATENCY_SHIM;
  std::filesystem::path workdir;
  std::string commandLine;
};

// Statistics.

struct Stat {
  double median = NAN, min = NAN, max = NAN;
};

/// The median, the least and the most of the values.
Stat Of(std::vector<double> values);
/// a[i] / b[i], round by round.
std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b);
/// "median [min, max]" in format; "n/a" where nothing was measured.
std::string Shown(const Stat& stat, const char* format = "%.2f");

// What the facts run found (FactsMain).
struct Checksums {
  std::string menu, text, table;
  long rows = -1;
  bool operator==(const Checksums&) const = default;
};

struct Board {
  boardgen::BenchLayout layout = boardgen::BenchLayout::kGrouped;
  int size = 0;
  std::filesystem::path dir;
  BoardInfo info;  // without the file list
  Checksums sums;
  std::string sortMenu;  // the menu's checksum after a sort-only run

  std::string Name() const {
    return std::string(boardgen::BenchLayoutName(layout)) + " " + std::to_string(size);
  }
};

enum Side { kStart, kRead, kMin1, kMinN, kLimit, kFloor, kScan, kFull, kSort, kSides };
inline constexpr std::array<const char*, kSides> kSideNames = {
    "start", "read", "min-1", "min-N", "limit", "floor", "scan", "full", "sort"};

// The bare gather's time at each thread count tried, and the fastest.
struct LimitThreads {
  int fastest = 1;
  std::vector<std::pair<int, Stat>> seconds;  // the median time at each count tried
};

// The sides of one board, each round's times in order (a baseline's less the loading of
// its file list).
struct BoardSamples {
  LimitThreads limit;  // the limit side runs on limit.fastest
  std::array<std::vector<double>, kSides> seconds;
  std::array<std::vector<double>, 3> floorParts;  // gather, table (overlapping), durable write

  Stat RatioOf(int a, int b) const {
    return Of(Ratios(seconds[static_cast<size_t>(a)], seconds[static_cast<size_t>(b)]));
  }
  Stat TimeOf(int side) const { return Of(seconds[static_cast<size_t>(side)]); }
};

struct MainResults {
  std::vector<BoardSamples> boards;  // as the boards
  std::vector<double> idleBetweenRounds;
};

struct CallCounts {
  double tamzo = NAN, read = NAN, minimal = NAN, limit = NAN, floor = NAN;  // per conference
  std::vector<std::pair<long, std::string>> tamzoTop;
};

// tamzo with KORVATH_THREADS set: the setting, and its per-round ratio to a baseline.
using ThreadRatios = std::vector<std::pair<int, Stat>>;

// A full run on a board whose files are not in the page cache: every side of every
// round runs after the cache was dropped.
struct ColdResult {
  std::string board;
  LimitThreads limit;                // cold, as the rounds run it
  Stat full, limitFastest, limit64;  // seconds
  Stat perLimit, perLimit64;         // full / limit at its fastest, full / limit on 64
  ThreadRatios threads;              // to limit at its fastest
  Stat idle;                         // idle cores before each round
};

// A full run on a simulated share of a given latency.
struct ShareResult {
  std::string board;
  int latencyMicros = 0;
  Stat full, minimal, limit64;  // seconds
  Stat ratio, perLimit64;       // full / min-1, full / limit on 64 threads
  ThreadRatios threads;         // to min-1
  Stat idle;
};

struct TerminalResult {
  std::string board;
  Stat toFile, onTerminal, overhead;  // overhead in per cent
  size_t drawn = 0;
};

// korvath-setup --check against the full run on the same board, in paired rounds.
struct CheckResult {
  std::string board;
  Stat check, full, ratio;
};

struct MemoryResult {
  Board board;
  double peakMb = NAN;    // VmHWM at its exit, the most of the runs
  double maxRssMb = NAN;  // wait4's ru_maxrss, the most of the runs
  Stat seconds;
};

/// Everything the bench measured besides its rounds' boards.
struct Measures {
  double load = NAN;        // the load average before the boards were made
  double idleBefore = NAN;  // idle cores before the rounds
  long selfRssKb = 0;       // this process's resident memory as it started the children
  MainResults main;
  bool strace = false;
  std::vector<CallCounts> calls;  // as the boards
  std::vector<TerminalResult> terminals;
  std::vector<CheckResult> checks;  // on the boards of the first size
  std::string coldSkipped;          // why there is no cold measure; empty when there is one
  std::vector<ColdResult> colds;
  bool haveShim = false;
  std::vector<ShareResult> shares;
  bool untraced = false;             // the peaks are wait4's: tracing was refused
  std::vector<MemoryResult> memory;  // the boards first, in their order
  std::vector<bool> unchanged;       // as the boards: the same checksums after all the runs
};

/// Prints the report: how it was measured, the times, ratios, growth, system calls,
/// checksums, terminal, share and memory figures, and each against its goal.
void PrintReport(const Options& options, const std::vector<Board>& boards,
                 const Measures& measures);

}  // namespace tamzo::bench
