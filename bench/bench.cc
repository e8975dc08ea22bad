// SPDX-License-Identifier: MIT
// Times tamzo on generated boards against baselines that do the least work a run could
// do, measured side by side so that a busy machine cancels out of the ratios:
// - reading every input file once;
// - the minimal work (stat the two lists read only for their size, read the message
//   base's header, count the doors list's lines, write the menu's bytes), on one thread
//   and on all cores;
// - for a sort-only run, one table scan of the work table, sorted in memory and written.
// Also counts system calls per conference, runs on a simulated network share (latency
// injected per metadata operation by the tamzo_latency_shim library), measures the peak
// memory, the growth from one size to the next, and what drawing on a terminal costs.
//
// Each baseline runs in a child process (this program started again with --baseline), so
// that it can be traced and run under the shim like tamzo, and so that this process stays
// small: a forked child's peak memory counts the parent's pages.
#include <fcntl.h>
#include <pty.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "boardgen/bench_board.h"
#include "boardgen/board_writer.h"

namespace fs = std::filesystem;
namespace boardgen = tamzo::boardgen;

namespace {

struct Options {
  std::vector<int> sizes = {10000, 20000};
  int memorySize = 65535;
  int shareSize = 10000;
  int latencyMicros = 500;
  int repeat = 5;
  std::string tamzo;
  std::string self;
  std::string shim = TAMZO_LATENCY_SHIM;
  fs::path workdir;
};

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---------------------------------------------------------------------------------------
// The board as the baselines see it: host paths known in advance, nothing resolved.

struct ConferenceFiles {
  std::string messageBase, bulletins, doors, directories;
};

struct BoardFiles {
  std::string korvath, drives, menu, database;
  fs::path root;
  std::vector<std::string> boardInputs;  // PCBOARD.DAT, CNAMES.@@@/.ADD, the package files
  std::vector<ConferenceFiles> conferences;

  fs::path Scratch() const { return root / "bench-out"; }
};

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

BoardFiles ReadInfo(const fs::path& info, bool withFiles) {
  std::ifstream in(info);
  BoardFiles board;
  std::string root;
  std::getline(in, board.korvath);
  std::getline(in, board.drives);
  std::getline(in, board.menu);
  std::getline(in, board.database);
  std::getline(in, root);
  board.root = root;
  if (!withFiles) return board;
  std::string line;
  std::getline(in, line);
  board.boardInputs.resize(std::stoul(line));
  for (std::string& input : board.boardInputs) std::getline(in, input);
  std::getline(in, line);
  board.conferences.resize(std::stoul(line));
  for (ConferenceFiles& files : board.conferences) {
    std::getline(in, files.messageBase, '\t');
    std::getline(in, files.bulletins, '\t');
    std::getline(in, files.doors, '\t');
    std::getline(in, files.directories);
  }
  return board;
}

// Generates the board in a child process, which keeps this one small.
BoardFiles GenerateBoard(int size, const fs::path& dir) {
  fs::path info = dir.string() + ".info";
  fs::remove_all(dir / "bench-out");  // boardgen replaces only a tree it wrote
  pid_t pid = fork();
  if (pid == 0) {
    boardgen::Board board = boardgen::MakeBenchBoard(size);
    boardgen::WrittenBoard written = boardgen::WriteBoard(board, dir);
    WriteInfo(board, written, info);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "generating the board of %d conferences failed\n", size);
    std::exit(1);
  }
  BoardFiles board = ReadInfo(info, false);
  fs::create_directories(board.Scratch());
  return board;
}

// ---------------------------------------------------------------------------------------
// The baselines.

size_t ReadWhole(const std::string& path) {
  char buffer[1 << 16];
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  size_t total = 0;
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) total += static_cast<size_t>(got);
  close(fd);
  return total;
}

size_t ReadEverything(const BoardFiles& board) {
  size_t total = 0;
  for (const std::string& input : board.boardInputs) total += ReadWhole(input);
  for (const ConferenceFiles& files : board.conferences) {
    for (const std::string* path :
         {&files.messageBase, &files.bulletins, &files.doors, &files.directories}) {
      if (!path->empty()) total += ReadWhole(*path);
    }
  }
  return total;
}

struct Facts {
  off_t bulletinsSize = -1, directoriesSize = -1;
  unsigned char header[12] = {};
  int doorLines = -1;
};

off_t SizeOf(const std::string& path) {
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0) return -1;
  return info.st_size;
}

int CountLines(const std::string& path) {
  int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char buffer[4096];
  int lines = 0;
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
    lines += static_cast<int>(std::count(buffer, buffer + got, '\n'));
  }
  close(fd);
  return lines;
}

Facts GatherFacts(const ConferenceFiles& files) {
  Facts facts;
  facts.bulletinsSize = SizeOf(files.bulletins);
  facts.directoriesSize = SizeOf(files.directories);
  int fd = files.messageBase.empty() ? -1 : open(files.messageBase.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    if (pread(fd, facts.header, sizeof facts.header, 0) < 0) facts.header[0] = 0xff;
    close(fd);
  }
  facts.doorLines = CountLines(files.doors);
  return facts;
}

// The bytes of the menu and its text copy, written as a run would write them.
struct MenuBytes {
  std::string menu, text;
};

MenuBytes LoadMenuBytes(const BoardFiles& board) {
  auto slurp = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  };
  return {slurp(board.menu), slurp(board.menu + ".TXT")};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::perror("write");
  }
  close(fd);
}

void WriteMenu(const BoardFiles& board, const MenuBytes& bytes) {
  WriteFile(board.Scratch() / "MENU", bytes.menu);
  WriteFile(board.Scratch() / "MENU.TXT", bytes.text);
}

size_t Checksum(const std::vector<Facts>& facts) {
  size_t sum = 0;
  for (const Facts& f : facts) {
    sum += static_cast<size_t>(f.bulletinsSize + f.directoriesSize + f.doorLines + f.header[8]);
  }
  return sum;
}

size_t MinimalWork(const BoardFiles& board, const MenuBytes& bytes, unsigned threads) {
  std::vector<Facts> facts(board.conferences.size());
  if (threads <= 1) {
    for (size_t i = 0; i < facts.size(); ++i) facts[i] = GatherFacts(board.conferences[i]);
  } else {
    std::atomic<size_t> next{0};
    constexpr size_t kChunk = 16;
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
      workers.emplace_back([&] {
        for (size_t at; (at = next.fetch_add(kChunk)) < facts.size();) {
          for (size_t i = at; i < std::min(at + kChunk, facts.size()); ++i) {
            facts[i] = GatherFacts(board.conferences[i]);
          }
        }
      });
    }
    for (std::thread& worker : workers) worker.join();
  }
  WriteMenu(board, bytes);
  return Checksum(facts);
}

int FoldedCompare(void*, int leftLength, const void* left, int rightLength, const void* right) {
  auto fold = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
  const auto* a = static_cast<const unsigned char*>(left);
  const auto* b = static_cast<const unsigned char*>(right);
  for (int i = 0; i < std::min(leftLength, rightLength); ++i) {
    if (fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]) ? -1 : 1;
  }
  return leftLength < rightLength ? -1 : leftLength > rightLength ? 1 : 0;
}

// One scan of the work table, the rows sorted by network name (case folded) and
// conference number in memory, and the menu's bytes written.
size_t TableScan(const BoardFiles& board, const MenuBytes& bytes) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(board.database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "cannot open %s\n", board.database.c_str());
    sqlite3_close(db);
    return 0;
  }
  sqlite3_create_collation(db, "DOSNOCASE", SQLITE_UTF8, nullptr, FoldedCompare);
  sqlite3_stmt* scan = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM TempConfTable", -1, &scan, nullptr);
  struct Row {
    std::vector<std::string> columns;
    long long number = 0;
  };
  std::vector<Row> rows;
  const int networkColumn = 2, numberColumn = 1;
  while (scan && sqlite3_step(scan) == SQLITE_ROW) {
    Row row;
    int count = sqlite3_column_count(scan);
    for (int c = 0; c < count; ++c) {
      const auto* text = sqlite3_column_text(scan, c);
      row.columns.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    row.number = sqlite3_column_int64(scan, numberColumn);
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(scan);
  sqlite3_close(db);
  std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
    const std::string& x = a.columns[networkColumn];
    const std::string& y = b.columns[networkColumn];
    int order = FoldedCompare(nullptr, static_cast<int>(x.size()), x.data(),
                              static_cast<int>(y.size()), y.data());
    return order != 0 ? order < 0 : a.number < b.number;
  });
  WriteMenu(board, bytes);
  return rows.size();
}

// --baseline KIND INFO REPEAT: runs one baseline REPEAT times (after one run to warm up
// when REPEAT > 1) and prints the best time in seconds. KIND "none" only loads the board,
// so that its system calls can be taken off the others'.
int BaselineMain(int argc, char** argv) {
  if (argc < 5) return 2;
  std::string kind = argv[2];
  BoardFiles board = ReadInfo(argv[3], true);
  int repeat = std::max(1, std::atoi(argv[4]));
  MenuBytes bytes = LoadMenuBytes(board);
  unsigned cores = std::max(1U, std::thread::hardware_concurrency());
  auto once = [&]() -> size_t {
    if (kind == "read") return ReadEverything(board);
    if (kind == "minimal") return MinimalWork(board, bytes, 1);
    if (kind == "parallel") return MinimalWork(board, bytes, cores);
    if (kind == "scan") return TableScan(board, bytes);
    return 0;
  };
  if (kind == "none") {
    std::printf("0\n");
    return 0;
  }
  size_t keep = repeat > 1 ? once() : 0;
  double best = 1e9;
  for (int i = 0; i < repeat; ++i) {
    double start = Now();
    keep += once();
    best = std::min(best, Now() - start);
  }
  std::printf("%.9f %zu\n", best, keep);
  return 0;
}

// ---------------------------------------------------------------------------------------
// Child processes: tamzo, a baseline, either of them traced or under the latency shim.

struct Launch {
  std::vector<std::string> argv;
  std::vector<std::pair<std::string, std::optional<std::string>>> env;  // nullopt: unset
  fs::path output = "/dev/null";
};

struct RunTime {
  double seconds = 0;
  long maxRssKb = 0;
  int status = -1;
  size_t drawn = 0;  // bytes read from the terminal
};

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

RunTime Run(const Launch& launch) {
  double start = Now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDONLY);
    int out = open(launch.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    ExecChild(launch);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return {Now() - start, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// The same run on a pseudo-terminal of 80 x 25 with TERM=xterm; the output is drained.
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
  close(master);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return {Now() - start, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1, drawn};
}

Launch TamzoLaunch(const Options& options, const BoardFiles& board,
                   std::vector<std::string> args = {}) {
  Launch launch;
  launch.argv = {options.tamzo};
  launch.argv.insert(launch.argv.end(), args.begin(), args.end());
  launch.env = {{"KORVATH", board.korvath},
                {"KORVATH_DRIVES", board.drives},
                {"KORVATH_THREADS", std::nullopt}};
  launch.output = board.root.string() + ".stdout";
  return launch;
}

Launch BaselineLaunch(const Options& options, const BoardFiles& board, const std::string& kind,
                      int repeat) {
  Launch launch;
  launch.argv = {options.self, "--baseline", kind, board.root.string() + ".info",
                 std::to_string(repeat)};
  launch.output = board.root.string() + ".baseline";
  return launch;
}

Launch UnderShim(const Options& options, const BoardFiles& board, Launch launch) {
  launch.env.emplace_back("LD_PRELOAD", options.shim);
  launch.env.emplace_back("TAMZO_LATENCY_ROOT", board.root.string());
  launch.env.emplace_back("TAMZO_LATENCY_US", std::to_string(options.latencyMicros));
  return launch;
}

double RunBaseline(const Launch& launch) {
  RunTime run = Run(launch);
  std::ifstream in(launch.output);
  double seconds = -1;
  if (run.status != 0 || !(in >> seconds)) {
    std::fprintf(stderr, "baseline %s ended with status %d\n", launch.argv[2].c_str(), run.status);
  }
  return seconds;
}

double RunTamzoChecked(const Launch& launch, long* maxRssKb = nullptr) {
  RunTime run = Run(launch);
  if (run.status != 0) std::fprintf(stderr, "tamzo ended with status %d\n", run.status);
  if (maxRssKb) *maxRssKb = std::max(*maxRssKb, run.maxRssKb);
  return run.seconds;
}

template <class F>
double Best(int repeat, F f) {
  double best = 1e9;
  for (int i = 0; i < repeat; ++i) best = std::min(best, f());
  return best;
}

bool HaveStrace() {
  return std::system("strace -V > /dev/null 2>&1") == 0;
}

// System calls of a launch, all threads and children, from strace's summary.
long CountSystemCalls(Launch launch, const fs::path& summary) {
  launch.argv.insert(launch.argv.begin(), {"strace", "-c", "-f", "-o", summary.string()});
  if (Run(launch).status != 0) return -1;
  std::ifstream in(summary);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    if (words.size() >= 5 && words.back() == "total") return std::stol(words[3]);
  }
  return -1;
}

// ---------------------------------------------------------------------------------------
// Measuring and reporting.

struct SizeResult {
  int size = 0;
  double read = 0, minimal = 0, parallel = 0, full = 0, scan = 0, sortOnly = 0;
  long fullRssKb = 0;
};

struct Extras {
  int syscallSize = 0;
  double tamzoCalls = -1, readCalls = -1, minimalCalls = -1;
  int shareSize = 0;
  double shareFull = 0, shareOneThread = 0, shareMinimal = 0;
  int memorySize = 0;
  double memoryMb = 0;
  int terminalSize = 0;
  double onTerminal = 0, toFile = 0;
  size_t drawn = 0;
};

fs::path BoardDir(const Options& options, int size) {
  return options.workdir / ("board-" + std::to_string(size));
}

BoardFiles PreparedBoard(const Options& options, int size) {
  BoardFiles board = GenerateBoard(size, BoardDir(options, size));
  // Warms the cache and leaves CMENU.MDB and the menu for the sort-only run and baselines.
  RunTamzoChecked(TamzoLaunch(options, board));
  return board;
}

SizeResult MeasureSize(const Options& options, const BoardFiles& board, int size) {
  SizeResult r;
  r.size = size;
  int repeat = options.repeat;
  r.read = RunBaseline(BaselineLaunch(options, board, "read", repeat));
  r.minimal = RunBaseline(BaselineLaunch(options, board, "minimal", repeat));
  r.parallel = RunBaseline(BaselineLaunch(options, board, "parallel", repeat));
  r.full = Best(repeat, [&] { return RunTamzoChecked(TamzoLaunch(options, board), &r.fullRssKb); });
  r.scan = RunBaseline(BaselineLaunch(options, board, "scan", repeat));
  r.sortOnly =
      Best(repeat, [&] { return RunTamzoChecked(TamzoLaunch(options, board, {"/SORTCMD:3"})); });
  return r;
}

void MeasureSystemCalls(const Options& options, const BoardFiles& board, int size, Extras& x) {
  x.syscallSize = size;
  if (!HaveStrace()) return;
  fs::path summary = board.root.string() + ".strace";
  auto calls = [&](const std::string& kind) {
    return CountSystemCalls(BaselineLaunch(options, board, kind, 1), summary);
  };
  long none = calls("none");
  long tamzo = CountSystemCalls(TamzoLaunch(options, board), summary);
  long read = calls("read"), minimal = calls("minimal");
  if (none < 0 || tamzo < 0 || read < 0 || minimal < 0) return;
  x.tamzoCalls = static_cast<double>(tamzo) / size;
  x.readCalls = static_cast<double>(read - none) / size;
  x.minimalCalls = static_cast<double>(minimal - none) / size;
}

void MeasureShare(const Options& options, const BoardFiles& board, int size, Extras& x) {
  x.shareSize = size;
  x.shareFull = RunTamzoChecked(UnderShim(options, board, TamzoLaunch(options, board)));
  Launch oneThread = UnderShim(options, board, TamzoLaunch(options, board));
  oneThread.env.emplace_back("KORVATH_THREADS", "1");
  x.shareOneThread = RunTamzoChecked(oneThread);
  x.shareMinimal =
      RunBaseline(UnderShim(options, board, BaselineLaunch(options, board, "minimal", 1)));
}

void MeasureTerminal(const Options& options, const BoardFiles& board, int size, Extras& x) {
  x.terminalSize = size;
  Launch launch = TamzoLaunch(options, board);
  x.toFile = Best(options.repeat, [&] { return RunTamzoChecked(launch); });
  x.onTerminal = Best(options.repeat, [&] {
    RunTime run = RunOnTerminal(launch);
    if (run.status != 0) std::fprintf(stderr, "tamzo on a terminal ended with %d\n", run.status);
    x.drawn = run.drawn;
    return run.seconds;
  });
}

void Goal(const std::string& what, double value, const char* format, double goal,
          const char* goalText) {
  char shown[64];
  if (std::isnan(value)) {
    std::snprintf(shown, sizeof shown, "n/a");
  } else {
    std::snprintf(shown, sizeof shown, format, value);
  }
  const char* verdict = std::isnan(value) ? "-" : value <= goal ? "goal met" : "not met";
  std::printf("  %-52s %10s   %-16s %s\n", what.c_str(), shown, goalText, verdict);
}

void Report(const Options& options, const std::vector<SizeResult>& results, const Extras& x) {
  std::printf("\nGoals\n");
  for (const SizeResult& r : results) {
    Goal("full run / read-everything, " + std::to_string(r.size), r.full / r.read, "%.2f", 0.6,
         "at most 0.6");
  }
  for (const SizeResult& r : results) {
    Goal("full run / minimal work on all cores, " + std::to_string(r.size), r.full / r.parallel,
         "%.2f", 2.0, "at most 2.0");
  }
  if (x.shareSize > 0) {
    Goal("share: full run / minimal on one thread, " + std::to_string(x.shareSize),
         x.shareFull / x.shareMinimal, "%.3f", 0.1, "at most 0.1");
  }
  for (const SizeResult& r : results) {
    Goal("sort-only / table scan, " + std::to_string(r.size), r.sortOnly / r.scan, "%.2f", 1.5,
         "at most 1.5");
  }
  for (size_t i = 1; i < results.size(); ++i) {
    double sizes = static_cast<double>(results[i].size) / results[i - 1].size;
    char goal[32];
    std::snprintf(goal, sizeof goal, "at most %.1f", 1.1 * sizes);
    Goal("growth " + std::to_string(results[i - 1].size) + " -> " + std::to_string(results[i].size),
         results[i].full / results[i - 1].full, "%.2f", 1.1 * sizes, goal);
  }
  if (x.memorySize > 0) {
    Goal("peak memory at " + std::to_string(x.memorySize), x.memoryMb, "%.1f MB", 64.0 - 1e-9,
         "under 64 MB");
  }
  if (x.terminalSize > 0) {
    Goal("terminal drawing overhead, " + std::to_string(x.terminalSize),
         (x.onTerminal / x.toFile - 1) * 100, "%+.1f%%", 3.0, "at most 3%");
  }
  (void)options;
}

std::vector<int> ParseSizes(const std::string& value) {
  std::vector<int> sizes;
  for (size_t at = 0; at < value.size();) {
    size_t comma = value.find(',', at);
    sizes.push_back(std::stoi(value.substr(at, comma - at)));
    at = comma == std::string::npos ? value.size() : comma + 1;
  }
  return sizes;
}

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: tamzo_bench [--quick] [--sizes N,N...] [--repeat N] [--memory N]\n"
               "                   [--share N] [--latency MICROSECONDS] [--tamzo PATH]\n"
               "                   [--shim PATH] [--workdir DIR]\n"
               "--memory 0 and --share 0 leave those measures out.\n");
  std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  options.self = fs::canonical("/proc/self/exe").string();
  options.tamzo = (fs::path(options.self).parent_path() / "tamzo").string();
  options.workdir = fs::temp_directory_path() / "tamzo-bench";
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    if (flag == "--quick") {
      options.sizes = {300};
      options.memorySize = 300;
      options.shareSize = 300;
      options.repeat = 1;
      continue;
    }
    if (i + 1 >= argc) Usage();
    std::string value = argv[++i];
    if (flag == "--sizes") {
      options.sizes = ParseSizes(value);
    } else if (flag == "--memory") {
      options.memorySize = std::stoi(value);
    } else if (flag == "--share") {
      options.shareSize = std::stoi(value);
    } else if (flag == "--latency") {
      options.latencyMicros = std::stoi(value);
    } else if (flag == "--repeat") {
      options.repeat = std::max(1, std::stoi(value));
    } else if (flag == "--tamzo") {
      options.tamzo = value;
    } else if (flag == "--shim") {
      options.shim = value;
    } else if (flag == "--workdir") {
      options.workdir = value;
    } else {
      Usage();
    }
  }
  if (options.sizes.empty()) Usage();
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--baseline") == 0) return BaselineMain(argc, argv);
  Options options = ParseOptions(argc, argv);
  fs::create_directories(options.workdir);
  double started = Now();
  std::printf(
      "Best of %d runs, warm cache. Baselines: read = open and read every input file once;\n"
      "min-1 = the minimal work on one thread (stat the bulletin and directory lists, read\n"
      "12 header bytes of the message base, count the doors list's lines, write the menu's\n"
      "bytes); min-N = the same on %u threads; scan = one scan of TempConfTable in\n"
      "CMENU.MDB, sorted in memory, the menu's bytes written (against a sort-only run).\n\n",
      options.repeat, std::max(1U, std::thread::hardware_concurrency()));
  std::printf("%7s %9s %9s %9s %9s %6s %6s %6s %9s %9s %6s %8s\n", "confs", "read", "min-1",
              "min-N", "full", "/read", "/min1", "/minN", "scan", "sort", "/scan", "RSS");
  std::vector<SizeResult> results;
  Extras extras;
  std::optional<BoardFiles> shareBoard;
  for (int size : options.sizes) {
    BoardFiles board = PreparedBoard(options, size);
    SizeResult r = MeasureSize(options, board, size);
    results.push_back(r);
    std::printf(
        "%7d %7.1fms %7.1fms %7.1fms %7.1fms %6.2f %6.2f %6.2f %7.1fms %7.1fms %6.2f %6.1fMB\n",
        r.size, r.read * 1e3, r.minimal * 1e3, r.parallel * 1e3, r.full * 1e3, r.full / r.read,
        r.full / r.minimal, r.full / r.parallel, r.scan * 1e3, r.sortOnly * 1e3,
        r.sortOnly / r.scan, static_cast<double>(r.fullRssKb) / 1024.0);
    std::fflush(stdout);
    if (results.size() == 1) {
      MeasureSystemCalls(options, board, size, extras);
      MeasureTerminal(options, board, size, extras);
    }
    if (size == options.shareSize) shareBoard = board;
  }
  for (size_t i = 1; i < results.size(); ++i) {
    std::printf("growth %d -> %d conferences: full run x%.2f (read-everything x%.2f)\n",
                results[i - 1].size, results[i].size, results[i].full / results[i - 1].full,
                results[i].read / results[i - 1].read);
  }
  if (extras.tamzoCalls >= 0) {
    std::printf(
        "system calls per conference at %d: tamzo %.1f / read-everything %.1f / minimal %.1f\n",
        extras.syscallSize, extras.tamzoCalls, extras.readCalls, extras.minimalCalls);
  } else {
    std::printf("system calls per conference: n/a (needs strace)\n");
  }
  std::printf(
      "terminal drawing at %d: %.1f ms on an 80x25 terminal (%zu bytes drawn), %.1f ms to a "
      "file: %+.1f%%\n",
      extras.terminalSize, extras.onTerminal * 1e3, extras.drawn, extras.toFile * 1e3,
      (extras.onTerminal / extras.toFile - 1) * 100);
  std::fflush(stdout);
  if (options.shareSize > 0 && !fs::exists(options.shim)) {
    std::printf("simulated share: n/a (no latency library at %s)\n", options.shim.c_str());
    options.shareSize = 0;
  }
  if (options.shareSize > 0) {
    if (!shareBoard) shareBoard = PreparedBoard(options, options.shareSize);
    MeasureShare(options, *shareBoard, options.shareSize, extras);
    std::printf(
        "simulated share (%d us per metadata operation), %d conferences: full run %.2f s,\n"
        "  with KORVATH_THREADS=1 %.2f s; minimal work on one thread %.2f s: ratio %.3f "
        "(one thread %.3f)\n",
        options.latencyMicros, options.shareSize, extras.shareFull, extras.shareOneThread,
        extras.shareMinimal, extras.shareFull / extras.shareMinimal,
        extras.shareOneThread / extras.shareMinimal);
    std::fflush(stdout);
  }
  if (options.memorySize > 0) {
    BoardFiles board = GenerateBoard(options.memorySize, BoardDir(options, options.memorySize));
    RunTime run = Run(TamzoLaunch(options, board));
    extras.memorySize = options.memorySize;
    extras.memoryMb = static_cast<double>(run.maxRssKb) / 1024.0;
    std::printf("peak memory at %d conferences: %.1f MB (status %d, %.0f ms)\n", options.memorySize,
                extras.memoryMb, run.status, run.seconds * 1e3);
  }
  Report(options, results, extras);
  std::printf("\nbench took %.0f s\n", Now() - started);
  return 0;
}
