// SPDX-License-Identifier: MIT
// Times tamzo on generated boards against baselines that do the least work a run could
// do (baselines.h), in both layouts of the bench board: lists in shared directories and
// one directory per conference. Every side, tamzo and each baseline, is a whole process
// timed from before its fork to after its wait, a baseline's time less what it took to
// load its file list; the sides of a board run one after another in rounds, each round
// starting at another side, and each ratio is the median of the per-round ratios, so that
// a busy machine cancels out of it as far as it can. The rounds run on a warm cache, on a
// cold one (the cache dropped before every side, as root may), and on simulated network
// shares (latency injected per operation by the tamzo_latency_shim library). Also counts
// system calls per conference, measures the peak memory, the growth from one size to the
// next and what drawing on a terminal costs, and prints checksums of the menu and the work
// table so that speed work can show that the output stayed the same.
//
// Each baseline runs in a child process (this program started again with --baseline),
// so that it is timed as tamzo is and can be traced and run under the shim like tamzo.
// Boards are generated in a forked child too, so that this process stays small: a
// forked child's ru_maxrss counts what it copied of its parent.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "baselines.h"
#include "boardgen/bench_board.h"
#include "boards.h"
#include "measures.h"
#include "results.h"

namespace fs = std::filesystem;
namespace boardgen = tamzo::boardgen;
using boardgen::BenchLayout;

namespace tamzo::bench {
namespace {

std::vector<int> ParseNumbers(const std::string& value) {
  std::vector<int> numbers;
  for (size_t at = 0; at < value.size();) {
    size_t comma = value.find(',', at);
    numbers.push_back(std::stoi(value.substr(at, comma - at)));
    at = comma == std::string::npos ? value.size() : comma + 1;
  }
  return numbers;
}

[[noreturn]] void Usage() {
  std::fprintf(
      stderr,
      "usage: tamzo_bench [--quick] [--sizes N,N...] [--layouts grouped,per-conference]\n"
      "                   [--rounds N] [--limit-rounds N] [--cold N] [--cold-rounds N]\n"
      "                   [--cold-threads N,N...] [--share N] [--share-rounds N]\n"
      "                   [--share-threads N,N...] [--latency MICROSECONDS,...] [--memory N]\n"
      "                   [--memory-runs N] [--no-terminal] [--tamzo PATH] [--shim PATH]\n"
      "                   [--workdir DIR] [--keep]\n"
      "--cold 0, --share 0 and --memory 0 leave those measures out. --quick: 300\n"
      "conferences, 3 rounds.\n");
  std::exit(2);
}

std::vector<BenchLayout> ParseLayouts(const std::string& value) {
  std::vector<BenchLayout> layouts;
  for (size_t at = 0; at <= value.size();) {
    size_t comma = std::min(value.find(',', at), value.size());
    std::optional<BenchLayout> layout = boardgen::ParseBenchLayout(value.substr(at, comma - at));
    if (!layout) Usage();
    layouts.push_back(*layout);
    at = comma + 1;
  }
  return layouts;
}

// A flag without a value; false for any other.
bool TakeSwitch(const std::string& flag, Options& options) {
  if (flag == "--quick") {
    options.sizes = {300};
    options.memorySize = options.shareSize = options.coldSize = 300;
    options.rounds = options.shareRounds = options.coldRounds = options.memoryRuns = 3;
  } else if (flag == "--no-terminal") {
    options.terminal = false;
  } else if (flag == "--keep") {
    options.keep = true;
  } else {
    return false;
  }
  return true;
}

// A flag and its value.
void TakeValue(const std::string& flag, const std::string& value, Options& options) {
  static constexpr std::pair<const char*, int Options::*> kNumbers[] = {
      {"--share", &Options::shareSize},
      {"--cold", &Options::coldSize},
      {"--memory", &Options::memorySize}};
  static constexpr std::pair<const char*, int Options::*> kCounts[] = {
      // at least 1
      {"--rounds", &Options::rounds},
      {"--limit-rounds", &Options::limitRounds},
      {"--cold-rounds", &Options::coldRounds},
      {"--share-rounds", &Options::shareRounds},
      {"--memory-runs", &Options::memoryRuns}};
  static constexpr std::pair<const char*, std::vector<int> Options::*> kLists[] = {
      {"--sizes", &Options::sizes},
      {"--cold-threads", &Options::coldThreads},
      {"--share-threads", &Options::shareThreads},
      {"--latency", &Options::latencies}};
  for (const auto& [name, field] : kNumbers) {
    if (flag != name) continue;
    options.*field = std::stoi(value);
    return;
  }
  for (const auto& [name, field] : kCounts) {
    if (flag != name) continue;
    options.*field = std::max(1, std::stoi(value));
    return;
  }
  for (const auto& [name, field] : kLists) {
    if (flag != name) continue;
    options.*field = ParseNumbers(value);
    return;
  }
  if (flag == "--layouts") {
    options.layouts = ParseLayouts(value);
  } else if (flag == "--tamzo" || flag == "--shim") {
    (flag == "--tamzo" ? options.tamzo : options.shim) = fs::absolute(value).string();
  } else if (flag == "--workdir") {
    options.workdir = fs::absolute(value);
  } else {
    Usage();
  }
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  options.self = fs::canonical("/proc/self/exe").string();
  options.tamzo = (fs::path(options.self).parent_path() / "tamzo").string();
  options.workdir = fs::temp_directory_path() / "tamzo-bench";
  for (int i = 0; i < argc; ++i) options.commandLine += (i ? " " : "") + std::string(argv[i]);
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (TakeSwitch(flag, options)) continue;
    if (i + 1 >= argc) Usage();
    TakeValue(flag, argv[++i], options);
  }
  if (options.sizes.empty() || options.layouts.empty()) Usage();
  for (int size : options.sizes) {
    if (size < 1 || size > 65536) Usage();
  }
  return options;
}

double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double load = NAN;
  in >> load;
  return load;
}

int BenchMain(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  fs::create_directories(options.workdir);
  Phases phases;
  const double load = LoadAverage();
  const std::vector<Board> boards = PrepareBoards(options);
  phases.Done("boards");
  Measures measures = MeasureAll(options, boards, phases);
  measures.load = load;
  PrintReport(options, boards, measures);
  if (!options.keep) {
    for (const Board& board : boards) RemoveBoard(board);
  }
  phases.Done("cleaning up");
  phases.Print();
  return 0;
}

}  // namespace
}  // namespace tamzo::bench

int main(int argc, char** argv) {
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--baseline") == 0) {
    const unsigned threads = argc == 5 ? static_cast<unsigned>(std::atoi(argv[4])) : 0;
    return tamzo::bench::BaselineMain(argv[2], argv[3], threads);
  }
  if (argc == 3 && std::strcmp(argv[1], "--facts") == 0) return tamzo::bench::FactsMain(argv[2]);
  return tamzo::bench::BenchMain(argc, argv);
}
