// SPDX-License-Identifier: MIT
#include "processes.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace tamzo::bench {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

namespace {

[[noreturn]] void ExecChild(const Launch& launch) {
  for (const auto& [name, value] : launch.env) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  std::vector<char*> argv;
  for (const std::string& arg : launch.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

int ExitStatus(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

namespace {

// Forks the launch with stdin from /dev/null and stdout to its output; a traced child
// stops once its exec is done. Gives its pid and the clock's reading before the fork.
std::pair<pid_t, double> Start(const Launch& launch, bool traced) {
  // Everything the child needs is ready before the clock starts.
  int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  int out = open(launch.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  double start = Now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(null, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    if (traced) ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ExecChild(launch);
  }
  close(null);
  close(out);
  return {pid, start};
}

long PeakKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

}  // namespace

RunTime Run(const Launch& launch) {
  const auto [pid, start] = Start(launch, false);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return {Now() - start, usage.ru_maxrss, ExitStatus(status)};
}

RunTime RunForPeakMemory(const Launch& launch, long* hwmKb) {
  *hwmKb = -1;
  const auto [pid, start] = Start(launch, true);
  int status = 0;
  rusage usage{};
  bool first = true;
  while (wait4(pid, &status, 0, &usage) == pid && WIFSTOPPED(status)) {
    int signal = WSTOPSIG(status);
    if (first && signal == SIGTRAP) {
      ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
      signal = 0;
    } else if (signal == SIGTRAP && (status >> 16) == PTRACE_EVENT_EXIT) {
      // The process is leaving but still has its memory.
      *hwmKb = PeakKb(pid);
      signal = 0;
    }
    first = false;
    ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
  }
  return {Now() - start, usage.ru_maxrss, ExitStatus(status)};
}

RunTime RunOnTerminal(const Launch& launch) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  double start = Now();
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    setenv("TERM", "xterm", 1);
    ExecChild(launch);
  }
  char buffer[1 << 16];
  size_t drawn = 0;
  while (pid > 0) {
    ssize_t got = read(master, buffer, sizeof buffer);
    if (got > 0) drawn += static_cast<size_t>(got);
    if (got > 0 || (got < 0 && errno == EINTR)) continue;
    break;  // EIO once the child has closed the terminal
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  double seconds = Now() - start;
  close(master);
  return {seconds, usage.ru_maxrss, ExitStatus(status), drawn};
}

bool HaveStrace() {
  return std::system("strace -V > /dev/null 2>&1") == 0;
}

SystemCalls CountSystemCalls(Launch launch, const std::filesystem::path& summary) {
  launch.argv.insert(launch.argv.begin(), {"strace", "-c", "-f", "-o", summary.string()});
  SystemCalls calls;
  if (Run(launch).status != 0) return calls;
  std::ifstream in(summary);
  // "% time  seconds  usecs/call  calls  [errors]  syscall", then a total line.
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    if (words.size() < 5 || !std::isdigit(static_cast<unsigned char>(words[3][0]))) continue;
    if (words.back() == "total") {
      calls.total = std::stol(words[3]);
    } else {
      calls.top.emplace_back(std::stol(words[3]), words.back());
    }
  }
  std::sort(calls.top.begin(), calls.top.end(), std::greater<>());
  return calls;
}

namespace {

bool CpuTicks(long long* idle, long long* total) {
  std::ifstream in("/proc/stat");
  std::string cpu;
  if (!(in >> cpu) || cpu != "cpu") return false;
  *idle = *total = 0;
  long long value;
  for (int field = 0; field < 8 && in >> value; ++field) {
    *total += value;
    if (field == 3 || field == 4) *idle += value;  // idle, iowait
  }
  return *total > 0;
}

}  // namespace

std::string DropCaches() {
  sync();
  int fd = open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
  // 3: the page cache, and the dentries and inodes, as after a reboot.
  if (fd < 0 || write(fd, "3", 1) != 1) {
    std::string why = std::strerror(errno);
    if (fd >= 0) close(fd);
    return "/proc/sys/vm/drop_caches: " + why;
  }
  close(fd);
  return "";
}

double CachedShare(const std::filesystem::path& file) {
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0 || info.st_size == 0) {
    if (fd >= 0) close(fd);
    return NAN;
  }
  const auto length = static_cast<size_t>(info.st_size);
  void* map = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return NAN;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> resident((length + page - 1) / page);
  double share = NAN;
  if (mincore(map, length, resident.data()) == 0) {
    share = static_cast<double>(std::count_if(resident.begin(), resident.end(),
                                              [](unsigned char r) { return r & 1; })) /
            static_cast<double>(resident.size());
  }
  munmap(map, length);
  return share;
}

int OnlineCores() {
  return static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

double IdleCores(double seconds) {
  long long idle0, total0, idle1, total1;
  if (!CpuTicks(&idle0, &total0)) return -1;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  if (!CpuTicks(&idle1, &total1) || total1 <= total0) return -1;
  return static_cast<double>(idle1 - idle0) / static_cast<double>(total1 - total0) * OnlineCores();
}

long SelfRssKb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

}  // namespace tamzo::bench
