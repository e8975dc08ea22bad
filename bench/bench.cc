// Times tamzo on generated boards against baselines that only move the same bytes:
// a full run against reading every input file, a sort-only run against reading
// CMENU.MDB and writing as many bytes as the menu and its text copy hold. Also reports
// growth from one board size to the next and the peak memory of a run.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "boardgen/bench_board.h"
#include "boardgen/board_writer.h"

namespace fs = std::filesystem;
namespace boardgen = tamzo::boardgen;

namespace {

struct Options {
  std::vector<int> sizes = {10000, 20000};
  int memorySize = 65535;
  int repeat = 5;
  std::string tamzo;
  fs::path workdir;
};

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<std::string> FilesUnder(const fs::path& root) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  }
  return files;
}

size_t ReadWhole(const std::string& path) {
  static char buffer[1 << 16];
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  size_t total = 0;
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) total += static_cast<size_t>(got);
  close(fd);
  return total;
}

double ReadAll(const std::vector<std::string>& files) {
  double start = Now();
  for (const std::string& file : files) ReadWhole(file);
  return Now() - start;
}

double ReadAndWrite(const std::string& input, size_t bytes, const fs::path& output) {
  double start = Now();
  ReadWhole(input);
  std::vector<char> data(bytes, 'x');
  int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    if (write(fd, data.data(), data.size()) < 0) std::perror("write");
    close(fd);
  }
  return Now() - start;
}

// What a generated board's runs need; the board is generated in a child process so
// that this process stays small and a run's peak memory is its own (a forked child's
// peak counts the parent's pages).
struct BenchBoard {
  std::string korvath, drives, menu, database;
  fs::path root;
};

BenchBoard GenerateBoard(int size, const fs::path& dir) {
  fs::path info = dir.string() + ".info";
  pid_t pid = fork();
  if (pid == 0) {
    boardgen::WrittenBoard board = boardgen::WriteBoard(boardgen::MakeBenchBoard(size), dir);
    FILE* out = std::fopen(info.c_str(), "w");
    std::fprintf(out, "%s\n%s\n%s\n%s\n", board.korvath.c_str(), board.korvathDrives.c_str(),
                 board.HostPath("C:\\PCB\\GEN\\CNFN").c_str(),
                 board.HostPath(board.korvath + "\\CMENU.MDB").c_str());
    std::fclose(out);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  BenchBoard board;
  board.root = dir;
  FILE* in = std::fopen(info.c_str(), "r");
  char line[4096];
  std::string* fields[] = {&board.korvath, &board.drives, &board.menu, &board.database};
  for (std::string* field : fields) {
    if (in && std::fgets(line, sizeof line, in)) {
      *field = line;
      if (!field->empty() && field->back() == '\n') field->pop_back();
    }
  }
  if (in) std::fclose(in);
  return board;
}

// The same work as processes: cat of the database and a writer of the output bytes.
double CatAndWrite(const std::string& input, size_t bytes, const fs::path& output) {
  std::string command = "cat '" + input + "' > /dev/null && head -c " + std::to_string(bytes) +
                        " /dev/zero > '" + output.string() + "'";
  double start = Now();
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cat baseline failed\n");
  return Now() - start;
}

double CatAll(const std::vector<std::string>& files, const fs::path& listFile) {
  FILE* list = std::fopen(listFile.c_str(), "w");
  for (const std::string& file : files) std::fprintf(list, "%s%c", file.c_str(), '\0');
  std::fclose(list);
  std::string command = "xargs -0 cat < '" + listFile.string() + "' > /dev/null";
  double start = Now();
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cat baseline failed\n");
  return Now() - start;
}

struct RunTime {
  double seconds = 0;
  long maxRssKb = 0;
  int status = -1;
};

RunTime RunTamzo(const Options& options, const BenchBoard& board,
                 const std::vector<std::string>& args) {
  double start = Now();
  pid_t pid = fork();
  if (pid == 0) {
    setenv("KORVATH", board.korvath.c_str(), 1);
    setenv("KORVATH_DRIVES", board.drives.c_str(), 1);
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    std::vector<char*> argv{const_cast<char*>(options.tamzo.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(options.tamzo.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return {Now() - start, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

template <class F>
double Best(int repeat, F f) {
  double best = 1e9;
  for (int i = 0; i < repeat; ++i) best = std::min(best, f());
  return best;
}

struct SizeResult {
  int size;
  double baseline, cat, full, sortBaseline, sortCat, sortOnly;
  long fullRssKb;
};

SizeResult MeasureSize(const Options& options, int size) {
  fs::path dir = options.workdir / ("board-" + std::to_string(size));
  BenchBoard board = GenerateBoard(size, dir);
  std::vector<std::string> inputs = FilesUnder(board.root / "c");
  RunTamzo(options, board, {});  // warm the cache and leave CMENU.MDB for the sort-only run
  // Only the board's input files count, not what a run writes.
  std::erase_if(inputs, [&](const std::string& file) {
    return file == board.menu || file == board.menu + ".TXT" || file == board.database;
  });
  ReadAll(inputs);
  SizeResult result{size, 0, 0, 0, 0, 0, 0, 0};
  result.baseline = Best(options.repeat, [&] { return ReadAll(inputs); });
  result.cat = Best(options.repeat, [&] { return CatAll(inputs, dir.string() + ".files"); });
  result.full = Best(options.repeat, [&] {
    RunTime run = RunTamzo(options, board, {});
    if (run.status != 0) std::fprintf(stderr, "tamzo ended with status %d\n", run.status);
    result.fullRssKb = std::max(result.fullRssKb, run.maxRssKb);
    return run.seconds;
  });
  size_t outputBytes = fs::file_size(board.menu) + fs::file_size(board.menu + ".TXT");
  fs::path scratch = dir.string() + ".baseline-output";
  result.sortBaseline =
      Best(options.repeat, [&] { return ReadAndWrite(board.database, outputBytes, scratch); });
  result.sortCat =
      Best(options.repeat, [&] { return CatAndWrite(board.database, outputBytes, scratch); });
  result.sortOnly =
      Best(options.repeat, [&] { return RunTamzo(options, board, {"/SORTCMD:3"}).seconds; });
  return result;
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  options.tamzo = (fs::path(argv[0]).parent_path() / "tamzo").string();
  options.workdir = fs::temp_directory_path() / "tamzo-bench";
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    std::string value = argv[i + 1];
    if (flag == "--sizes") {
      options.sizes.clear();
      for (size_t at = 0; at < value.size();) {
        size_t comma = value.find(',', at);
        options.sizes.push_back(std::stoi(value.substr(at, comma - at)));
        at = comma == std::string::npos ? value.size() : comma + 1;
      }
    } else if (flag == "--memory") {
      options.memorySize = std::stoi(value);
    } else if (flag == "--repeat") {
      options.repeat = std::stoi(value);
    } else if (flag == "--tamzo") {
      options.tamzo = value;
    } else if (flag == "--workdir") {
      options.workdir = value;
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);
  fs::create_directories(options.workdir);
  std::printf(
      "Best of %d runs. Full run against reading every input file in one process\n"
      "and against cat of every file; sort-only run against reading CMENU.MDB and\n"
      "writing as many bytes as the menu and its text copy hold.\n\n",
      options.repeat);
  std::printf("%7s %9s %9s %9s %6s %6s %9s %9s %9s %6s %6s %8s\n", "confs", "read", "cat", "full",
              "/read", "/cat", "db+write", "cat+head", "sort", "/rw", "/cat", "RSS");
  std::vector<SizeResult> results;
  for (int size : options.sizes) {
    SizeResult r = MeasureSize(options, size);
    results.push_back(r);
    std::printf(
        "%7d %7.1fms %7.1fms %7.1fms %6.2f %6.2f %7.1fms %7.1fms %7.1fms %6.1f %6.1f %6.1fMB\n",
        r.size, r.baseline * 1e3, r.cat * 1e3, r.full * 1e3, r.full / r.baseline, r.full / r.cat,
        r.sortBaseline * 1e3, r.sortCat * 1e3, r.sortOnly * 1e3, r.sortOnly / r.sortBaseline,
        r.sortOnly / r.sortCat, static_cast<double>(r.fullRssKb) / 1024.0);
  }
  for (size_t i = 1; i < results.size(); ++i) {
    std::printf("growth %d -> %d conferences: full run x%.2f (reading inputs x%.2f)\n",
                results[i - 1].size, results[i].size, results[i].full / results[i - 1].full,
                results[i].baseline / results[i - 1].baseline);
  }
  if (options.memorySize > 0) {
    fs::path dir = options.workdir / ("board-" + std::to_string(options.memorySize));
    BenchBoard board = GenerateBoard(options.memorySize, dir);
    RunTime run = RunTamzo(options, board, {});
    std::printf("peak memory at %d conferences: %.1f MB (status %d, %.0f ms)\n", options.memorySize,
                static_cast<double>(run.maxRssKb) / 1024.0, run.status, run.seconds * 1e3);
  }
  return 0;
}
