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
#include "results.h"

namespace fs = std::filesystem;
namespace boardgen = tamzo::boardgen;
using boardgen::BenchLayout;

namespace tamzo::bench {
namespace {

// The message starts with a line end because Progress may have left an unfinished line on the
// terminal.
[[noreturn]] void Fatal(const std::string& what) {
  std::fprintf(stderr, "\ntamzo_bench: %s\n", what.c_str());
  std::exit(1);
}

// ---------------------------------------------------------------------------------------
// The boards.

// Host paths of a generated board for the baselines (board_info.h).
void WriteInfo(const boardgen::Board& board, const boardgen::WrittenBoard& written,
               const fs::path& info) {
  // The file has no labels, so the order of the lines carries the meaning: five single paths or
  // settings, then the counted input files, then the counted conferences with one line each.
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
  // Lists the directory as it is right after generation, before tamzo's first run, so files that
  // tamzo adds later are not among the inputs.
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
      // A list that was not written leaves its field empty but keeps its separator. Without doors
      // the line reads base, tab, bulletins, tab, tab, directories.
      if (list.state == boardgen::ListState::kWritten) {
        out << host(board.ListPath(conference, kind));
      }
      out << (kind == ListKind::kDirectories ? '\n' : '\t');
    }
  }
}

// The files kept beside the tree are named by adding a suffix to this path, so two boards share
// none unless both layout and size are the same.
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
    // This is the child: whatever memory the generator takes goes back with its exit, and the
    // parent learns the paths from the info file.
    boardgen::Board generated = boardgen::MakeBenchBoard(size, layout);
    boardgen::WrittenBoard written = boardgen::WriteBoard(generated, board.dir);
    WriteInfo(generated, written, InfoPath(board.dir));
    // Leaves without exit handlers and without flushing the stdio buffers copied from the parent,
    // whose text would otherwise come out twice. WriteInfo has closed its file by then.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal, as after an exception nobody caught, has no exit status, so
  // WIFEXITED is asked first.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Fatal("generating the board " + board.Name() + " failed");
  }
  // The file list is left out (false): the parent does not need it, and it grows with the board.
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

// A launch of tamzo on this board with the extra arguments, if any. MeasureShare and UnderShim
// append further settings to its environment.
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

// The arguments are the four that main recognises as a baseline. Each kind has an output file of
// its own, from which ReadFloorParts later takes the floor's times.
Launch BaselineLaunch(const Options& options, const Board& board, const std::string& kind) {
  Launch launch;
  launch.argv = {options.self, "--baseline", kind, board.dir.string()};
  launch.output = board.dir.string() + "." + kind + ".out";
  return launch;
}

// Works on its own copy of the launch, so the plain one can still be used. The loader puts the
// library into the process through LD_PRELOAD; the root and the delay reach it as environment
// settings.
Launch UnderShim(const Options& options, const Board& board, Launch launch) {
  launch.env.emplace_back("LD_PRELOAD", options.shim);
  launch.env.emplace_back("TAMZO_LATENCY_ROOT", board.dir.string());
  launch.env.emplace_back("TAMZO_LATENCY_US", std::to_string(options.latencyMicros));
  return launch;
}

// Gives back only runs that ended with status 0. Any other status ends the bench, since the time
// of a failed run would spoil the medians.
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
  // Takes up the labels between the values; what FactsMain prints and what is read here must keep
  // the same order.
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
  // The full run's sums must be taken before the sort-only run writes the menu again. They are
  // what every later comparison refers to.
  board.sums = RunFacts(options, board);
  RunChecked(TamzoLaunch(options, board, {kSortSwitch}),
             std::string("tamzo ") + kSortSwitch + " on " + board.Name());
  // Only the menu is kept from the second facts run, to show that sorting the kept table gives the
  // full run's menu.
  board.sortMenu = RunFacts(options, board).menu;
  const fs::path scratch = board.info.Scratch();
  // Floor expects these two directories, under these names, and does not create them.
  fs::create_directories(scratch / "gen");
  fs::create_directories(scratch / "korvath");
  const auto overwrite = fs::copy_options::overwrite_existing;
  // With old files in place, each of the floor's renames replaces a file instead of creating a
  // name, from the first run on.
  fs::copy_file(board.info.menu, scratch / "gen" / "CNFN", overwrite);
  fs::copy_file(board.info.menu + ".TXT", scratch / "gen" / "CNFN.TXT", overwrite);
  fs::copy_file(board.info.database, scratch / "korvath" / "CMENU.MDB", overwrite);
  return board;
}

// ---------------------------------------------------------------------------------------
// The sides and the rounds.

Launch SideLaunch(const Options& options, const Board& board, int side) {
  if (side == kFull) return TamzoLaunch(options, board);
  if (side == kSort) return TamzoLaunch(options, board, {kSortSwitch});
  return BaselineLaunch(options, board, kSideNames[static_cast<size_t>(side)]);
}

// Reads the output of the floor run that has just ended; the next floor run on this board uses the
// same file, so it must be called in between.
void ReadFloorParts(const Launch& launch, BoardSamples& samples) {
  std::ifstream in(launch.output);
  std::string sum, rows, word;
  double parts[3] = {};
  in >> sum >> rows >> word >> parts[0] >> word >> parts[1] >> word >> parts[2];
  for (size_t i = 0; i < 3; ++i) samples.floorParts[i].push_back(parts[i]);
}

void Progress(const char* what, int round, int rounds) {
  // The carriage return lets each call write over the last one, and the trailing blanks cover what
  // a longer text left. The round counts from 0 and is shown from 1.
  std::fprintf(stderr, "\r%s: round %d of %d   ", what, round + 1, rounds);
  if (round + 1 == rounds) std::fprintf(stderr, "\n");
}

MainResults MeasureRounds(const Options& options, const std::vector<Board>& boards) {
  MainResults results;
  results.boards.resize(boards.size());
  // Round -1 warms the cache for every side and is not counted.
  for (int round = -1; round < options.rounds; ++round) {
    if (round >= 0) {
      // Samples the machine for 0.2 s while none of the sides runs, so that the report can show
      // how busy it was apart from the bench.
      results.idleBetweenRounds.push_back(IdleCores(0.2));
      Progress("timing", round, options.rounds);
    }
    for (size_t b = 0; b < boards.size(); ++b) {
      for (int step = 0; step < kSides; ++step) {
        // Round 3 runs the sides 3 to 7 and then 0 to 2, and round 8 starts at 0 again, so no side
        // always follows a pause or the same place in the round. The max keeps the warming round's
        // -1 from giving a negative index.
        const int side = (step + std::max(round, 0)) % kSides;
        Launch launch = SideLaunch(options, boards[b], side);
        RunTime run =
            RunChecked(launch, std::string(kSideNames[static_cast<size_t>(side)]) + " on " +
                                   boards[b].Name());
        // The warming run has still been checked for its status; only its time is dropped.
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
  // Result i belongs to launch i, whatever the order of the runs, and its values are in round
  // order, so the results can go to Ratios. There is no warming round: the boards have been run on
  // before.
  std::vector<std::vector<double>> seconds(launches.size());
  for (int round = 0; round < rounds; ++round) {
    Progress(what, round, rounds);
    for (size_t step = 0; step < launches.size(); ++step) {
      const size_t i = (step + static_cast<size_t>(round)) % launches.size();
      // onTerminal must have one entry for each launch.
      RunTime run = onTerminal[i] ? RunOnTerminal(launches[i]) : Run(launches[i]);
      if (run.status != 0) {
        Fatal(std::string(what) + ": " + launches[i].argv[0] + " ended with status " +
              std::to_string(run.status));
      }
      // Keeps the count of the last terminal run, not a sum over the rounds.
      if (onTerminal[i] && drawn) *drawn = run.drawn;
      seconds[i].push_back(run.seconds);
    }
  }
  return seconds;
}

// ---------------------------------------------------------------------------------------
// The other measures.

CallCounts MeasureSystemCalls(const Options& options, const Board& board) {
  CallCounts counts;
  const fs::path summary = board.dir.string() + ".strace";
  // The runs share one summary file, so they go one after another.
  auto calls = [&](int side) { return CountSystemCalls(SideLaunch(options, board, side), summary); };
  SystemCalls start = calls(kStart), tamzo = calls(kFull);
  SystemCalls read = calls(kRead), minimal = calls(kMin1), floor = calls(kFloor);
  const double n = board.size;
  // tamzo's count keeps its own start-up calls, which weigh less the larger the board is. Only the
  // baselines are reduced below.
  if (tamzo.total >= 0) counts.tamzo = static_cast<double>(tamzo.total) / n;
  counts.tamzoTop = tamzo.top;
  // Without the count of start the baselines' calls cannot be reduced, so they stay NaN; tamzo's
  // figures above are kept.
  if (start.total < 0) return counts;
  // A baseline's calls less those of starting and loading the board's file list.
  auto less = [&](const SystemCalls& c) {
    // With 30,250 calls, 250 of them in start, and 10,000 conferences this gives 3.00.
    return c.total < 0 ? NAN : static_cast<double>(c.total - start.total) / n;
  };
  counts.read = less(read);
  counts.minimal = less(minimal);
  counts.floor = less(floor);
  return counts;
}

ShareResult MeasureShare(const Options& options, const Board& board) {
  // The positions matter below: 0 is the full run, 1 is min-1, and the extra thread counts follow
  // from 2 on.
  std::vector<Launch> launches = {UnderShim(options, board, TamzoLaunch(options, board)),
                                  UnderShim(options, board, BaselineLaunch(options, board, "min-1"))};
  for (int threads : options.shareThreads) {
    Launch launch = UnderShim(options, board, TamzoLaunch(options, board));
    launch.env.emplace_back("KORVATH_THREADS", std::to_string(threads));
    launches.push_back(launch);
  }
  const std::string what = "share, " + board.Name();
  // Every launch writes to its file; the terminal's cost is measured elsewhere.
  auto seconds = Alternate(launches, std::vector<bool>(launches.size(), false),
                           options.shareRounds, what.c_str());
  ShareResult result;
  result.board = board.Name();
  result.full = Of(seconds[0]);
  result.minimal = Of(seconds[1]);
  result.ratio = Of(Ratios(seconds[0], seconds[1]));
  for (size_t i = 0; i < options.shareThreads.size(); ++i) {
    // Entry i of shareThreads is launch i + 2. All of them are set against the same min-1 times,
    // so the thread counts can be compared with each other.
    result.threads.emplace_back(options.shareThreads[i], Of(Ratios(seconds[i + 2], seconds[1])));
  }
  return result;
}

TerminalResult MeasureTerminal(const Options& options, const Board& board) {
  const Launch launch = TamzoLaunch(options, board);
  const std::string what = "terminal, " + board.Name();
  TerminalResult result;
  // The same launch twice, first to its file and then on a terminal, so the two times of a round
  // differ by the drawing alone as far as the machine allows.
  auto seconds = Alternate({launch, launch}, {false, true}, options.rounds, what.c_str(),
                           &result.drawn);
  result.board = board.Name();
  result.toFile = Of(seconds[0]);
  result.onTerminal = Of(seconds[1]);
  std::vector<double> overhead = Ratios(seconds[1], seconds[0]);
  // Turns each round's ratio into per cent before the median is taken: 1.025 becomes 2.5. A
  // negative value means that the terminal run was the faster one.
  for (double& value : overhead) value = (value - 1) * 100;
  result.overhead = Of(overhead);
  return result;
}

// The full run's peak memory on every board and, per layout, on one of memorySize
// conferences, in runs that alternate between the boards.
std::vector<MemoryResult> MeasureMemory(const Options& options, const std::vector<Board>& boards,
                                        bool* untraced) {
  // The caller's boards come first and keep their positions; extra ones go behind them. BenchMain
  // relies on this for the growth figures and takes everything from boards.size() on as extra.
  std::vector<Board> measured = boards;
  std::vector<bool> extra(boards.size(), false);
  if (options.memorySize > 0) {
    for (BenchLayout layout : options.layouts) {
      // A layout that already has a board of this size gets no second one, so nothing is generated
      // twice.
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
      // Starts at another board each round, as the timed sides do.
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
      // Takes the largest of the runs and not the median, since a limit on memory has to hold for
      // the worst of them.
      peakKb[i] = std::max(peakKb[i], hwmKb);
      maxRssKb[i] = std::max(maxRssKb[i], run.maxRssKb);
    }
  }
  std::vector<MemoryResult> results;
  for (size_t i = 0; i < measured.size(); ++i) {
    // Both figures come in units of 1024 bytes: 32768 becomes 32.0 MB.
    results.push_back({measured[i], static_cast<double>(peakKb[i]) / 1024.0,
                       static_cast<double>(maxRssKb[i]) / 1024.0, Of(seconds[i])});
    // Extra boards go as soon as they are measured; the caller's boards are still needed and are
    // left to BenchMain.
    if (extra[i] && !options.keep) RemoveBoard(measured[i]);
  }
  return results;
}

// ---------------------------------------------------------------------------------------
// The report.

std::vector<int> ParseNumbers(const std::string& value) {
  std::vector<int> numbers;
  for (size_t at = 0; at < value.size();) {
    size_t comma = value.find(',', at);
    // "10000,20000" gives substr(0, 5), then goes on at 6. Without a further comma the length runs
    // past the end, and substr cuts it there. An item that is not a number makes stoi throw; an
    // empty text gives an empty list, which ParseOptions refuses for the sizes.
    numbers.push_back(std::stoi(value.substr(at, comma - at)));
    at = comma == std::string::npos ? value.size() : comma + 1;
  }
  return numbers;
}

// Ends with status 2, which tells a wrong command line from a failed measurement, where Fatal
// gives 1.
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
    options.memorySize = options.shareSize = 300;
    options.rounds = options.shareRounds = options.memoryRuns = 3;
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
      {"--latency", &Options::latencyMicros},
      {"--memory", &Options::memorySize}};
  static constexpr std::pair<const char*, int Options::*> kCounts[] = {
      // at least 1
      {"--rounds", &Options::rounds},
      {"--share-rounds", &Options::shareRounds},
      {"--memory-runs", &Options::memoryRuns}};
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
  if (flag == "--sizes" || flag == "--share-threads") {
    (flag == "--sizes" ? options.sizes : options.shareThreads) = ParseNumbers(value);
  } else if (flag == "--layouts") {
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

// Takes the first figure of the file, the average over one minute. It stays NaN if the file cannot
// be opened.
double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double load = NAN;
  in >> load;
  return load;
}

// The seconds each part of the bench took, for choosing options.
class Phases {
 public:
  void Done(const char* name) {
    const double now = Now();
    phases_.emplace_back(name, now - last_);
    last_ = now;
  }
  void Print() const {
    std::printf("\nbench took %.0f s:", Now() - started_);
    for (size_t i = 0; i < phases_.size(); ++i) {
      std::printf("%s %s %.0f s", i ? "," : "", phases_[i].first, phases_[i].second);
    }
    std::printf("\n");
  }

 private:
  double started_ = Now();
  double last_ = started_;
  std::vector<std::pair<const char*, double>> phases_;
};

std::vector<Board> PrepareBoards(const Options& options) {
  std::vector<Board> boards;
  for (BenchLayout layout : options.layouts) {
    for (int size : options.sizes) boards.push_back(PrepareBoard(options, layout, size));
  }
  return boards;
}

std::vector<CallCounts> MeasureSystemCalls(const Options& options,
                                           const std::vector<Board>& boards) {
  std::vector<CallCounts> calls(boards.size());
  std::fprintf(stderr, "counting system calls ...\n");
  for (size_t b = 0; b < boards.size(); ++b) calls[b] = MeasureSystemCalls(options, boards[b]);
  return calls;
}

std::vector<TerminalResult> MeasureTerminals(const Options& options,
                                             const std::vector<Board>& boards) {
  std::vector<TerminalResult> terminals;
  for (const Board& board : boards) {
    if (board.size == options.sizes.front()) terminals.push_back(MeasureTerminal(options, board));
  }
  return terminals;
}

// korvath-setup --check goes through the full run's stages writing nothing: it should
// take no longer than the run.
CheckResult MeasureCheck(const Options& options, const Board& board) {
  Launch check = TamzoLaunch(options, board);
  check.argv = {(fs::path(options.tamzo).parent_path() / "korvath-setup").string(), "--check"};
  check.output = board.dir.string() + ".check.out";
  const std::string what = "check, " + board.Name();
  auto seconds =
      Alternate({check, TamzoLaunch(options, board)}, {false, false}, options.rounds, what.c_str());
  return {board.Name(), Of(seconds[0]), Of(seconds[1]), Of(Ratios(seconds[0], seconds[1]))};
}

std::vector<CheckResult> MeasureChecks(const Options& options, const std::vector<Board>& boards) {
  std::vector<CheckResult> checks;
  for (const Board& board : boards) {
    if (board.size == options.sizes.front()) checks.push_back(MeasureCheck(options, board));
  }
  return checks;
}

// On the share's size in each layout: a board of the rounds, else one made for it.
std::vector<ShareResult> MeasureShares(const Options& options, const std::vector<Board>& boards) {
  std::vector<ShareResult> shares;
  for (BenchLayout layout : options.layouts) {
    auto known = std::find_if(boards.begin(), boards.end(), [&](const Board& board) {
      return board.layout == layout && board.size == options.shareSize;
    });
    Board board = known != boards.end() ? *known : PrepareBoard(options, layout, options.shareSize);
    shares.push_back(MeasureShare(options, board));
    if (known == boards.end() && !options.keep) RemoveBoard(board);
  }
  return shares;
}

// Every measure after the boards, each a phase.
Measures MeasureAll(const Options& options, const std::vector<Board>& boards, Phases& phases) {
  Measures m;
  m.selfRssKb = SelfRssKb();
  m.idleBefore = IdleCores(1.0);
  m.main = MeasureRounds(options, boards);
  phases.Done("rounds");
  m.strace = HaveStrace();
  m.calls = m.strace ? MeasureSystemCalls(options, boards) : std::vector<CallCounts>(boards.size());
  phases.Done("system calls");
  if (options.terminal) m.terminals = MeasureTerminals(options, boards);
  phases.Done("terminal");
  m.checks = MeasureChecks(options, boards);
  phases.Done("check");
  m.haveShim = fs::exists(options.shim);
  if (options.shareSize > 0 && m.haveShim) m.shares = MeasureShares(options, boards);
  phases.Done("share");
  m.memory = MeasureMemory(options, boards, &m.untraced);
  phases.Done("memory");
  // Every run since the first wrote the menu and the table again.
  for (const Board& board : boards) m.unchanged.push_back(RunFacts(options, board) == board.sums);
  return m;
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
  // The forms in which BaselineLaunch and RunFacts start this program again. They are tested
  // before BenchMain, whose option parser knows neither flag and would end with the usage text.
  if (argc == 4 && std::strcmp(argv[1], "--baseline") == 0) {
    return tamzo::bench::BaselineMain(argv[2], argv[3]);
  }
  if (argc == 3 && std::strcmp(argv[1], "--facts") == 0) return tamzo::bench::FactsMain(argv[2]);
  return tamzo::bench::BenchMain(argc, argv);
}
