// SPDX-License-Identifier: MIT
// A name that a board file gives is read only as a regular file: a FIFO or a device in
// its place never holds a run. The run names it and ends, or, for an include that the
// board itself would skip, skips it with a warning; reading one file never waits for
// another process.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "board_under_test.h"
#include "boardgen/board_files.h"
#include "menu_test_board.h"
#include "tamzo_process.h"

namespace tamzo {
namespace {

namespace fs = std::filesystem;
using boardgen::Board;
using boardgen::ListKind;
using testing::BoardUnderTest;

constexpr char kDoors[] = "C:\\PCB\\CONF1\\DOORS.LST";
constexpr char kCommands[] = "C:\\PCB\\CONF1\\CMD.LST";
constexpr char kIncluded[] = "C:\\PCB\\GEN\\MORE.LST";

Board TwoConferences() {
  Board board = testing::BoardWithNetworks({"0-9:Local"});
  board.headerLines = {"Our conferences"};
  board.AddConference(0, "Main Board").Messages(2).Bulletins(1);
  board.AddConference(1, "Doors")
      .Messages(1)
      .DoorCount(2, kDoors)
      .Commands({{"", 0, std::string("%") + kIncluded}}, kCommands);
  return board;
}

struct Ended {
  int status;
  std::string errors;  // what the run wrote to standard error
};

// The built program run on the board, with a deadline that only a run waiting for
// another process would miss.
Ended RunBuilt(const BoardUnderTest& board, const std::vector<std::string>& args,
               const std::string& threads = "") {
  const fs::path errors = board.Root() / "stderr.txt";
  std::vector<std::string> env = board.Environment();
  if (!threads.empty()) env.push_back("KORVATH_THREADS=" + threads);
  pid_t tamzo = testing::StartTamzo(board.Host("C:\\PCB").string(), env, args, [&] {
    if (!freopen(errors.c_str(), "w", stderr)) _exit(96);
  });
  Ended ended{testing::AwaitExit(tamzo, 30), ""};
  std::ostringstream text;
  text << std::ifstream(errors).rdbuf();
  ended.errors = text.str();
  fs::remove(errors);
  return ended;
}

void MakeFifo(const BoardUnderTest& board, const std::string& dos) {
  const fs::path host = board.Host(dos);
  fs::create_directories(host.parent_path());
  fs::remove(host);
  ASSERT_EQ(mkfifo(host.c_str(), 0644), 0) << host;
}

TEST(NotARegularFile, NamedByTheBoardEndsTheRunNamingIt) {
  const struct {
    const char* what;
    std::string dos;
    std::vector<std::string> args;
    const char* threads;
  } cases[] = {
      {"a doors list, read by the scan", kDoors, {}, "1"},
      {"a doors list, gathered ahead", kDoors, {}, "8"},
      {"a message base", "C:\\PCB\\CONF0\\MSGS", {}, ""},
      {"a bulletin list, measured by the scan", "C:\\PCB\\CONF0\\BLT.LST", {}, "1"},
      {"a bulletin list, measured ahead", "C:\\PCB\\CONF0\\BLT.LST", {}, "8"},
      {"the menu configuration", "C:\\KORVATH\\Tamzo.cfg", {}, ""},
      {"the page header", "C:\\KORVATH\\TAMZO.HDR", {}, ""},
      {"PCBOARD.DAT", "C:\\PCB\\PCBOARD.DAT", {}, ""},
      {"a command list /INSTALL writes", kCommands, {"/INSTALL"}, ""},
      {"a per-level command list", "C:\\PCB\\CONF1\\CMD20.LST", {"/INSTALL"}, ""},
      {"the package configuration", "C:\\KORVATH\\Korvath.cfg", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BoardUnderTest board(TwoConferences());
    MakeFifo(board, c.dos);
    const Ended ended = RunBuilt(board, c.args, c.threads);
    EXPECT_EQ(ended.status, kPathFileAccess);
    // The name as the run spelled it ("pcboard.dat").
    EXPECT_NE(DosUpper(ended.errors).find(DosUpper(c.dos) + " IS NOT A REGULAR FILE (A FIFO)"),
              std::string::npos)
        << ended.errors;
    EXPECT_FALSE(board.Exists(testing::kGenericMenu));
    EXPECT_TRUE(board.TempFiles().empty());
  }
}

// A device that would feed the scan without end (/dev/zero through a link) is named, with
// threads or without.
TEST(NotARegularFile, ALinkToADeviceIsNamedAsOne) {
  BoardUnderTest board(TwoConferences());
  fs::remove(board.Host(kDoors));
  fs::create_symlink("/dev/zero", board.Host(kDoors));
  for (const char* threads : {"1", "8"}) {
    SCOPED_TRACE(std::string("threads ") + threads);
    const Ended ended = RunBuilt(board, {}, threads);
    EXPECT_EQ(ended.status, kPathFileAccess);
    EXPECT_NE(ended.errors.find(std::string(kDoors) + " is not a regular file (a character device)"),
              std::string::npos)
        << ended.errors;
  }
}

// The board skips an include it cannot open; /INSTALL does the same and says so.
TEST(NotARegularFile, AnIncludedCommandListIsSkippedWithAWarning) {
  BoardUnderTest board(TwoConferences());
  MakeFifo(board, kIncluded);
  const Ended ended = RunBuilt(board, {"/INSTALL"});
  EXPECT_EQ(ended.status, 0) << ended.errors;
  EXPECT_NE(ended.errors.find(std::string("tamzo: warning: ") + kIncluded +
                              ": is included but is not a regular file; the board skips it, and "
                              "so did /INSTALL"),
            std::string::npos)
      << ended.errors;
  EXPECT_NE(board.Read(kCommands).find("CNFN.PPE"), std::string::npos);
}

}  // namespace
}  // namespace tamzo
