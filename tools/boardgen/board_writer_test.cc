// SPDX-License-Identifier: MIT
#include "boardgen/board_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "boardgen/board_description.h"
#include "boardgen/board_error.h"
#include "scratch_dir.h"

namespace tamzo::boardgen {
namespace {

namespace fs = std::filesystem;
using std::string_literals::operator""s;
using testing::ReadFileBytes;
using testing::ScratchDir;

// Every file below root, as paths relative to it.
std::set<std::string> FilesUnder(const fs::path& root) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root).string());
  }
  return files;
}

TEST(BoardWriter, SpellsHostNamesByCaseRulesAndKeepsDosSpellingInside) {
  ScratchDir out;
  const Board board = ParseBoardDescription(R"(
case lower
case upper C:\PCB\MAIN\CNAMES.@@@
case asis C:\KORVATH
case asis C:\PCB\CONF1
conference 0 Main
  messages 3
  bulletins 1 at C:\PCB\Conf1\Blt.Lst
conference 1 One
  directories 1 at C:\pcb\CONF1\DIR.LST
tamzo-cfg none
)");
  const WrittenBoard written = WriteBoard(board, out.Path());
  EXPECT_EQ(
      FilesUnder(out.Path()),
      (std::set<std::string>{"korvath.env", "c/KORVATH/Korvath.opt", "c/KORVATH/Korvath.cfg",
                             "c/KORVATH/Korvath.dat", "c/pcb/pcboard.dat", "c/pcb/main/CNAMES.@@@",
                             "c/pcb/main/cnames.add", "c/pcb/conf0/msgs", "c/pcb/Conf1/Blt.Lst",
                             "c/pcb/Conf1/DIR.LST"}));
  const std::string definition = ReadFileBytes(out.Path() / "c/pcb/main/CNAMES.@@@");
  EXPECT_EQ(definition.substr(2 + 358, 21), "C:\\PCB\\Conf1\\Blt.Lst\0"s);
  const std::string dat = ReadFileBytes(out.Path() / "c/pcb/pcboard.dat");
  EXPECT_NE(dat.find("\r\nC:\\PCB\\MAIN\\CNAMES\r\n"), std::string::npos);
  EXPECT_EQ(written.HostPath("c:\\PCB\\MAIN\\cnames.@@@"), out.Path() / "c/pcb/main/CNAMES.@@@");
  EXPECT_EQ(written.HostPath("C:\\PCB\\CONF2\\CMD.LST"), out.Path() / "c/pcb/conf2/cmd.lst");
}

TEST(BoardWriter, SharedListIsWrittenOnceAndConflictingOneIsRefused) {
  ScratchDir out;
  Board board;
  board.AddConference(1, "A").Bulletins(2, "C:\\PCB\\GEN\\BLT.LST");
  board.AddConference(2, "B").Bulletins(2, "c:\\pcb\\gen\\blt.lst");
  WriteBoard(board, out.Path());
  EXPECT_EQ(fs::file_size(out.Path() / "c/PCB/GEN/BLT.LST"), 60u);

  board.conferences.at(2).bulletins = 3;
  try {
    WriteBoard(board, out.Path());
    ADD_FAILURE() << "conflicting shared list accepted";
  } catch (const BoardError& error) {
    EXPECT_NE(std::string(error.what()).find("written twice with different contents"),
              std::string::npos);
  }
}

TEST(BoardWriter, MissingFilesDamageAndRelativePaths) {
  ScratchDir out;
  const Board board = ParseBoardDescription(R"(
run-dir C:\PCB\NODE1
conference-files ..\MAIN\CNAMES
add-records none
definition-extra-bytes 5
conference 0 Main
  doors missing
  commands missing
  messages 1 at ..\CONF0\MSGS
  title-padding blank
)");
  WriteBoard(board, out.Path());
  EXPECT_EQ(FilesUnder(out.Path() / "c/PCB"),
            (std::set<std::string>{"PCBOARD.DAT", "MAIN/CNAMES.@@@", "CONF0/MSGS"}));
  const std::string definition = ReadFileBytes(out.Path() / "c/PCB/MAIN/CNAMES.@@@");
  EXPECT_EQ(definition.size(), 2u + 548 + 5);
  EXPECT_EQ(definition.substr(2, 14), "Main          ");
  EXPECT_EQ(definition.substr(2 + 27, 15), "..\\CONF0\\MSGS\0\0"s);
  EXPECT_EQ(definition.substr(2 + 296, 22), "C:\\PCB\\CONF0\\DOORS.LST");
}

TEST(BoardWriter, EnvFileMapsEveryDriveAndRewritesOnlyItsOwnDirectory) {
  ScratchDir scratch;
  const fs::path out = scratch.Path() / "board $HOME";
  Board board;
  board.AddConference(0, "Main").Messages(10, "D:\\MSGS\\MAIN");
  const WrittenBoard written = WriteBoard(board, out);
  const std::string root = fs::absolute(out).string();
  EXPECT_EQ(written.korvathDrives, "C=" + root + "/c;D=" + root + "/d");
  // Single quotes keep the blank, the "$" and the backslashes for a shell and systemd.
  const std::string expected =
      "# tamzo's environment. Shell and cron: set -a; . THIS-FILE; set +a\n"
      "# systemd: EnvironmentFile=THIS-FILE\n"
      "KORVATH='C:\\KORVATH'\nKORVATH_DRIVES='C=" +
      root + "/c;D=" + root + "/d'\nKORVATH_CWD='C:\\PCB'\n";
  EXPECT_EQ(ReadFileBytes(out / "korvath.env"), expected);
  // A quote the file could not hold stops before anything is written.
  EXPECT_THROW(WriteBoard(board, scratch.Path() / "it's here"), BoardError);
  EXPECT_FALSE(fs::exists(scratch.Path() / "it's here"));
  EXPECT_EQ(ReadFileBytes(out / "d/MSGS/MAIN").substr(8, 4), "\0\0\x20\x84"s);

  board.conferences.at(0).messageBase.path = "C:\\MSGS\\MAIN";
  WriteBoard(board, out);
  EXPECT_FALSE(fs::exists(out / "d"));

  fs::create_directories(scratch.Path() / "other");
  std::ofstream(scratch.Path() / "other" / "notes.txt") << "keep";
  EXPECT_THROW(WriteBoard(board, scratch.Path() / "other"), BoardError);
  EXPECT_TRUE(fs::exists(scratch.Path() / "other" / "notes.txt"));
}

}  // namespace
}  // namespace tamzo::boardgen
