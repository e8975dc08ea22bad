// SPDX-License-Identifier: MIT
// The sides the bench times, how one is started, and rounds of them against each other.
#pragma once

#include <string>
#include <vector>

#include "processes.h"
#include "results.h"

namespace tamzo::bench {

/// Ends the bench with a message.
[[noreturn]] void Fatal(const std::string& what);

/// The sort-only run: order 3 and level 0, the generic menu that the full run writes, named
/// in full so that tamzo has nothing to warn of.
inline constexpr const char* kSortSwitch = "/SORTCMD:3:0";

/// tamzo on the board with args, KORVATH_THREADS unset.
Launch TamzoLaunch(const Options& options, const Board& board, std::vector<std::string> args = {});
/// tamzo with KORVATH_THREADS=threads.
Launch TamzoOnThreads(const Options& options, const Board& board, int threads);
/// This program started again as the baseline kind (baselines.h); threads for the limit.
Launch BaselineLaunch(const Options& options, const Board& board, const std::string& kind,
                      int threads = 0);
/// The launch under the latency library: the board's tree as a share of that latency.
Launch UnderShim(const Options& options, const Board& board, Launch launch, int latencyMicros);

/// Runs the launch; a status other than 0 ends the bench, naming what.
RunTime RunChecked(const Launch& launch, const std::string& what);

/// Whether each run finds the board's files in the page cache or not.
enum class Cache { kWarm, kCold };

/// One side as the rounds run it.
struct Contender {
  Launch launch;
  bool baseline = false;    ///< its time is less its loading of the file list
  bool onTerminal = false;  ///< on a pseudo-terminal (RunOnTerminal)
};
/// A side of a board: a baseline (the limit on board's samples' fastest count) or tamzo.
Contender SideContender(const Options& options, const Board& board, int side, int limitThreads);

/// The number a baseline printed after key ("load 0.0102"); ends the bench without one.
double Printed(const Launch& launch, const std::string& key);

/// The seconds of one run of the contender, a baseline's less the loading of its file
/// list; with Cache::kCold the cache is dropped first. Fills drawn for a terminal's run.
double TimeOnce(const Contender& contender, Cache cache, const std::string& what,
                size_t* drawn = nullptr);

/// Rounds of contenders against each other: each round runs them all, starting at
/// another one each round.
struct Alternated {
  std::vector<std::vector<double>> seconds;  ///< as the contenders, a time per round
  std::vector<double> idle;                  ///< idle cores before each round
};
Alternated Alternate(const std::vector<Contender>& contenders, int rounds, Cache cache,
                     const std::string& what, size_t* drawn = nullptr);

/// The most threads the limit is timed on.
inline constexpr int kLimitMostThreads = 64;
/// The thread counts of 1 to 64 that the limit is timed on to find its fastest.
std::vector<int> LimitThreadCounts();
/// The bare gather timed on each of those counts in alternating rounds, on the board as
/// it is (warm or cold), and the fastest.
LimitThreads FastestLimit(const Options& options, const Board& board, Cache cache);

/// "what: round N of M" on standard error.
void Progress(const std::string& what, int round, int rounds);

}  // namespace tamzo::bench
