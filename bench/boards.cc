// SPDX-License-Identifier: MIT
// The boards the bench times: generated, run once, their checksums taken.
#include "boards.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "boardgen/board_writer.h"
#include "sides.h"

namespace tamzo::bench {

namespace fs = std::filesystem;
using boardgen::BenchLayout;

namespace {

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

fs::path BoardDir(const Options& options, BenchLayout layout, int size) {
  return options.workdir /
         (std::string(boardgen::BenchLayoutName(layout)) + "-" + std::to_string(size));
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

}  // namespace

// Removes a board's tree and the files the bench keeps beside it.
void RemoveBoard(const Board& board) {
  fs::remove_all(board.dir);
  for (const char* suffix :
       {".info", ".rows", ".strace", ".tamzo.out", ".facts.out", ".check.out"}) {
    fs::remove(board.dir.string() + suffix);
  }
  for (const char* kind : kSideNames) fs::remove(board.dir.string() + "." + kind + ".out");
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

std::vector<Board> PrepareBoards(const Options& options) {
  std::vector<Board> boards;
  for (BenchLayout layout : options.layouts) {
    for (int size : options.sizes) boards.push_back(PrepareBoard(options, layout, size));
  }
  return boards;
}

}  // namespace tamzo::bench
