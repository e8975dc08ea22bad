// SPDX-License-Identifier: MIT
// Times tamzo on generated boards against baselines that do the least work a run could
// do (baselines.h), in both layouts of the bench board: lists in shared directories and
// one directory per conference. Every side, tamzo and each baseline, is a whole process
// timed from before its fork to after its wait; the sides of a board run one after
// another in rounds, each round starting at another side, and each ratio is the median
// of the per-round ratios, so that a busy machine cancels out of it as far as it can.
// Also counts system calls per conference, runs on a simulated network share (latency
// injected per metadata operation by the tamzo_latency_shim library), measures the peak
// memory, the growth from one size to the next and what drawing on a terminal costs,
// and prints checksums of the menu and the work table so that speed work can show that
// the output stayed the same.
//
// Each baseline runs in a child process (this program started again with --baseline),
// so that it is timed as tamzo is and can be traced and run under the shim like tamzo.
// Boards are generated in a forked child too, so that this process stays small: a
// forked child's ru_maxrss counts what it copied of its parent.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "baselines.h"
#include "board_info.h"
#include "boardgen/bench_board.h"
#include "boardgen/board_writer.h"
#include "processes.h"

namespace fs = std::filesystem;
namespace boardgen = tamzo::boardgen;
using boardgen::BenchLayout;

namespace tamzo::bench {
namespace {

struct Options {
  std::vector<int> sizes = {10000, 20000};
  std::vector<BenchLayout> layouts = {BenchLayout::kGrouped, BenchLayout::kPerConference};
  int rounds = 15;
  int shareSize = 10000;
  // A share's times are mostly the injected waits, which vary little from round to
  // round, and a round of min-1 there takes about 20 s at 10,000 conferences.
  int shareRounds = 5;
  std::vector<int> shareThreads;  // extra share sides: tamzo with KORVATH_THREADS set
  int latencyMicros = 500;
  int memorySize = 65535;
  int memoryRuns = 3;
  bool terminal = true;
  bool keep = false;
  std::string tamzo;
  std::string self;
  std::string shim = TAMZO_LATENCY_SHIM;
  fs::path workdir;
  std::string commandLine;
};

[[noreturn]] void Fatal(const std::string& what) {
  std::fprintf(stderr, "\ntamzo_bench: %s\n", what.c_str());
  std::exit(1);
}

// ---------------------------------------------------------------------------------------
// Statistics.

struct Stat {
  double median = NAN, min = NAN, max = NAN;
};

Stat Of(std::vector<double> values) {
  Stat stat;
  if (values.empty()) return stat;
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  stat.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  stat.min = values.front();
  stat.max = values.back();
  return stat;
}

std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> ratios;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) ratios.push_back(a[i] / b[i]);
  return ratios;
}

std::string Shown(const Stat& stat, const char* format = "%.2f") {
  if (std::isnan(stat.median)) return "n/a";
  char text[96];
  std::string f = std::string(format) + " [" + format + ", " + format + "]";
  std::snprintf(text, sizeof text, f.c_str(), stat.median, stat.min, stat.max);
  return text;
}

// ---------------------------------------------------------------------------------------
// The boards.

// Host paths of a generated board for the baselines (board_info.h).
void WriteInfo(const boardgen::Board& board, const boardgen::WrittenBoard& written,
               const fs::path& info) {
  std::ofstream out(info);
  auto host = [&](const std::string& dos) { return written.HostPath(dos).string(); };
  out << written.korvath << '\n'
      << written.korvathDrives << '\n'
      << host(board.MenuFile()) << '\n'
      << host(board.packageDir + "\\CMENU.MDB") << '\n'
      << written.root.string() << '\n';
  std::vector<std::string> inputs = {host(board.pcboardDir + "\\PCBOARD.DAT"),
                                     host(board.ConferenceFilesBase() + ".@@@"),
                                     host(board.ConferenceFilesBase() + ".ADD")};
  for (const auto& entry : fs::directory_iterator(host(board.packageDir))) {
    if (entry.is_regular_file()) inputs.push_back(entry.path().string());
  }
  out << inputs.size() << '\n';
  for (const std::string& input : inputs) out << input << '\n';
  out << board.conferences.size() << '\n';
  using boardgen::ListKind;
  for (const auto& [number, conference] : board.conferences) {
    for (ListKind kind :
         {ListKind::kMessageBase, ListKind::kBulletins, ListKind::kDoors, ListKind::kDirectories}) {
      const boardgen::ListFile& list = conference.List(kind);
      if (list.state == boardgen::ListState::kWritten) {
        out << host(board.ListPath(conference, kind));
      }
      out << (kind == ListKind::kDirectories ? '\n' : '\t');
    }
  }
}

// What the facts run found (FactsMain).
struct Checksums {
  std::string menu, text, table;
  long rows = -1;
  bool operator==(const Checksums&) const = default;
};

struct Board {
  BenchLayout layout = BenchLayout::kGrouped;
  int size = 0;
  fs::path dir;
  BoardInfo info;  // without the file list
  Checksums sums;
  std::string sortMenu;  // the menu's checksum after a sort-only run

  std::string Name() const {
    return std::string(boardgen::BenchLayoutName(layout)) + " " + std::to_string(size);
  }
};

fs::path BoardDir(const Options& options, BenchLayout layout, int size) {
  return options.workdir / (std::string(boardgen::BenchLayoutName(layout)) + "-" +
                            std::to_string(size));
}

// Generates the board in a child process, which keeps this one small.
Board GenerateBoard(const Options& options, BenchLayout layout, int size) {
  Board board;
  board.layout = layout;
  board.size = size;
  board.dir = BoardDir(options, layout, size);
  fs::remove_all(board.dir / "bench-out");  // boardgen replaces only a tree it wrote
  std::fprintf(stderr, "generating %s ...\n", board.Name().c_str());
  pid_t pid = fork();
  if (pid == 0) {
    boardgen::Board generated = boardgen::MakeBenchBoard(size, layout);
    boardgen::WrittenBoard written = boardgen::WriteBoard(generated, board.dir);
    WriteInfo(generated, written, InfoPath(board.dir));
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Fatal("generating the board " + board.Name() + " failed");
  }
  board.info = ReadBoardInfo(board.dir, false);
  fs::create_directories(board.info.Scratch());
  return board;
}

// Removes a board's tree and the files the bench keeps beside it.
void RemoveBoard(const Board& board) {
  fs::remove_all(board.dir);
  for (const char* suffix :
       {".info", ".rows", ".strace", ".tamzo.out", ".facts.out", ".check.out"}) {
    fs::remove(board.dir.string() + suffix);
  }
  for (const char* kind : {"start", "read", "min-1", "min-N", "floor", "scan"}) {
    fs::remove(board.dir.string() + "." + kind + ".out");
  }
}

// The sort-only run: order 3 and level 0, the generic menu that the full run writes, named
// in full so that tamzo has nothing to warn of.
constexpr const char* kSortSwitch = "/SORTCMD:3:0";

Launch TamzoLaunch(const Options& options, const Board& board, std::vector<std::string> args = {}) {
  Launch launch;
  launch.argv = {options.tamzo};
  launch.argv.insert(launch.argv.end(), args.begin(), args.end());
  launch.env = {{"KORVATH", board.info.korvath},
                {"KORVATH_DRIVES", board.info.drives},
                {"KORVATH_THREADS", std::nullopt}};
  launch.output = board.dir.string() + ".tamzo.out";
  return launch;
}

Launch BaselineLaunch(const Options& options, const Board& board, const std::string& kind) {
  Launch launch;
  launch.argv = {options.self, "--baseline", kind, board.dir.string()};
  launch.output = board.dir.string() + "." + kind + ".out";
  return launch;
}

Launch UnderShim(const Options& options, const Board& board, Launch launch) {
  launch.env.emplace_back("LD_PRELOAD", options.shim);
  launch.env.emplace_back("TAMZO_LATENCY_ROOT", board.dir.string());
  launch.env.emplace_back("TAMZO_LATENCY_US", std::to_string(options.latencyMicros));
  return launch;
}

RunTime RunChecked(const Launch& launch, const std::string& what) {
  RunTime run = Run(launch);
  if (run.status != 0) {
    Fatal(what + " ended with status " + std::to_string(run.status) + " (its output: " +
          launch.output.string() + ")");
  }
  return run;
}

Checksums RunFacts(const Options& options, const Board& board) {
  Launch launch;
  launch.argv = {options.self, "--facts", board.dir.string()};
  launch.output = board.dir.string() + ".facts.out";
  RunChecked(launch, "the checksums of " + board.Name());
  std::ifstream in(launch.output);
  Checksums sums;
  std::string word;
  in >> word >> sums.menu >> word >> sums.text >> word >> sums.table >> word >> sums.rows;
  return sums;
}

// Generates the board, runs tamzo on it (which warms the cache and leaves CMENU.MDB and
// the menu for the sort-only run and the baselines), takes its checksums and gives the
// floor the old files it replaces.
Board PrepareBoard(const Options& options, BenchLayout layout, int size) {
  Board board = GenerateBoard(options, layout, size);
  RunChecked(TamzoLaunch(options, board), "tamzo on " + board.Name());
  board.sums = RunFacts(options, board);
  RunChecked(TamzoLaunch(options, board, {kSortSwitch}),
             std::string("tamzo ") + kSortSwitch + " on " + board.Name());
  board.sortMenu = RunFacts(options, board).menu;
  const fs::path scratch = board.info.Scratch();
  fs::create_directories(scratch / "gen");
  fs::create_directories(scratch / "korvath");
  const auto overwrite = fs::copy_options::overwrite_existing;
  fs::copy_file(board.info.menu, scratch / "gen" / "CNFN", overwrite);
  fs::copy_file(board.info.menu + ".TXT", scratch / "gen" / "CNFN.TXT", overwrite);
  fs::copy_file(board.info.database, scratch / "korvath" / "CMENU.MDB", overwrite);
  return board;
}

// ---------------------------------------------------------------------------------------
// The sides and the rounds.

enum Side { kStart, kRead, kMin1, kMinN, kFloor, kScan, kFull, kSort, kSides };
constexpr std::array<const char*, kSides> kSideNames = {"start", "read",  "min-1", "min-N",
                                                        "floor", "scan",  "full",  "sort"};

Launch SideLaunch(const Options& options, const Board& board, int side) {
  if (side == kFull) return TamzoLaunch(options, board);
  if (side == kSort) return TamzoLaunch(options, board, {kSortSwitch});
  return BaselineLaunch(options, board, kSideNames[static_cast<size_t>(side)]);
}

// The sides of one board, each round's times in order.
struct BoardSamples {
  std::array<std::vector<double>, kSides> seconds;
  std::array<std::vector<double>, 3> floorParts;  // gather, table, durable write

  Stat RatioOf(int a, int b) const {
    return Of(Ratios(seconds[static_cast<size_t>(a)], seconds[static_cast<size_t>(b)]));
  }
  Stat TimeOf(int side) const { return Of(seconds[static_cast<size_t>(side)]); }
};

void ReadFloorParts(const Launch& launch, BoardSamples& samples) {
  std::ifstream in(launch.output);
  std::string sum, rows, word;
  double parts[3] = {};
  in >> sum >> rows >> word >> parts[0] >> word >> parts[1] >> word >> parts[2];
  for (size_t i = 0; i < 3; ++i) samples.floorParts[i].push_back(parts[i]);
}

struct MainResults {
  std::vector<BoardSamples> boards;  // as the boards
  std::vector<double> idleBetweenRounds;
};

void Progress(const char* what, int round, int rounds) {
  std::fprintf(stderr, "\r%s: round %d of %d   ", what, round + 1, rounds);
  if (round + 1 == rounds) std::fprintf(stderr, "\n");
}

MainResults MeasureRounds(const Options& options, const std::vector<Board>& boards) {
  MainResults results;
  results.boards.resize(boards.size());
  // Round -1 warms the cache for every side and is not counted.
  for (int round = -1; round < options.rounds; ++round) {
    if (round >= 0) {
      results.idleBetweenRounds.push_back(IdleCores(0.2));
      Progress("timing", round, options.rounds);
    }
    for (size_t b = 0; b < boards.size(); ++b) {
      for (int step = 0; step < kSides; ++step) {
        const int side = (step + std::max(round, 0)) % kSides;
        Launch launch = SideLaunch(options, boards[b], side);
        RunTime run =
            RunChecked(launch, std::string(kSideNames[static_cast<size_t>(side)]) + " on " +
                                   boards[b].Name());
        if (round < 0) continue;
        BoardSamples& samples = results.boards[b];
        samples.seconds[static_cast<size_t>(side)].push_back(run.seconds);
        if (side == kFloor) ReadFloorParts(launch, samples);
      }
    }
  }
  return results;
}

// Rounds of a few launches against each other: each round runs them all, starting at
// another one each round. Gives each launch's times.
std::vector<std::vector<double>> Alternate(const std::vector<Launch>& launches,
                                           const std::vector<bool>& onTerminal, int rounds,
                                           const char* what, size_t* drawn = nullptr) {
  std::vector<std::vector<double>> seconds(launches.size());
  for (int round = 0; round < rounds; ++round) {
    Progress(what, round, rounds);
    for (size_t step = 0; step < launches.size(); ++step) {
      const size_t i = (step + static_cast<size_t>(round)) % launches.size();
      RunTime run = onTerminal[i] ? RunOnTerminal(launches[i]) : Run(launches[i]);
      if (run.status != 0) {
        Fatal(std::string(what) + ": " + launches[i].argv[0] + " ended with status " +
              std::to_string(run.status));
      }
      if (onTerminal[i] && drawn) *drawn = run.drawn;
      seconds[i].push_back(run.seconds);
    }
  }
  return seconds;
}

// ---------------------------------------------------------------------------------------
// The other measures.

struct CallCounts {
  double tamzo = NAN, read = NAN, minimal = NAN, floor = NAN;  // per conference
  std::vector<std::pair<long, std::string>> tamzoTop;
};

CallCounts MeasureSystemCalls(const Options& options, const Board& board) {
  CallCounts counts;
  const fs::path summary = board.dir.string() + ".strace";
  auto calls = [&](int side) { return CountSystemCalls(SideLaunch(options, board, side), summary); };
  SystemCalls start = calls(kStart), tamzo = calls(kFull);
  SystemCalls read = calls(kRead), minimal = calls(kMin1), floor = calls(kFloor);
  const double n = board.size;
  if (tamzo.total >= 0) counts.tamzo = static_cast<double>(tamzo.total) / n;
  counts.tamzoTop = tamzo.top;
  if (start.total < 0) return counts;
  // A baseline's calls less those of starting and loading the board's file list.
  auto less = [&](const SystemCalls& c) {
    return c.total < 0 ? NAN : static_cast<double>(c.total - start.total) / n;
  };
  counts.read = less(read);
  counts.minimal = less(minimal);
  counts.floor = less(floor);
  return counts;
}

struct ShareResult {
  std::string board;
  Stat full, minimal, ratio;
  std::vector<std::pair<int, Stat>> threads;  // KORVATH_THREADS, ratio to min-1
};

ShareResult MeasureShare(const Options& options, const Board& board) {
  std::vector<Launch> launches = {UnderShim(options, board, TamzoLaunch(options, board)),
                                  UnderShim(options, board, BaselineLaunch(options, board, "min-1"))};
  for (int threads : options.shareThreads) {
    Launch launch = UnderShim(options, board, TamzoLaunch(options, board));
    launch.env.emplace_back("KORVATH_THREADS", std::to_string(threads));
    launches.push_back(launch);
  }
  const std::string what = "share, " + board.Name();
  auto seconds = Alternate(launches, std::vector<bool>(launches.size(), false),
                           options.shareRounds, what.c_str());
  ShareResult result;
  result.board = board.Name();
  result.full = Of(seconds[0]);
  result.minimal = Of(seconds[1]);
  result.ratio = Of(Ratios(seconds[0], seconds[1]));
  for (size_t i = 0; i < options.shareThreads.size(); ++i) {
    result.threads.emplace_back(options.shareThreads[i], Of(Ratios(seconds[i + 2], seconds[1])));
  }
  return result;
}

struct TerminalResult {
  std::string board;
  Stat toFile, onTerminal, overhead;  // overhead in per cent
  size_t drawn = 0;
};

TerminalResult MeasureTerminal(const Options& options, const Board& board) {
  const Launch launch = TamzoLaunch(options, board);
  const std::string what = "terminal, " + board.Name();
  TerminalResult result;
  auto seconds = Alternate({launch, launch}, {false, true}, options.rounds, what.c_str(),
                           &result.drawn);
  result.board = board.Name();
  result.toFile = Of(seconds[0]);
  result.onTerminal = Of(seconds[1]);
  std::vector<double> overhead = Ratios(seconds[1], seconds[0]);
  for (double& value : overhead) value = (value - 1) * 100;
  result.overhead = Of(overhead);
  return result;
}

// korvath-setup --check goes through the full run's stages writing nothing: it should
// take no longer than the run.
struct CheckResult {
  std::string board;
  Stat check, full, ratio;
};

CheckResult MeasureCheck(const Options& options, const Board& board) {
  Launch check = TamzoLaunch(options, board);
  check.argv = {(fs::path(options.tamzo).parent_path() / "korvath-setup").string(), "--check"};
  check.output = board.dir.string() + ".check.out";
  const std::string what = "check, " + board.Name();
  auto seconds = Alternate({check, TamzoLaunch(options, board)}, {false, false}, options.rounds,
                           what.c_str());
  return {board.Name(), Of(seconds[0]), Of(seconds[1]), Of(Ratios(seconds[0], seconds[1]))};
}

struct MemoryResult {
  Board board;
  double peakMb = NAN;    // VmHWM at its exit, the most of the runs
  double maxRssMb = NAN;  // wait4's ru_maxrss, the most of the runs
  Stat seconds;
};

// The full run's peak memory on every board and, per layout, on one of memorySize
// conferences, in runs that alternate between the boards.
std::vector<MemoryResult> MeasureMemory(const Options& options, const std::vector<Board>& boards,
                                        bool* untraced) {
  std::vector<Board> measured = boards;
  std::vector<bool> extra(boards.size(), false);
  if (options.memorySize > 0) {
    for (BenchLayout layout : options.layouts) {
      if (std::none_of(boards.begin(), boards.end(), [&](const Board& board) {
            return board.layout == layout && board.size == options.memorySize;
          })) {
        measured.push_back(PrepareBoard(options, layout, options.memorySize));
        extra.push_back(true);
      }
    }
  }
  std::vector<std::vector<double>> seconds(measured.size());
  std::vector<long> peakKb(measured.size(), 0), maxRssKb(measured.size(), 0);
  for (int round = 0; round < options.memoryRuns; ++round) {
    Progress("peak memory", round, options.memoryRuns);
    for (size_t step = 0; step < measured.size(); ++step) {
      const size_t i = (step + static_cast<size_t>(round)) % measured.size();
      long hwmKb = -1;
      const Launch launch = TamzoLaunch(options, measured[i]);
      RunTime run = RunForPeakMemory(launch, &hwmKb);
      if (run.status != 0) {
        Fatal("tamzo on " + measured[i].Name() + " (traced for its memory) ended with status " +
              std::to_string(run.status));
      }
      if (hwmKb < 0) {  // not traced (ptrace refused): wait4's figure is all there is
        hwmKb = run.maxRssKb;
        *untraced = true;
      }
      seconds[i].push_back(run.seconds);
      peakKb[i] = std::max(peakKb[i], hwmKb);
      maxRssKb[i] = std::max(maxRssKb[i], run.maxRssKb);
    }
  }
  std::vector<MemoryResult> results;
  for (size_t i = 0; i < measured.size(); ++i) {
    results.push_back({measured[i], static_cast<double>(peakKb[i]) / 1024.0,
                       static_cast<double>(maxRssKb[i]) / 1024.0, Of(seconds[i])});
    if (extra[i] && !options.keep) RemoveBoard(measured[i]);
  }
  return results;
}

// ---------------------------------------------------------------------------------------
// The report.

std::string Ms(const Stat& stat) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", stat.median * 1e3);
  return text;
}

struct GoalLine {
  std::string what;
  Stat value;
  const char* format;
  double goal;
  std::string goalText;
};

void PrintGoal(const GoalLine& line) {
  const bool known = !std::isnan(line.value.median);
  const char* verdict = !known ? "-" : line.value.median <= line.goal ? "met" : "NOT MET";
  std::string shown = known ? Shown(line.value, line.format) : "n/a";
  if (known && line.value.min == line.value.max) {
    char single[32];
    std::snprintf(single, sizeof single, line.format, line.value.median);
    shown = single;
  }
  std::printf("  %-50s %-24s %-14s %s\n", line.what.c_str(), shown.c_str(), line.goalText.c_str(),
              verdict);
}

Stat Single(double value) {
  return {value, value, value};
}

std::string Layout(const Board& board) {
  return std::string(boardgen::BenchLayoutName(board.layout));
}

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
      "                   [--rounds N] [--share N] [--share-rounds N] [--share-threads N,N...]\n"
      "                   [--latency MICROSECONDS] [--memory N] [--memory-runs N]\n"
      "                   [--no-terminal] [--tamzo PATH] [--shim PATH] [--workdir DIR] [--keep]\n"
      "--share 0 and --memory 0 leave those measures out. --quick: 300 conferences, 3 rounds.\n");
  std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  options.self = fs::canonical("/proc/self/exe").string();
  options.tamzo = (fs::path(options.self).parent_path() / "tamzo").string();
  options.workdir = fs::temp_directory_path() / "tamzo-bench";
  for (int i = 0; i < argc; ++i) options.commandLine += (i ? " " : "") + std::string(argv[i]);
  auto count = [](const std::string& value) { return std::max(1, std::stoi(value)); };
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    if (flag == "--quick") {
      options.sizes = {300};
      options.memorySize = options.shareSize = 300;
      options.rounds = options.shareRounds = options.memoryRuns = 3;
      continue;
    }
    if (flag == "--no-terminal") {
      options.terminal = false;
      continue;
    }
    if (flag == "--keep") {
      options.keep = true;
      continue;
    }
    if (i + 1 >= argc) Usage();
    std::string value = argv[++i];
    if (flag == "--sizes") {
      options.sizes = ParseNumbers(value);
    } else if (flag == "--layouts") {
      options.layouts.clear();
      for (size_t at = 0; at <= value.size();) {
        size_t comma = std::min(value.find(',', at), value.size());
        std::optional<BenchLayout> layout = boardgen::ParseBenchLayout(value.substr(at, comma - at));
        if (!layout) Usage();
        options.layouts.push_back(*layout);
        at = comma + 1;
      }
    } else if (flag == "--rounds") {
      options.rounds = count(value);
    } else if (flag == "--share") {
      options.shareSize = std::stoi(value);
    } else if (flag == "--share-rounds") {
      options.shareRounds = count(value);
    } else if (flag == "--share-threads") {
      options.shareThreads = ParseNumbers(value);
    } else if (flag == "--latency") {
      options.latencyMicros = std::stoi(value);
    } else if (flag == "--memory") {
      options.memorySize = std::stoi(value);
    } else if (flag == "--memory-runs") {
      options.memoryRuns = count(value);
    } else if (flag == "--tamzo") {
      options.tamzo = fs::absolute(value).string();
    } else if (flag == "--shim") {
      options.shim = fs::absolute(value).string();
    } else if (flag == "--workdir") {
      options.workdir = fs::absolute(value);
    } else {
      Usage();
    }
  }
  if (options.sizes.empty() || options.layouts.empty()) Usage();
  for (int size : options.sizes) {
    if (size < 1 || size > 65536) Usage();
  }
  return options;
}

void PrintHeader(const Options& options, double idleBefore, double load) {
  std::printf("tamzo bench: %s\n", options.commandLine.c_str());
  std::printf("tamzo: %s (the bench was built as %s)\n", options.tamzo.c_str(), TAMZO_BUILD_TYPE);
  std::printf(
      "machine: %d cores online, %.1f idle over 1 s before the rounds (from /proc/stat: idle\n"
      "  and iowait ticks of all cores), load average %.2f; nothing pinned\n",
      OnlineCores(), idleBefore, load);
  std::printf(
      "method: %d rounds after one that warms the cache; in each, every side of a board runs\n"
      "  once, starting at another side each round, as a whole process timed from before its\n"
      "  fork to after its wait (wall clock). Ratios: median [min, max] of the per-round ratios.\n\n",
      options.rounds);
  std::printf(
      "sides: full   tamzo, no switches (KORVATH_THREADS unset)\n"
      "       sort   tamzo /SORTCMD:3:0, the same menu from the kept CMENU.MDB\n"
      "       start  this program started as a baseline that only loads the board's file list\n"
      "              (every baseline below starts so)\n"
      "       read   open and read every input file once\n"
      "       min-1  the minimal work on one thread: stat the bulletin and directory lists, read\n"
      "              12 header bytes of the message base, count the doors list's lines, write\n"
      "              the menu's bytes\n"
      "       min-N  the same on %u threads\n"
      "       floor  min-N, then the same rows into SQLite with the five indexes (collation\n"
      "              DOSNOCASE), then the menu, its text copy and the table put in place durably\n"
      "              (temporary file written and synced, renamed, directory synced)\n"
      "       scan   one scan of TempConfTable in CMENU.MDB, sorted in memory, the menu's bytes\n"
      "              written (against sort)\n\n",
      std::max(1U, std::thread::hardware_concurrency()));
}

double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double load = NAN;
  in >> load;
  return load;
}

int BenchMain(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  fs::create_directories(options.workdir);
  const double started = Now();
  // Seconds each part of the bench took, for choosing options.
  std::vector<std::pair<const char*, double>> phases;
  double phaseStart = started;
  auto phase = [&](const char* name) {
    phases.emplace_back(name, Now() - phaseStart);
    phaseStart = Now();
  };
  const double load = LoadAverage();

  std::vector<Board> boards;
  for (BenchLayout layout : options.layouts) {
    for (int size : options.sizes) boards.push_back(PrepareBoard(options, layout, size));
  }
  phase("boards");
  const long selfRssKb = SelfRssKb();
  const double idleBefore = IdleCores(1.0);
  MainResults main = MeasureRounds(options, boards);
  phase("rounds");

  std::vector<CallCounts> calls(boards.size());
  const bool strace = HaveStrace();
  if (strace) {
    std::fprintf(stderr, "counting system calls ...\n");
    for (size_t b = 0; b < boards.size(); ++b) calls[b] = MeasureSystemCalls(options, boards[b]);
  }
  phase("system calls");
  std::vector<TerminalResult> terminals;
  if (options.terminal) {
    for (const Board& board : boards) {
      if (board.size == options.sizes.front()) terminals.push_back(MeasureTerminal(options, board));
    }
  }
  phase("terminal");
  std::vector<CheckResult> checks;
  for (const Board& board : boards) {
    if (board.size == options.sizes.front()) checks.push_back(MeasureCheck(options, board));
  }
  phase("check");
  std::vector<ShareResult> shares;
  const bool haveShim = fs::exists(options.shim);
  if (options.shareSize > 0 && haveShim) {
    for (BenchLayout layout : options.layouts) {
      auto known = std::find_if(boards.begin(), boards.end(), [&](const Board& board) {
        return board.layout == layout && board.size == options.shareSize;
      });
      Board board = known != boards.end() ? *known : PrepareBoard(options, layout, options.shareSize);
      shares.push_back(MeasureShare(options, board));
      if (known == boards.end() && !options.keep) RemoveBoard(board);
    }
  }
  phase("share");
  bool untraced = false;
  std::vector<MemoryResult> memory = MeasureMemory(options, boards, &untraced);
  phase("memory");
  // Every run since the first wrote the menu and the table again.
  std::vector<bool> unchanged;
  for (const Board& board : boards) unchanged.push_back(RunFacts(options, board) == board.sums);

  PrintHeader(options, idleBefore, load);
  Stat idle = Of(main.idleBetweenRounds);
  std::printf("idle cores between the rounds (0.2 s each): median %.1f, min %.1f, max %.1f\n",
              idle.median, idle.min, idle.max);
  std::printf("this process had %.1f MB resident when it started the children\n\n",
              static_cast<double>(selfRssKb) / 1024.0);

  std::printf("Times, median ms over the rounds\n");
  std::printf("%-15s %6s", "layout", "confs");
  for (const char* side : kSideNames) std::printf(" %8s", side);
  std::printf("\n");
  for (size_t b = 0; b < boards.size(); ++b) {
    std::printf("%-15s %6d", Layout(boards[b]).c_str(), boards[b].size);
    for (int side = 0; side < kSides; ++side) {
      std::printf(" %8s", Ms(main.boards[b].TimeOf(side)).c_str());
    }
    std::printf("\n");
  }

  const std::array<std::pair<int, int>, 5> ratios = {
      {{kFull, kRead}, {kFull, kMin1}, {kFull, kFloor}, {kSort, kScan}, {kFull, kMinN}}};
  std::printf("\nRatios, median [min, max] of the per-round ratios\n%-15s %6s", "layout", "confs");
  for (const auto& [a, b] : ratios) {
    std::printf("  %-20s", (std::string(kSideNames[static_cast<size_t>(a)]) + "/" +
                            kSideNames[static_cast<size_t>(b)])
                               .c_str());
  }
  std::printf("\n");
  for (size_t b = 0; b < boards.size(); ++b) {
    std::printf("%-15s %6d", Layout(boards[b]).c_str(), boards[b].size);
    for (const auto& [x, y] : ratios) std::printf("  %-20s", Shown(main.boards[b].RatioOf(x, y)).c_str());
    std::printf("\n");
  }

  std::printf("\nThe floor's parts, median ms, timed inside its process (for information only):\n");
  for (size_t b = 0; b < boards.size(); ++b) {
    const BoardSamples& s = main.boards[b];
    std::printf("  %-22s gather %s, table %s, durable write %s\n", boards[b].Name().c_str(),
                Ms(Of(s.floorParts[0])).c_str(), Ms(Of(s.floorParts[1])).c_str(),
                Ms(Of(s.floorParts[2])).c_str());
  }

  // Growth from one size to the next, per layout: the full run's per-round ratio, and
  // the ratio of its peak memory.
  struct Growth {
    std::string what;
    double sizes;
    Stat time, read;
    double memory;
  };
  std::vector<Growth> growths;
  // MeasureMemory gives the boards first, in their order.
  for (size_t b = 1; b < boards.size(); ++b) {
    if (boards[b].layout != boards[b - 1].layout) continue;
    const BoardSamples &small = main.boards[b - 1], &large = main.boards[b];
    growths.push_back({Layout(boards[b]) + " " + std::to_string(boards[b - 1].size) + " -> " +
                           std::to_string(boards[b].size),
                       static_cast<double>(boards[b].size) / boards[b - 1].size,
                       Of(Ratios(large.seconds[kFull], small.seconds[kFull])),
                       Of(Ratios(large.seconds[kRead], small.seconds[kRead])),
                       memory[b].peakMb / memory[b - 1].peakMb});
  }
  if (!growths.empty()) std::printf("\nGrowth of the full run (per-round ratio of its times; peak memory)\n");
  for (const Growth& g : growths) {
    std::printf("  %-32s time x%s, memory x%.2f (read-everything x%.2f)\n", g.what.c_str(),
                Shown(g.time).c_str(), g.memory, g.read.median);
  }

  if (strace) {
    std::printf("\nSystem calls per conference (strace -c -f; a baseline's less those of start)\n");
    std::printf("  %-22s %7s %7s %7s %7s   tamzo's most frequent\n", "", "full", "read", "min-1",
                "floor");
    for (size_t b = 0; b < boards.size(); ++b) {
      const CallCounts& c = calls[b];
      std::string top;
      for (size_t i = 0; i < std::min<size_t>(6, c.tamzoTop.size()); ++i) {
        top += (i ? ", " : "") + c.tamzoTop[i].second + " " + std::to_string(c.tamzoTop[i].first);
      }
      std::printf("  %-22s %7.2f %7.2f %7.2f %7.2f   %s\n", boards[b].Name().c_str(), c.tamzo,
                  c.read, c.minimal, c.floor, top.c_str());
    }
  } else {
    std::printf("\nSystem calls per conference: n/a (needs strace)\n");
  }

  std::printf(
      "\nChecksums (SHA-256) of the menu, its text copy, and the work table's rows walked in\n"
      "insertion order and through each of its five indexes\n");
  auto printSums = [](const std::string& name, const Checksums& sums) {
    std::printf("  %-22s menu  %s\n  %-22s text  %s\n  %-22s table %s (%ld rows)\n", name.c_str(),
                sums.menu.c_str(), "", sums.text.c_str(), "", sums.table.c_str(), sums.rows);
  };
  for (const Board& board : boards) {
    printSums(board.Name(), board.sums);
    if (board.sortMenu != board.sums.menu) {
      std::printf("  %-22s the sort-only run's menu differs: %s\n", "", board.sortMenu.c_str());
    }
  }
  for (size_t i = boards.size(); i < memory.size(); ++i) {
    printSums(memory[i].board.Name(), memory[i].board.sums);
  }
  bool sortSame = std::all_of(boards.begin(), boards.end(),
                              [](const Board& b) { return b.sortMenu == b.sums.menu; });
  bool layoutsSame = true;
  for (const Board& a : boards) {
    for (const Board& b : boards) {
      if (a.size == b.size && !(a.sums == b.sums)) layoutsSame = false;
    }
  }
  std::printf("  the sort-only run's menu is the full run's: %s; the layouts give the same files: %s;\n"
              "  the same after all the runs: %s\n",
              sortSame ? "yes" : "NO", layoutsSame ? "yes" : "NO",
              std::all_of(unchanged.begin(), unchanged.end(), [](bool same) { return same; })
                  ? "yes"
                  : "NO");

  if (!terminals.empty()) {
    std::printf("\nTerminal drawing: the full run on an 80x25 pseudo-terminal against to a file\n");
  }
  for (const TerminalResult& t : terminals) {
    std::printf("  %-22s %s ms on the terminal (%zu bytes drawn), %s ms to a file: %s%%\n",
                t.board.c_str(), Ms(t.onTerminal).c_str(), t.drawn, Ms(t.toFile).c_str(),
                Shown(t.overhead, "%+.1f").c_str());
  }

  if (!checks.empty()) std::printf("\nkorvath-setup --check against the full run, median ms\n");
  for (const CheckResult& c : checks) {
    std::printf("  %-22s check %s ms, full run %s ms: check/full %s\n", c.board.c_str(),
                Ms(c.check).c_str(), Ms(c.full).c_str(), Shown(c.ratio).c_str());
  }

  if (options.shareSize > 0 && !haveShim) {
    std::printf("\nSimulated share: n/a (no latency library at %s)\n", options.shim.c_str());
  }
  if (!shares.empty()) {
    std::printf(
        "\nSimulated share: %d us per metadata operation under the board's directory, %d rounds\n",
        options.latencyMicros, options.shareRounds);
  }
  for (const ShareResult& s : shares) {
    std::printf("  %-22s full %.2f s, min-1 %.2f s: full/min-1 %s\n", s.board.c_str(), s.full.median,
                s.minimal.median, Shown(s.ratio, "%.3f").c_str());
    for (const auto& [threads, ratio] : s.threads) {
      std::printf("  %-22s with KORVATH_THREADS=%d: full/min-1 %s\n", "", threads,
                  Shown(ratio, "%.3f").c_str());
    }
  }

  std::printf(
      "\nPeak memory of the full run: its process's VmHWM as it exits (traced), the most of %d\n"
      "runs; beside it wait4's ru_maxrss, the most over the process's life, the fork's copy of\n"
      "this process included\n",
      options.memoryRuns);
  if (untraced) std::printf("  (tracing was refused: the peaks are wait4's)\n");
  for (const MemoryResult& m : memory) {
    std::printf("  %-22s %6.1f MB   (wait4 %.1f MB; median %.0f ms traced)\n",
                m.board.Name().c_str(), m.peakMb, m.maxRssMb, m.seconds.median * 1e3);
  }

  std::printf("\nGoals (medians; [min, max] of the per-round ratios)\n");
  std::vector<GoalLine> goals;
  for (size_t b = 0; b < boards.size(); ++b) {
    const BoardSamples& s = main.boards[b];
    const std::string name = ", " + boards[b].Name();
    goals.push_back({"full run / read-everything" + name, s.RatioOf(kFull, kRead), "%.2f", 0.6,
                     "at most 0.6"});
    goals.push_back({"full run / min-1" + name, s.RatioOf(kFull, kMin1), "%.2f", 0.5, "at most 0.5"});
    goals.push_back({"full run / floor" + name, s.RatioOf(kFull, kFloor), "%.2f", 1.3, "at most 1.3"});
    goals.push_back({"sort-only / scan" + name, s.RatioOf(kSort, kScan), "%.2f", 1.2, "at most 1.2"});
  }
  for (const ShareResult& s : shares) {
    goals.push_back({"share: full run / min-1, " + s.board, s.ratio, "%.3f", 0.05, "at most 0.05"});
  }
  for (size_t b = 0; b < boards.size(); ++b) {
    goals.push_back({"system calls per conference, " + boards[b].Name(), Single(calls[b].tamzo),
                     "%.2f", 10, "at most 10"});
  }
  for (size_t i = boards.size(); i < memory.size(); ++i) {
    goals.push_back({"peak memory, " + memory[i].board.Name() + " (MB)", Single(memory[i].peakMb),
                     "%.1f", 32, "at most 32"});
  }
  for (const Growth& g : growths) {
    char goal[32];
    std::snprintf(goal, sizeof goal, "at most %.2f", 1.05 * g.sizes);
    goals.push_back({"growth, time, " + g.what, g.time, "%.2f", 1.05 * g.sizes, goal});
    goals.push_back({"growth, memory, " + g.what, Single(g.memory), "%.2f", 1.05 * g.sizes, goal});
  }
  for (const TerminalResult& t : terminals) {
    goals.push_back({"terminal drawing overhead, " + t.board + " (%)", t.overhead, "%+.1f", 3,
                     "at most 3"});
  }
  for (const CheckResult& c : checks) {
    goals.push_back({"check / full run, " + c.board, c.ratio, "%.2f", 1.0, "at most 1.0"});
  }
  for (const GoalLine& goal : goals) PrintGoal(goal);

  if (!options.keep) {
    for (const Board& board : boards) RemoveBoard(board);
  }
  phase("cleaning up");
  std::printf("\nbench took %.0f s:", Now() - started);
  for (size_t i = 0; i < phases.size(); ++i) {
    std::printf("%s %s %.0f s", i ? "," : "", phases[i].first, phases[i].second);
  }
  std::printf("\n");
  return 0;
}

}  // namespace
}  // namespace tamzo::bench

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--baseline") == 0) {
    return tamzo::bench::BaselineMain(argv[2], argv[3]);
  }
  if (argc == 3 && std::strcmp(argv[1], "--facts") == 0) return tamzo::bench::FactsMain(argv[2]);
  return tamzo::bench::BenchMain(argc, argv);
}
