// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tamzo::bench {

/// A program to start: its arguments, changes to the environment, where stdout goes.
struct Launch {
  std::vector<std::string> argv;
  std::vector<std::pair<std::string, std::optional<std::string>>> env;  // nullopt: unset
  std::filesystem::path output = "/dev/null";
};

/// One process from start to exit.
struct RunTime {
  double seconds = 0;  // wall clock from before fork to after wait
  long maxRssKb = 0;   // its peak resident memory, from wait4
  int status = -1;     // exit status; -1 when it did not exit
  size_t drawn = 0;    // bytes read from its terminal (RunOnTerminal)
};

/// Seconds on the monotonic clock.
double Now();

/// Forks, execs and waits for the launch, stdin from /dev/null and stdout to its output.
RunTime Run(const Launch& launch);

/// Runs the launch traced, stopping it as it exits to read its peak resident memory
/// (VmHWM): the program's own, without this process's pages that a forked child's
/// ru_maxrss counts. Fills hwmKb; -1 when the exit was not seen.
RunTime RunForPeakMemory(const Launch& launch, long* hwmKb);

/// The same on a pseudo-terminal of 80 x 25 with TERM=xterm; its output is drained.
RunTime RunOnTerminal(const Launch& launch);

/// System calls of a launch and of all its threads and children, from strace -c -f.
struct SystemCalls {
  long total = -1;                                 // -1: strace failed or is missing
  std::vector<std::pair<long, std::string>> top;  // the most frequent, most first
};
bool HaveStrace();
SystemCalls CountSystemCalls(Launch launch, const std::filesystem::path& summary);

/// Cores the machine had idle over the next SECONDS: (idle + iowait) / all ticks of
/// /proc/stat's cpu line, times the online cores. Negative when /proc/stat is unreadable.
double IdleCores(double seconds);
/// Writes the kernel's dirty pages to disk and drops its page cache, dentries and inodes,
/// as root may. Gives why it could not; empty when it did.
std::string DropCaches();
/// The share of a file's pages that are in the page cache (mincore); NAN when unknown.
double CachedShare(const std::filesystem::path& file);
/// Online cores (sysconf).
int OnlineCores();
/// The resident memory of this process now, in kB (/proc/self/status VmRSS).
long SelfRssKb();

}  // namespace tamzo::bench
