// SPDX-License-Identifier: MIT
// What the bench measures on its boards: the warm rounds of every side, the system
// calls, drawing on a terminal, runs with the cache dropped, runs on simulated shares,
// and the peak memory.
#include "measures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "boards.h"
#include "sides.h"

namespace tamzo::bench {

namespace fs = std::filesystem;
using boardgen::BenchLayout;

// Charges the time since the previous Done, or since the clock was first set, to name. The calls
// must therefore follow directly on the work they name: a forgotten one adds its time to the next
// phase. Print hands the names to printf as C strings, so they must live until then, as literals
// do.
void Phases::Done(const char* name) {
  const double now = Now();
  phases_.emplace_back(name, now - last_);
  last_ = now;
}

// The total runs from started_ to this call, not to the last Done, so it can exceed the sum of the
// phases listed after it.
void Phases::Print() const {
  std::printf("\nbench took %.0f s:", Now() - started_);
  for (size_t i = 0; i < phases_.size(); ++i) {
    std::printf("%s %s %.0f s", i ? "," : "", phases_[i].first, phases_[i].second);
  }
  std::printf("\n");
}

namespace {

// ---------------------------------------------------------------------------------------
// The warm rounds.

// One round of every side of every board, each board's starting at another side.
void TimeRound(const Options& options, const std::vector<Board>& boards, int round,
               MainResults* results) {
  for (size_t b = 0; b < boards.size(); ++b) {
    BoardSamples& samples = results->boards[b];
    for (int step = 0; step < kSides; ++step) {
      // The first side moves on by one per round, so that no side keeps the same place in the
      // order: round 0 starts at side 0, round 1 at side 1. Round -1 is raised to 0, because -1 %
      // kSides is -1 and would index before the arrays.
      const int side = (step + std::max(round, 0)) % kSides;
      // Built anew for each run, since limit.fastest changes between the warming round, which sees
      // the default, and the counted ones, which see what FastestLimit found.
      const Contender contender = SideContender(options, boards[b], side, samples.limit.fastest);
      const double seconds =
          TimeOnce(contender, Cache::kWarm,
                   std::string(kSideNames[static_cast<size_t>(side)]) + " on " + boards[b].Name());
      // Leaves before anything is stored, so the sample vectors hold counted rounds only.
      if (round < 0) continue;
      samples.seconds[static_cast<size_t>(side)].push_back(seconds);
      if (side != kFloor) continue;
      const char* parts[] = {"gather", "table", "durable"};
      for (size_t i = 0; i < 3; ++i) {
        // One entry per counted round, pushed in step with the floor's seconds, so equal indexes
        // in both belong to the same run.
        samples.floorParts[i].push_back(Printed(contender.launch, parts[i]));
      }
    }
  }
}

MainResults MeasureRounds(const Options& options, const std::vector<Board>& boards) {
  MainResults results;
  // Entry b belongs to boards[b] throughout; TimeRound indexes the vector without growing it, so
  // it needs its full size first.
  results.boards.resize(boards.size());
  // Round -1 warms the cache for every side and is not counted; the limit's thread count
  // is found on the warm cache.
  TimeRound(options, boards, -1, &results);
  // Has to come before the counted rounds, which time the limit side with the thread count stored
  // here.
  for (size_t b = 0; b < boards.size(); ++b) {
    results.boards[b].limit = FastestLimit(options, boards[b], Cache::kWarm);
  }
  for (int round = 0; round < options.rounds; ++round) {
    // Taken before the round starts, so the bench's own contenders do not count as load; there is
    // one figure per round.
    results.idleBetweenRounds.push_back(IdleCores(0.2));
    Progress("timing", round, options.rounds);
    TimeRound(options, boards, round, &results);
  }
  return results;
}

// ---------------------------------------------------------------------------------------
// The system calls and the terminal.

CallCounts MeasureSystemCalls(const Options& options, const Board& board, int limitThreads) {
  // Counts are given per unit of board.size. With 200 calls for starting and 5200 for a baseline
  // on a board of 1000, the baseline gets (5200 - 200) / 1000 = 5. The full run's count keeps its
  // starting calls. A negative total means there is no count.
  CallCounts counts;
  const fs::path summary = board.dir.string() + ".strace";
  // The sides share one summary path, so they have to be counted one after another.
  auto calls = [&](int side) {
    return CountSystemCalls(SideContender(options, board, side, limitThreads).launch, summary);
  };
  SystemCalls start = calls(kStart), tamzo = calls(kFull);
  const double n = board.size;
  if (tamzo.total >= 0) counts.tamzo = static_cast<double>(tamzo.total) / n;
  counts.tamzoTop = tamzo.top;
  // Without the starting calls there is nothing to subtract, so the baselines' fields keep their
  // defaults while tamzo's stay filled.
  if (start.total < 0) return counts;
  // A baseline's calls less those of starting and loading the board's file list.
  auto less = [&](int side) {
    const SystemCalls c = calls(side);
    // NAN marks a missing count, which a 0 would pass off as a side making no calls.
    return c.total < 0 ? NAN : static_cast<double>(c.total - start.total) / n;
  };
  counts.read = less(kRead);
  counts.minimal = less(kMin1);
  counts.limit = less(kLimit);
  counts.floor = less(kFloor);
  return counts;
}

std::vector<CallCounts> MeasureSystemCalls(const Options& options, const std::vector<Board>& boards,
                                           const MainResults& main) {
  std::vector<CallCounts> calls(boards.size());
  std::fprintf(stderr, "counting system calls ...\n");
  for (size_t b = 0; b < boards.size(); ++b) {
    // Uses the thread count found for this board in the warm rounds, so the calls counted are
    // those of the limit as it was timed.
    calls[b] = MeasureSystemCalls(options, boards[b], main.boards[b].limit.fastest);
  }
  return calls;
}

TerminalResult MeasureTerminal(const Options& options, const Board& board) {
  const Launch launch = TamzoLaunch(options, board);
  TerminalResult result;
  // The order of the list fixes the indexes below: seconds[0] is the run into a file, seconds[1]
  // the one on a terminal.
  const Alternated timed = Alternate({{launch}, {launch, false, true}}, options.rounds,
                                     Cache::kWarm, "terminal, " + board.Name(), &result.drawn);
  result.board = board.Name();
  result.toFile = Of(timed.seconds[0]);
  result.onTerminal = Of(timed.seconds[1]);
  std::vector<double> overhead = Ratios(timed.seconds[1], timed.seconds[0]);
  // Turns a ratio into the extra time in percent: 1.2 becomes 20, and a terminal run that was
  // faster gives a negative value.
  for (double& value : overhead) value = (value - 1) * 100;
  result.overhead = Of(overhead);
  return result;
}

std::vector<TerminalResult> MeasureTerminals(const Options& options,
                                             const std::vector<Board>& boards) {
  std::vector<TerminalResult> terminals;
  for (const Board& board : boards) {
    // Only boards of the first size listed are used, which gives one for each layout rather than
    // one for each board.
    if (board.size == options.sizes.front()) terminals.push_back(MeasureTerminal(options, board));
  }
  return terminals;
}

// korvath-setup --check goes through the full run's stages writing nothing: it should
// take no longer than the run.
CheckResult MeasureCheck(const Options& options, const Board& board) {
  Launch check = TamzoLaunch(options, board);
  // The program is looked for in the directory of the tamzo binary. Only the command and the
  // output change; the rest of the launch stays as TamzoLaunch set it, so both runs work under the
  // same settings.
  check.argv = {(fs::path(options.tamzo).parent_path() / "korvath-setup").string(), "--check"};
  check.output = board.dir.string() + ".check.out";
  const Alternated timed = Alternate({{check}, {TamzoLaunch(options, board)}}, options.rounds,
                                     Cache::kWarm, "check, " + board.Name());
  // The last figure is check time over full-run time, so a value above 1 means that checking took
  // longer than the run.
  return {board.Name(), Of(timed.seconds[0]), Of(timed.seconds[1]),
          Of(Ratios(timed.seconds[0], timed.seconds[1]))};
}

std::vector<CheckResult> MeasureChecks(const Options& options, const std::vector<Board>& boards) {
  std::vector<CheckResult> checks;
  for (const Board& board : boards) {
    if (board.size == options.sizes.front()) checks.push_back(MeasureCheck(options, board));
  }
  return checks;
}

// ---------------------------------------------------------------------------------------
// The cold cache and the shares.

// On a board of size in each layout: one of the rounds, else one made for it and removed
// after.
template <class Result>
std::vector<Result> OnEachLayout(const Options& options, const std::vector<Board>& boards, int size,
                                 const std::function<Result(const Board&)>& measure) {
  std::vector<Result> results;
  for (BenchLayout layout : options.layouts) {
    // A board's directory is named by layout and size alone, so preparing a second one with the
    // same pair would replace the tree the rounds use. Hence the search before PrepareBoard.
    auto known = std::find_if(boards.begin(), boards.end(), [&](const Board& board) {
      return board.layout == layout && board.size == size;
    });
    Board board = known != boards.end() ? *known : PrepareBoard(options, layout, size);
    results.push_back(measure(board));
    // A board from the rounds must stay, as later measures and the final checksum comparison still
    // need its files. Only one made here goes, unless options.keep asks for it to be left.
    if (known == boards.end() && !options.keep) RemoveBoard(board);
  }
  return results;
}

// Why runs with the cache dropped cannot be timed on board: the kernel refused to drop
// it, or said it did and kept the board's files; empty when they can.
std::string ColdProblem(const Board& board) {
  // Finds a refusal early; the second drop below is the one whose effect is tested.
  if (std::string why = DropCaches(); !why.empty()) return why;
  Slurp(board.info.menu);  // in the cache again, to see it leave
  if (std::string why = DropCaches(); !why.empty()) return why;
  const double cached = CachedShare(board.info.menu);
  // Must be tested before the threshold: NAN > 0.5 is false, so an unknown share would otherwise
  // count as a successful drop.
  if (std::isnan(cached)) return "mincore cannot tell what " + board.info.menu + " keeps cached";
  if (cached > 0.5) return "the kernel accepted the drop but kept the board's files cached";
  return "";
}

ColdResult MeasureCold(const Options& options, const Board& board) {
  ColdResult result;
  result.board = board.Name();
  // Searched again here, since the thread count that was fastest on a warm cache need not be so on
  // a cold one.
  result.limit = FastestLimit(options, board, Cache::kCold);
  // Positions matter below: 0 is the full run, 1 the limit at its fastest, 2 the limit at
  // kLimitMostThreads, and the runs of coldThreads follow from 3.
  std::vector<Contender> contenders = {{TamzoLaunch(options, board)},
                                       SideContender(options, board, kLimit, result.limit.fastest),
                                       SideContender(options, board, kLimit, kLimitMostThreads)};
  for (int threads : options.coldThreads)
    contenders.push_back({TamzoOnThreads(options, board, threads)});
  const Alternated timed =
      Alternate(contenders, options.coldRounds, Cache::kCold, "cold, " + board.Name());
  const auto& s = timed.seconds;
  result.full = Of(s[0]);
  result.limitFastest = Of(s[1]);
  result.limit64 = Of(s[2]);
  result.perLimit = Of(Ratios(s[0], s[1]));
  result.perLimit64 = Of(Ratios(s[0], s[2]));
  for (size_t i = 0; i < options.coldThreads.size(); ++i) {
    // With coldThreads {4, 8}, s[3] holds the runs on 4 threads and s[4] those on 8. Each is set
    // against the limit at its fastest, s[1].
    result.threads.emplace_back(options.coldThreads[i], Of(Ratios(s[i + 3], s[1])));
  }
  result.idle = Of(timed.idle);
  return result;
}

ShareResult MeasureShare(const Options& options, const Board& board, int latency) {
  RunChecked(TamzoLaunch(options, board), "tamzo on " + board.Name());  // the cache warmed
  // Takes the contender by value, so wrapping its launch in the shim leaves the caller's copy
  // undelayed.
  auto shared = [&](Contender contender) {
    contender.launch = UnderShim(options, board, contender.launch, latency);
    return contender;
  };
  // The same layout as in MeasureCold, but position 1 is the minimal baseline, so the ratios to
  // s[1] below, those of shareThreads included, are against it and not against the limit.
  std::vector<Contender> contenders = {
      shared({TamzoLaunch(options, board)}), shared(SideContender(options, board, kMin1, 0)),
      shared(SideContender(options, board, kLimit, kLimitMostThreads))};
  for (int threads : options.shareThreads) {
    contenders.push_back(shared({TamzoOnThreads(options, board, threads)}));
  }
  const Alternated timed = Alternate(contenders, options.shareRounds, Cache::kWarm,
                                     "share " + std::to_string(latency) + " us, " + board.Name());
  const auto& s = timed.seconds;
  ShareResult result;
  result.board = board.Name();
  result.latencyMicros = latency;
  result.full = Of(s[0]);
  result.minimal = Of(s[1]);
  result.limit64 = Of(s[2]);
  result.ratio = Of(Ratios(s[0], s[1]));
  result.perLimit64 = Of(Ratios(s[0], s[2]));
  for (size_t i = 0; i < options.shareThreads.size(); ++i) {
    result.threads.emplace_back(options.shareThreads[i], Of(Ratios(s[i + 3], s[1])));
  }
  result.idle = Of(timed.idle);
  return result;
}

void MeasureColds(const Options& options, const std::vector<Board>& boards, Measures* m) {
  m->colds = OnEachLayout<ColdResult>(options, boards, options.coldSize, [&](const Board& board) {
    // Once one board shows a problem the reason stays set, and the boards after it are neither
    // tested nor measured; they yield empty results as placeholders.
    if (m->coldSkipped.empty()) m->coldSkipped = ColdProblem(board);
    return m->coldSkipped.empty() ? MeasureCold(options, board) : ColdResult{};
  });
  if (!m->coldSkipped.empty()) {
    // Drops the placeholders and also what an earlier layout may have measured, so colds is either
    // complete or empty.
    m->colds.clear();
    std::fprintf(stderr, "cold cache: skipped (%s)\n", m->coldSkipped.c_str());
  }
}

std::vector<ShareResult> MeasureShares(const Options& options, const std::vector<Board>& boards) {
  std::vector<ShareResult> shares;
  for (int latency : options.latencies) {
    // A board made for the shares is not added to boards, so it is prepared again for each
    // latency. The results come grouped by latency, then by layout.
    std::vector<ShareResult> each = OnEachLayout<ShareResult>(
        options, boards, options.shareSize,
        [&](const Board& board) { return MeasureShare(options, board, latency); });
    shares.insert(shares.end(), each.begin(), each.end());
  }
  return shares;
}

// ---------------------------------------------------------------------------------------
// The peak memory.

// The full run's peak memory on every board and, per layout, on one of memorySize
// conferences, in runs that alternate between the boards.
std::vector<MemoryResult> MeasureMemory(const Options& options, const std::vector<Board>& boards,
                                        bool* untraced) {
  std::vector<Board> measured = boards;
  // Runs parallel to measured and marks the boards made here, which are the ones removed at the
  // end.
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
  // The cold measures dropped the cache: each board is read into it again first, so that
  // the peaks are a warm run's.
  for (const Board& board : measured) {
    RunChecked(TamzoLaunch(options, board), "tamzo on " + board.Name());
  }
  std::vector<std::vector<double>> seconds(measured.size());
  std::vector<long> peakKb(measured.size(), 0), maxRssKb(measured.size(), 0);
  for (int round = 0; round < options.memoryRuns; ++round) {
    Progress("peak memory", round, options.memoryRuns);
    for (size_t step = 0; step < measured.size(); ++step) {
      // Each round starts one board further on: with three boards, round 1 visits 1, 2, 0.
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
      // The highest peak of the runs is kept, whereas the times are all collected and summarised
      // by Of.
      peakKb[i] = std::max(peakKb[i], hwmKb);
      maxRssKb[i] = std::max(maxRssKb[i], run.maxRssKb);
    }
  }
  std::vector<MemoryResult> results;
  for (size_t i = 0; i < measured.size(); ++i) {
    // Kilobytes become megabytes here: 51200 / 1024 = 50.
    results.push_back({measured[i], static_cast<double>(peakKb[i]) / 1024.0,
                       static_cast<double>(maxRssKb[i]) / 1024.0, Of(seconds[i])});
    if (extra[i] && !options.keep) RemoveBoard(measured[i]);
  }
  return results;
}

}  // namespace

// The order matters. The bench's own memory and the idle cores are read before any run, and the
// rounds come before the system calls, which need their thread counts. Memory comes last and
// starts with a full run on every board, so the closing comparison with board.sums sees the files
// of such a run. Phases are marked even when their measure is skipped.
Measures MeasureAll(const Options& options, const std::vector<Board>& boards, Phases& phases) {
  Measures m;
  m.selfRssKb = SelfRssKb();
  m.idleBefore = IdleCores(1.0);
  m.main = MeasureRounds(options, boards);
  phases.Done("rounds");
  m.strace = HaveStrace();
  // Without strace there is still one default entry per board, so calls can be indexed like
  // boards.
  m.calls = m.strace ? MeasureSystemCalls(options, boards, m.main)
                     : std::vector<CallCounts>(boards.size());
  phases.Done("system calls");
  if (options.terminal) m.terminals = MeasureTerminals(options, boards);
  phases.Done("terminal");
  m.checks = MeasureChecks(options, boards);
  phases.Done("check");
  if (options.coldSize > 0) MeasureColds(options, boards, &m);
  phases.Done("cold");
  // Recorded even when no share is asked for; a missing shim library skips the shares instead of
  // ending the bench.
  m.haveShim = fs::exists(options.shim);
  if (options.shareSize > 0 && m.haveShim) m.shares = MeasureShares(options, boards);
  phases.Done("share");
  m.memory = MeasureMemory(options, boards, &m.untraced);
  phases.Done("memory");
  // Every run since the first wrote the menu and the table again.
  for (const Board& board : boards) m.unchanged.push_back(RunFacts(options, board) == board.sums);
  return m;
}

}  // namespace tamzo::bench
