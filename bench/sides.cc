// SPDX-License-Identifier: MIT
#include "sides.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>

namespace tamzo::bench {

namespace fs = std::filesystem;

// Starts the programs the bench compares, times them, and plays them against each other in rounds.
// SideContender turns a side into a launch built by TamzoLaunch or BaselineLaunch, TimeOnce runs
// it once, and Alternate gathers one time per contender and round, which FastestLimit reduces to
// medians. A baseline prints its own loading time, so its output file has to be read before
// another run of the same kind on that board. A nonzero status or a missing figure ends the
// process through Fatal, so the times returned come from runs that ended with status 0.
void Fatal(const std::string& what) {
  std::fprintf(stderr, "\ntamzo_bench: %s\n", what.c_str());
  std::exit(1);
}

Launch TamzoLaunch(const Options& options, const Board& board, std::vector<std::string> args) {
  Launch launch;
  launch.argv = {options.tamzo};
  launch.argv.insert(launch.argv.end(), args.begin(), args.end());
  launch.env = {{"KORVATH", board.info.korvath},
                {"KORVATH_DRIVES", board.info.drives},
                {"KORVATH_THREADS", std::nullopt}};
  launch.output = board.dir.string() + ".tamzo.out";
  return launch;
}

Launch TamzoOnThreads(const Options& options, const Board& board, int threads) {
  Launch launch = TamzoLaunch(options, board);
  // Relies on TamzoLaunch listing KORVATH_THREADS last; a variable added after it there would
  // receive the count instead.
  launch.env.back().second = std::to_string(threads);
  return launch;
}

Launch BaselineLaunch(const Options& options, const Board& board, const std::string& kind,
                      int threads) {
  Launch launch;
  launch.argv = {options.self, "--baseline", kind, board.dir.string()};
  if (threads > 0) launch.argv.push_back(std::to_string(threads));
  // The thread count is not part of the name, so the limit's runs on one board share a file
  // whatever their threads.
  launch.output = board.dir.string() + "." + kind + ".out";
  return launch;
}

Launch UnderShim(const Options& options, const Board& board, Launch launch, int latencyMicros) {
  launch.env.emplace_back("LD_PRELOAD", options.shim);
  launch.env.emplace_back("TAMZO_LATENCY_ROOT", board.dir.string());
  launch.env.emplace_back("TAMZO_LATENCY_US", std::to_string(latencyMicros));
  return launch;
}

RunTime RunChecked(const Launch& launch, const std::string& what) {
  RunTime run = Run(launch);
  if (run.status != 0) {
    Fatal(what + " ended with status " + std::to_string(run.status) +
          " (its output: " + launch.output.string() + ")");
  }
  return run;
}

Contender SideContender(const Options& options, const Board& board, int side, int limitThreads) {
  if (side == kFull) return {TamzoLaunch(options, board)};
  if (side == kSort) return {TamzoLaunch(options, board, {kSortSwitch})};
  // The names in kSideNames double as the baseline kinds on the command line: kMin1 is started as
  // "--baseline min-1". Renaming one changes both.
  const std::string kind = kSideNames[static_cast<size_t>(side)];
  return {BaselineLaunch(options, board, kind, side == kLimit ? limitThreads : 0), true};
}

double Printed(const Launch& launch, const std::string& key) {
  std::ifstream in(launch.output);
  for (std::string word; in >> word;) {
    double value = 0;
    // A key without a number after it puts the stream in a failed state, which ends the loop and
    // leads to Fatal.
    if (word == key && in >> value) return value;
  }
  Fatal("no " + key + " in " + launch.output.string());
}

double TimeOnce(const Contender& contender, Cache cache, const std::string& what, size_t* drawn) {
  // Dropped before each run, not once a round, since the previous contender has just read the same
  // files.
  if (cache == Cache::kCold) {
    if (std::string why = DropCaches(); !why.empty()) Fatal("dropping the cache: " + why);
  }
  RunTime run = contender.onTerminal ? RunOnTerminal(contender.launch) : Run(contender.launch);
  if (run.status != 0) {
    Fatal(what + ": " + contender.launch.argv[0] + " ended with status " +
          std::to_string(run.status) + " (its output: " + contender.launch.output.string() + ")");
  }
  if (drawn && contender.onTerminal) *drawn = run.drawn;
  // A run of 0.5 s that printed "load 0.0102" counts as 0.4898 s.
  return contender.baseline ? run.seconds - Printed(contender.launch, "load") : run.seconds;
}

void Progress(const std::string& what, int round, int rounds) {
  std::fprintf(stderr, "\r%s: round %d of %d   ", what.c_str(), round + 1, rounds);
  if (round + 1 == rounds) std::fprintf(stderr, "\n");
}

Alternated Alternate(const std::vector<Contender>& contenders, int rounds, Cache cache,
                     const std::string& what, size_t* drawn) {
  Alternated result;
  result.seconds.resize(contenders.size());
  for (int round = 0; round < rounds; ++round) {
    result.idle.push_back(IdleCores(0.2));
    Progress(what, round, rounds);
    for (size_t step = 0; step < contenders.size(); ++step) {
      // With three contenders, round 1 runs 1, 2, 0. Times are stored under i, so the result keeps
      // the contenders' order whatever the running order.
      const size_t i = (step + static_cast<size_t>(round)) % contenders.size();
      result.seconds[i].push_back(TimeOnce(contenders[i], cache, what, drawn));
    }
  }
  return result;
}

std::vector<int> LimitThreadCounts() {
  return {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, kLimitMostThreads};
}

LimitThreads FastestLimit(const Options& options, const Board& board, Cache cache) {
  const std::vector<int> counts = LimitThreadCounts();
  std::vector<Contender> contenders;
  for (int threads : counts) {
    contenders.push_back(SideContender(options, board, kLimit, threads));
  }
  const std::string what =
      std::string("limit's threads, ") + (cache == Cache::kCold ? "cold, " : "") + board.Name();
  const Alternated timed = Alternate(contenders, options.limitRounds, cache, what);
  LimitThreads limit;
  double best = 0;
  for (size_t i = 0; i < counts.size(); ++i) {
    const Stat seconds = Of(timed.seconds[i]);
    limit.seconds.emplace_back(counts[i], seconds);
    // The first count seeds best; after that only a strictly smaller median wins, so a tie keeps
    // the fewer threads, as the counts ascend.
    if (i == 0 || seconds.median < best) {
      best = seconds.median;
      limit.fastest = counts[i];
    }
  }
  return limit;
}

}  // namespace tamzo::bench
