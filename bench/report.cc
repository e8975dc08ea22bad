// SPDX-License-Identifier: MIT
// The bench's report: what it measured, each figure beside its goal.
#include "results.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "processes.h"

namespace tamzo::bench {

// Turns the bench's samples into the text report on standard output. Of reduces samples to a
// median and range, Ratios pairs two series round by round, and Shown writes a Stat as text; the
// section printers build on these three. PrintReport calls the sections in a fixed order and ends
// with the list from Goals, which PrintGoal judges line by line. Boards are matched to their
// results by index, so main.boards, calls and the front of memory must keep the order of the
// boards vector.
Stat Of(std::vector<double> values) {
  Stat stat;
  // No samples leave the Stat at its defaults; the reads below need at least one value.
  if (values.empty()) return stat;
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  // An odd count takes the middle value, an even one the mean of the middle two: 1, 2, 4, 9 gives
  // (2 + 4) / 2 = 3.
  stat.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  stat.min = values.front();
  stat.max = values.back();
  return stat;
}

// Index i must be the same round in both series, so that a slow moment of the machine weighs on
// both sides of a ratio. 40, 44 over 20, 11 gives 2, 4. Samples beyond the shorter series are left
// out.
std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> ratios;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) ratios.push_back(a[i] / b[i]);
  return ratios;
}

std::string Shown(const Stat& stat, const char* format) {
  if (std::isnan(stat.median)) return "n/a";
  char text[96];
  // The format is used three times and must take exactly one double: "%.2f" becomes "%.2f [%.2f,
  // %.2f]", which prints 1.2, 1.1 and 1.4 as "1.20 [1.10, 1.40]".
  std::string f = std::string(format) + " [" + format + ", " + format + "]";
  std::snprintf(text, sizeof text, f.c_str(), stat.median, stat.min, stat.max);
  return text;
}

namespace {

// Takes seconds and gives the median alone: 0.0401 becomes "40.1".
std::string Ms(const Stat& stat) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", stat.median * 1e3);
  return text;
}

// One line of the goals list. The value and the goal are in the same unit, and goalText repeats
// the goal in words, so a changed goal has to be changed in both.
struct GoalLine {
  std::string what;
  Stat value;
  const char* format;
  double goal;
  std::string goalText;
};

void PrintGoal(const GoalLine& line) {
  // Tested first because a comparison with NAN is false and would turn a missing measure into NOT
  // MET.
  const bool known = !std::isnan(line.value.median);
  // The unrounded median is compared: 0.304 against 0.3 prints as 0.30 under "%.2f" and is still
  // NOT MET.
  const char* verdict = !known ? "-" : line.value.median <= line.goal ? "met" : "NOT MET";
  std::string shown = known ? Shown(line.value, line.format) : "n/a";
  // A range of no width, from Single or from equal samples, is printed as one number without
  // brackets.
  if (known && line.value.min == line.value.max) {
    char single[32];
    std::snprintf(single, sizeof single, line.format, line.value.median);
    shown = single;
  }
  std::printf("  %-50s %-24s %-14s %s\n", line.what.c_str(), shown.c_str(), line.goalText.c_str(),
              verdict);
}

// "1: 40.1, 2: 21.0, ... 16*: 6.2, ..."
std::string LimitCurve(const LimitThreads& limit) {
  std::string curve;
  // The curve keeps the order in which limit.seconds holds the thread counts.
  for (const auto& [threads, seconds] : limit.seconds) {
    curve += (curve.empty() ? "" : ", ") + std::to_string(threads) +
             (threads == limit.fastest ? "*" : "") + ": " + Ms(seconds);
  }
  return curve;
}

// Lets a figure without rounds stand in a GoalLine; the equal min and max make PrintGoal print it
// once.
Stat Single(double value) {
  return {value, value, value};
}

std::string Layout(const Board& board) {
  return std::string(boardgen::BenchLayoutName(board.layout));
}

// How the bench measured, on what machine.
void PrintMethod(const Options& options, const Measures& m) {
  std::printf("tamzo bench: %s\n", options.commandLine.c_str());
  std::printf("tamzo: %s (the bench was built as %s)\n", options.tamzo.c_str(), TAMZO_BUILD_TYPE);
  std::printf(
      "machine: %d cores online, %.1f idle over 1 s before the rounds (from /proc/stat: idle\n"
      "  and iowait ticks of all cores), load average %.2f; nothing pinned\n",
      OnlineCores(), m.idleBefore, m.load);
  // The counts of rounds come from the options, but the procedure itself is fixed text here and
  // below, as are the 0.2 s and the list of thread counts. A change to how the bench measures has
  // to be made in these words too.
  std::printf(
      "method: %d rounds after one that warms the cache; in each, every side of a board runs\n"
      "  once, starting at another side each round, as a whole process timed from before its\n"
      "  fork to after its wait (wall clock). Ratios: median [min, max] of the per-round "
      "ratios.\n\n",
      options.rounds);
  // hardware_concurrency may give 0 when the count is unknown, hence the floor of 1 for min-N.
  std::printf(
      "sides: full   tamzo, no switches (KORVATH_THREADS unset)\n"
      "       sort   tamzo /SORTCMD:3:0, the same menu from the kept CMENU.MDB\n"
      "       start  this program started as a baseline that only loads the board's file list;\n"
      "              every baseline below starts so, and its time is taken less what it\n"
      "              printed that loading took (so start's time is the process's start alone)\n"
      "       read   open and read every input file once\n"
      "       min-1  the minimal work on one thread: stat the bulletin and directory lists, read\n"
      "              12 header bytes of the message base, count the doors list's lines, write\n"
      "              the menu's bytes\n"
      "       min-N  the same on %u threads\n"
      "       limit  the bare gather: only the 10 calls a conference every correct run makes\n"
      "              (two stats; open, lock test, read and close of the message base and of the\n"
      "              doors list), nothing written, on the thread count of 1..64 that was fastest\n"
      "              on that board (%d alternating rounds at each of 1, 2, 3, 4, 6, 8, 12, 16,\n"
      "              24, 32, 48, 64)\n"
      "       floor  min-N while the same rows go into SQLite with the five indexes (collation\n"
      "              DOSNOCASE) on a thread of its own, then the menu, its text copy and the\n"
      "              table put in place durably (temporary file written and synced, renamed,\n"
      "              directory synced)\n"
      "       scan   one scan of TempConfTable in CMENU.MDB, sorted in memory, the menu's bytes\n"
      "              written (against sort)\n\n",
      std::max(1U, std::thread::hardware_concurrency()), options.limitRounds);
  Stat idle = Of(m.main.idleBetweenRounds);
  std::printf("idle cores between the rounds (0.2 s each): median %.1f, min %.1f, max %.1f\n",
              idle.median, idle.min, idle.max);
  std::printf("this process had %.1f MB resident when it started the children\n\n",
              static_cast<double>(m.selfRssKb) / 1024.0);
}

void PrintTimes(const std::vector<Board>& boards, const Measures& m) {
  std::printf("Times, median ms over the rounds\n");
  std::printf("%-15s %6s", "layout", "confs");
  // The heading follows kSideNames and the rows count to kSides, so names and side indexes must
  // agree in order and number.
  for (const char* side : kSideNames) std::printf(" %8s", side);
  std::printf("\n");
  for (size_t b = 0; b < boards.size(); ++b) {
    std::printf("%-15s %6d", Layout(boards[b]).c_str(), boards[b].size);
    for (int side = 0; side < kSides; ++side) {
      std::printf(" %8s", Ms(m.main.boards[b].TimeOf(side)).c_str());
    }
    std::printf("\n");
  }
}

void PrintRatios(const std::vector<Board>& boards, const Measures& m) {
  // Each pair is numerator, then denominator. The first five are also judged in WarmGoals; full
  // over min-N is shown here without a goal.
  const std::array<std::pair<int, int>, 6> ratios = {{{kFull, kRead},
                                                      {kFull, kMin1},
                                                      {kFull, kLimit},
                                                      {kFull, kFloor},
                                                      {kSort, kScan},
                                                      {kFull, kMinN}}};
  std::printf("\nRatios, median [min, max] of the per-round ratios\n%-15s %6s", "layout", "confs");
  for (const auto& [a, b] : ratios) {
    std::printf("  %-20s", (std::string(kSideNames[static_cast<size_t>(a)]) + "/" +
                            kSideNames[static_cast<size_t>(b)])
                               .c_str());
  }
  std::printf("\n");
  for (size_t b = 0; b < boards.size(); ++b) {
    std::printf("%-15s %6d", Layout(boards[b]).c_str(), boards[b].size);
    for (const auto& [x, y] : ratios)
      std::printf("  %-20s", Shown(m.main.boards[b].RatioOf(x, y)).c_str());
    std::printf("\n");
  }

  std::printf("\nThe limit's thread counts: median ms at each, the fastest marked *\n");
  for (size_t b = 0; b < boards.size(); ++b) {
    std::printf("  %-22s %s\n", boards[b].Name().c_str(),
                LimitCurve(m.main.boards[b].limit).c_str());
  }
  std::printf(
      "\nThe floor's parts, median ms, timed inside its process (for information only; the\n"
      "gather and the table overlap, the durable write follows both):\n");
  for (size_t b = 0; b < boards.size(); ++b) {
    // floorParts holds the gather, the table and the durable write, in that order. Each median is
    // taken on its own, so the three printed values may come from different rounds.
    const BoardSamples& s = m.main.boards[b];
    std::printf("  %-22s gather %s, table %s, durable write %s\n", boards[b].Name().c_str(),
                Ms(Of(s.floorParts[0])).c_str(), Ms(Of(s.floorParts[1])).c_str(),
                Ms(Of(s.floorParts[2])).c_str());
  }
}

// Growth from one size to the next, per layout: the full run's per-round ratio, and the
// ratio of its peak memory.
struct Growth {
  std::string what;
  // The larger board's size over the smaller's: 1000 -> 4000 gives 4. Goals uses it as the most
  // that time and memory may grow.
  double sizes;
  // Per-round ratios of the full run and of read-everything, the latter printed only for
  // comparison.
  Stat time, read;
  double memory;
};

std::vector<Growth> Growths(const std::vector<Board>& boards, const Measures& m) {
  std::vector<Growth> growths;
  // MeasureMemory gives the boards first, in their order.
  for (size_t b = 1; b < boards.size(); ++b) {
    // Only neighbours are compared, so a layout's boards must stand together, from small to large.
    // A at 1000, A at 4000, B at 1000 gives the one step A 1000 -> 4000; the change to B starts
    // anew.
    if (boards[b].layout != boards[b - 1].layout) continue;
    const BoardSamples &small = m.main.boards[b - 1], &large = m.main.boards[b];
    growths.push_back({Layout(boards[b]) + " " + std::to_string(boards[b - 1].size) + " -> " +
                           std::to_string(boards[b].size),
                       static_cast<double>(boards[b].size) / boards[b - 1].size,
                       Of(Ratios(large.seconds[kFull], small.seconds[kFull])),
                       Of(Ratios(large.seconds[kRead], small.seconds[kRead])),
                       m.memory[b].peakMb / m.memory[b - 1].peakMb});
  }
  return growths;
}

void PrintGrowths(const std::vector<Growth>& growths) {
  // With one size per layout there is no step, and the section is left out, heading included.
  if (!growths.empty())
    std::printf("\nGrowth of the full run (per-round ratio of its times; peak memory)\n");
  for (const Growth& g : growths) {
    std::printf("  %-32s time x%s, memory x%.2f (read-everything x%.2f)\n", g.what.c_str(),
                Shown(g.time).c_str(), g.memory, g.read.median);
  }
}

void PrintSystemCalls(const std::vector<Board>& boards, const Measures& m) {
  if (m.strace) {
    std::printf("\nSystem calls per conference (strace -c -f; a baseline's less those of start)\n");
    std::printf("  %-22s %7s %7s %7s %7s %7s   tamzo's most frequent\n", "", "full", "read",
                "min-1", "limit", "floor");
    for (size_t b = 0; b < boards.size(); ++b) {
      const CallCounts& c = m.calls[b];
      std::string top;
      // At most six names, in the order tamzoTop has them; the template argument gives both sides
      // of min the same type.
      for (size_t i = 0; i < std::min<size_t>(6, c.tamzoTop.size()); ++i) {
        top += (i ? ", " : "") + c.tamzoTop[i].second + " " + std::to_string(c.tamzoTop[i].first);
      }
      std::printf("  %-22s %7.2f %7.2f %7.2f %7.2f %7.2f   %s\n", boards[b].Name().c_str(), c.tamzo,
                  c.read, c.minimal, c.limit, c.floor, top.c_str());
    }
  } else {
    std::printf("\nSystem calls per conference: n/a (needs strace)\n");
  }
}

void PrintChecksums(const std::vector<Board>& boards, const Measures& m) {
  std::printf(
      "\nChecksums (SHA-256) of the menu, its text copy, and the work table's rows walked in\n"
      "insertion order and through each of its five indexes\n");
  auto printSums = [](const std::string& name, const Checksums& sums) {
    std::printf("  %-22s menu  %s\n  %-22s text  %s\n  %-22s table %s (%ld rows)\n", name.c_str(),
                sums.menu.c_str(), "", sums.text.c_str(), "", sums.table.c_str(), sums.rows);
  };
  for (const Board& board : boards) {
    printSums(board.Name(), board.sums);
    // The second checksum is printed only when it differs; the summary line below gives the
    // verdict in either case.
    if (board.sortMenu != board.sums.menu) {
      std::printf("  %-22s the sort-only run's menu differs: %s\n", "", board.sortMenu.c_str());
    }
  }
  // Entries of memory past the boards are further boards, measured for memory alone, so the loop
  // above has not shown their sums.
  for (size_t i = boards.size(); i < m.memory.size(); ++i) {
    printSums(m.memory[i].board.Name(), m.memory[i].board.sums);
  }
  // all_of is true for an empty range, so without boards the answer is yes.
  bool sortSame = std::all_of(boards.begin(), boards.end(),
                              [](const Board& b) { return b.sortMenu == b.sums.menu; });
  bool layoutsSame = true;
  for (const Board& a : boards) {
    for (const Board& b : boards) {
      // Only boards of equal size are compared, whatever their layout; different sizes hold
      // different conferences. One unequal pair is enough for NO.
      if (a.size == b.size && !(a.sums == b.sums)) layoutsSame = false;
    }
  }
  std::printf(
      "  the sort-only run's menu is the full run's: %s; the layouts give the same files: %s;\n"
      "  the same after all the runs: %s\n",
      sortSame ? "yes" : "NO", layoutsSame ? "yes" : "NO",
      std::all_of(m.unchanged.begin(), m.unchanged.end(), [](bool same) { return same; }) ? "yes"
                                                                                          : "NO");
}

void PrintTerminals(const Measures& m) {
  if (!m.terminals.empty()) {
    std::printf("\nTerminal drawing: the full run on an 80x25 pseudo-terminal against to a file\n");
  }
  for (const TerminalResult& t : m.terminals) {
    // The overhead is already in percent, and its sign is printed even when positive: 2.5 shows as
    // +2.5%, and a terminal run faster than the file shows a minus.
    std::printf("  %-22s %s ms on the terminal (%zu bytes drawn), %s ms to a file: %s%%\n",
                t.board.c_str(), Ms(t.onTerminal).c_str(), t.drawn, Ms(t.toFile).c_str(),
                Shown(t.overhead, "%+.1f").c_str());
  }
}

void PrintChecks(const Measures& m) {
  if (!m.checks.empty()) std::printf("\nkorvath-setup --check against the full run, median ms\n");
  for (const CheckResult& c : m.checks) {
    std::printf("  %-22s check %s ms, full run %s ms: check/full %s\n", c.board.c_str(),
                Ms(c.check).c_str(), Ms(c.full).c_str(), Shown(c.ratio).c_str());
  }
}

// Shared by the cold and the share sections: it goes under a board's own lines, so the name column
// stays blank. The word in against must name the side the ratios were divided by.
void PrintThreadRatios(const ThreadRatios& threads, const char* against) {
  for (const auto& [count, ratio] : threads) {
    // Three decimals, as share ratios are small: 0.018 would round to 0.02 with two.
    std::printf("  %-22s with KORVATH_THREADS=%d: full/%s %s\n", "", count, against,
                Shown(ratio, "%.3f").c_str());
  }
}

void PrintColds(const Options& options, const Measures& m) {
  // A size of 0 or less means no cold measure was asked for and prints nothing; one that was asked
  // for but could not run gives its reason below.
  if (options.coldSize <= 0) return;
  if (!m.coldSkipped.empty()) {
    std::printf("\nCold cache: skipped, the cache cannot be dropped here (%s)\n",
                m.coldSkipped.c_str());
    return;
  }
  std::printf(
      "\nCold cache: before every side of every round, sync and /proc/sys/vm/drop_caches = 3\n"
      "(the page cache, dentries and inodes); %d rounds, each starting at another side\n",
      options.coldRounds);
  for (const ColdResult& c : m.colds) {
    // The thread count named here is the fastest on the cold cache, from this result's own curve,
    // and may differ from the warm one above.
    std::printf("  %-22s full %s ms, limit on %d threads %s ms, on 64 %s ms (idle cores %.1f)\n",
                c.board.c_str(), Ms(c.full).c_str(), c.limit.fastest, Ms(c.limitFastest).c_str(),
                Ms(c.limit64).c_str(), c.idle.median);
    std::printf("  %-22s full/limit %s, full/limit on 64 threads %s\n", "",
                Shown(c.perLimit).c_str(), Shown(c.perLimit64).c_str());
    std::printf("  %-22s limit's thread counts, cold: %s\n", "", LimitCurve(c.limit).c_str());
    PrintThreadRatios(c.threads, "limit");
  }
}

void PrintShares(const Options& options, const Measures& m) {
  // The missing library is mentioned only when a share was asked for. Without a request, and with
  // no results, the section stays silent.
  if (options.shareSize > 0 && !m.haveShim) {
    std::printf("\nSimulated share: n/a (no latency library at %s)\n", options.shim.c_str());
  }
  if (!m.shares.empty()) {
    std::printf(
        "\nSimulated share: each open, stat, lock test, listing and data read under the board's\n"
        "directory waits the latency first, as a round trip to the server; %d rounds\n",
        options.shareRounds);
  }
  for (const ShareResult& s : m.shares) {
    // The latency goes from microseconds to ms, 1500 to 1.5, while the run times stay in seconds,
    // unlike the ms of the other sections.
    std::printf("  %-22s %.1f ms: full %.2f s, min-1 %.2f s, limit on 64 threads %.2f s\n",
                s.board.c_str(), s.latencyMicros / 1000.0, s.full.median, s.minimal.median,
                s.limit64.median);
    std::printf("  %-22s full/min-1 %s, full/limit on 64 threads %s (idle cores %.1f)\n", "",
                Shown(s.ratio, "%.3f").c_str(), Shown(s.perLimit64).c_str(), s.idle.median);
    PrintThreadRatios(s.threads, "min-1");
  }
}

void PrintMemory(const Options& options, const Measures& m) {
  std::printf(
      "\nPeak memory of the full run: its process's VmHWM as it exits (traced), the most of %d\n"
      "runs; beside it wait4's ru_maxrss, the most over the process's life, the fork's copy of\n"
      "this process included\n",
      options.memoryRuns);
  // Tells the reader that the first column then has the same source as the one beside it, and so
  // counts the fork's copy too.
  if (m.untraced) std::printf("  (tracing was refused: the peaks are wait4's)\n");
  for (const MemoryResult& run : m.memory) {
    // The time is that of the traced run, stops included; it is shown here only and enters no
    // goal.
    std::printf("  %-22s %6.1f MB   (wait4 %.1f MB; median %.0f ms traced)\n",
                run.board.Name().c_str(), run.peakMb, run.maxRssMb, run.seconds.median * 1e3);
  }
}

// The goals of the rounds on a warm cache, per board.
void WarmGoals(const std::vector<Board>& boards, const Measures& m, std::vector<GoalLine>* goals) {
  for (size_t b = 0; b < boards.size(); ++b) {
    const BoardSamples& s = m.main.boards[b];
    const std::string name = ", " + boards[b].Name();
    // RatioOf is asked for the same pairs as in PrintRatios, so the verdicts rest on the ratios
    // shown there.
    goals->push_back(
        {"full run / read-everything" + name, s.RatioOf(kFull, kRead), "%.2f", 0.3, "at most 0.3"});
    goals->push_back(
        {"full run / min-1" + name, s.RatioOf(kFull, kMin1), "%.2f", 0.5, "at most 0.5"});
    goals->push_back(
        {"full run / limit" + name, s.RatioOf(kFull, kLimit), "%.2f", 1.5, "at most 1.5"});
    goals->push_back(
        {"full run / floor" + name, s.RatioOf(kFull, kFloor), "%.2f", 1.3, "at most 1.3"});
    goals->push_back(
        {"sort-only / scan" + name, s.RatioOf(kSort, kScan), "%.2f", 1.0, "at most 1.0"});
  }
}

// The order of the pushes is the order of the printed list. Cold, share, terminal and check
// results that are empty add no lines, so a measure that was left out is not judged.
std::vector<GoalLine> Goals(const std::vector<Board>& boards, const Measures& m,
                            const std::vector<Growth>& growths) {
  std::vector<GoalLine> goals;
  WarmGoals(boards, m, &goals);
  for (const ColdResult& c : m.colds) {
    goals.push_back(
        {"cold: full run / limit, " + c.board, c.perLimit, "%.2f", 1.05, "at most 1.05"});
  }
  for (const ShareResult& s : m.shares) {
    char what[96];
    std::snprintf(what, sizeof what, "share %.1f ms: full run / min-1, %s",
                  s.latencyMicros / 1000.0, s.board.c_str());
    // Needs "%.3f" so that a value near the goal can be told from it: 0.018 and 0.022 would both
    // print as 0.02.
    goals.push_back({what, s.ratio, "%.3f", 0.018, "at most 0.018"});
  }
  for (size_t b = 0; b < boards.size(); ++b) {
    // Reads m.calls whether or not m.strace is set, so the vector must have an entry for every
    // board in both cases.
    goals.push_back({"system calls per conference, " + boards[b].Name(), Single(m.calls[b].tamzo),
                     "%.2f", 10.1, "at most 10.1"});
  }
  // Starts behind the boards of the rounds: the fixed limit in MB applies to the boards measured
  // for memory alone, while the others are judged by their growth below.
  for (size_t i = boards.size(); i < m.memory.size(); ++i) {
    goals.push_back({"peak memory, " + m.memory[i].board.Name() + " (MB)",
                     Single(m.memory[i].peakMb), "%.1f", 32, "at most 32"});
  }
  for (const Growth& g : growths) {
    char goal[32];
    // Growth may be at most in step with the size: from 1000 to 4000 conferences the goal reads
    // "at most 4.00", so time x3.20 is met and x4.10 is not.
    std::snprintf(goal, sizeof goal, "at most %.2f", g.sizes);
    goals.push_back({"growth, time, " + g.what, g.time, "%.2f", g.sizes, goal});
    goals.push_back({"growth, memory, " + g.what, Single(g.memory), "%.2f", g.sizes, goal});
  }
  for (const TerminalResult& t : m.terminals) {
    // Both sides are percentages: the goal is 3 percent over the run to a file, and a negative
    // overhead meets it.
    goals.push_back(
        {"terminal drawing overhead, " + t.board + " (%)", t.overhead, "%+.1f", 3, "at most 3"});
  }
  for (const CheckResult& c : m.checks) {
    goals.push_back({"check / full run, " + c.board, c.ratio, "%.2f", 1.0, "at most 1.0"});
  }
  return goals;
}

}  // namespace

void PrintReport(const Options& options, const std::vector<Board>& boards,
                 const Measures& measures) {
  PrintMethod(options, measures);
  PrintTimes(boards, measures);
  PrintRatios(boards, measures);
  // Built once for both PrintGrowths and Goals, so the section and its verdicts rest on the same
  // figures.
  const std::vector<Growth> growths = Growths(boards, measures);
  PrintGrowths(growths);
  PrintSystemCalls(boards, measures);
  PrintChecksums(boards, measures);
  PrintTerminals(measures);
  PrintChecks(measures);
  PrintColds(options, measures);
  PrintShares(options, measures);
  PrintMemory(options, measures);
  std::printf("\nGoals (medians; [min, max] of the per-round ratios)\n");
  for (const GoalLine& goal : Goals(boards, measures, growths)) PrintGoal(goal);
}

}  // namespace tamzo::bench
