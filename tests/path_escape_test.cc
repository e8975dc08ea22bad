// SPDX-License-Identifier: MIT
// No value that a board file, the package settings or the environment gives can make
// tamzo touch a host file outside the mapped drives: ".." stops at a drive's root and
// a relative path never starts outside a drive.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "board_under_test.h"
#include "boardgen/board_files.h"
#include "menu_test_board.h"
#include "platform/drive_map.h"

namespace tamzo {
namespace {

using boardgen::Board;
using boardgen::ListKind;
using boardgen::ListState;
using testing::BoardUnderTest;
using testing::RunSetup;
namespace fs = std::filesystem;

// Ways out of drive C (mapped to ROOT/c) towards ROOT/OUTSIDE; the run starts in C:\PCB.
const char* const kEscapes[] = {
    "C:\\..\\OUTSIDE\\",   "..\\..\\OUTSIDE\\", "C:\\PCB\\..\\..\\OUTSIDE\\",    "\\..\\OUTSIDE\\",
    "C:..\\..\\OUTSIDE\\", "C:/../OUTSIDE/",    "C:\\..\\..\\..\\..\\OUTSIDE\\",
};

// Where a value comes from, and how a board gets it.
struct Source {
  const char* what;
  std::vector<std::string> args;
  std::function<void(Board&, const std::string&)> put;
};

Board BaseBoard() {
  Board board = testing::BoardWithNetworks({"0-99:Local"});
  board.AddConference(0, "Main").Messages(3).Bulletins(1).DoorCount(1).Directories(1);
  board.AddConference(1, "Second").Messages(2).Commands();
  return board;
}

void PutList(Board& board, ListKind kind, const std::string& path) {
  board.conferences.at(1).List(kind) = {ListState::kMissing, path};
}

const std::vector<Source>& Sources() {
  static const std::vector<Source> sources = {
      {"menu file, line 42", {}, [](Board& b, const std::string& p) { b.menuFile = p + "CNFN"; }},
      {"menu file for level 20",
       {"/SEC:20"},
       [](Board& b, const std::string& p) { b.menuFile = p + "CNFN"; }},
      {"conference files, line 31",
       {},
       [](Board& b, const std::string& p) { b.pcboardLines[31] = p + "CNAMES"; }},
      {"message base",
       {},
       [](Board& b, const std::string& p) { PutList(b, ListKind::kMessageBase, p + "MSGS"); }},
      {"bulletin list",
       {},
       [](Board& b, const std::string& p) { PutList(b, ListKind::kBulletins, p + "BLT.LST"); }},
      {"doors list",
       {},
       [](Board& b, const std::string& p) { PutList(b, ListKind::kDoors, p + "DOORS"); }},
      {"directory list",
       {},
       [](Board& b, const std::string& p) { PutList(b, ListKind::kDirectories, p + "DIR.LST"); }},
      {"command list with /INSTALL",
       {"/INSTALL"},
       [](Board& b, const std::string& p) { PutList(b, ListKind::kCommands, p + "CMD.LST"); }},
  };
  return sources;
}

// The files a run must never reach, each a copy of what a run would read or write.
void WriteOutside(const fs::path& root) {
  const char* const names[] = {"CNFN",
                               "CNFN.TXT",
                               "CNFN20",
                               "CNAMES.@@@",
                               "CNAMES.ADD",
                               "MSGS",
                               "BLT.LST",
                               "DOORS",
                               "DIR.LST",
                               "CMD.LST",
                               "KORVATH/Korvath.dat",
                               "KORVATH/Korvath.exe",
                               "KORVATH/Korvath.opt",
                               "KORVATH/Korvath.cfg",
                               "KORVATH/Tamzo.cfg",
                               "KORVATH/CMENU.MDB",
                               "GEN/CNFN"};
  for (const char* name : names) {
    fs::path file = root / "OUTSIDE" / name;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "outside " << name << "\r\n";
  }
}

std::map<std::string, std::string> Tree(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    files[entry.path().string()] =
        entry.is_regular_file() ? testing::ReadFileBytes(entry.path()) : "(dir)";
  }
  return files;
}

// The files that differ between two trees.
std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
  std::vector<std::string> changed;
  for (const auto& [name, bytes] : after) {
    auto found = before.find(name);
    if (found == before.end() || found->second != bytes) changed.push_back(name);
  }
  for (const auto& [name, bytes] : before) {
    if (!after.count(name)) changed.push_back(name);
  }
  return changed;
}

// Runs and gives every host path the run's resolver used that lies outside the drives.
std::vector<std::string> PathsOutside(const BoardUnderTest& board,
                                      const std::vector<std::string>& args,
                                      const std::function<void(RunSetup&)>& adjust = {}) {
  std::vector<std::string> outside;
  board.RunAdjusted(args, [&](RunSetup& setup) {
    if (adjust) adjust(setup);
    DriveMap drives = DriveMap::Parse(setup.drives);
    setup.hostPaths = [drives, &outside](const std::string& host) {
      bool dotted = host.find("/../") != std::string::npos || host.ends_with("/..") ||
                    host.find("/./") != std::string::npos;
      if (dotted || !drives.ToDos(host)) outside.push_back(host);
    };
  });
  return outside;
}

TEST(PathEscape, NoSourceOfAPathReachesAHostFileOutsideTheDrives) {
  for (const Source& source : Sources()) {
    for (const char* escape : kEscapes) {
      SCOPED_TRACE(std::string(source.what) + " = " + escape);
      Board description = BaseBoard();
      source.put(description, escape);
      BoardUnderTest board(description);
      WriteOutside(board.Root());
      const auto before = Tree(board.Root() / "OUTSIDE");
      std::vector<std::string> outside = PathsOutside(board, source.args);
      EXPECT_TRUE(outside.empty()) << outside.front();
      EXPECT_EQ(Changed(before, Tree(board.Root() / "OUTSIDE")), std::vector<std::string>{});
    }
  }
}

TEST(PathEscape, PackageDirectoryAndWorkingDirectoryOutsideTheDrivesStayInside) {
  Board description = BaseBoard();
  description.menuFile = "GEN\\CNFN";  // relative: from the current directory
  BoardUnderTest board(description);
  WriteOutside(board.Root());
  const auto before = Tree(board.Root() / "OUTSIDE");
  const std::string outsideHost = (board.Root() / "OUTSIDE").string();
  const std::string climbing = (board.Root() / "c" / ".." / "OUTSIDE" / "KORVATH").string();
  const struct {
    const char* what;
    std::function<void(RunSetup&)> adjust;
  } cases[] = {
      {"KORVATH as a DOS path", [](RunSetup& s) { s.env = {"KORVATH=C:\\..\\OUTSIDE\\KORVATH"}; }},
      {"KORVATH as a host path", [&](RunSetup& s) { s.env = {"KORVATH=" + climbing}; }},
      {"PATH", [&](RunSetup& s) { s.env = {"PATH=" + climbing + ":/usr/bin"}; }},
      {"working directory", [&](RunSetup& s) { s.cwd = outsideHost; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> outside = PathsOutside(board, {}, c.adjust);
    EXPECT_TRUE(outside.empty()) << outside.front();
    EXPECT_EQ(Changed(before, Tree(board.Root() / "OUTSIDE")), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace tamzo
