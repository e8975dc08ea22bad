// SPDX-License-Identifier: MIT
// The J command is installed by whole runs with /INSTALL on boardgen boards.
#include "menu/command_list.h"

#include <gtest/gtest.h>

#include "boardgen/board_files.h"
#include "menu_test_board.h"
#include "real_data.h"

namespace tamzo {
namespace {

using boardgen::Board;
using boardgen::CommandRecord;
using boardgen::ListState;
using testing::BoardUnderTest;

using std::string_literals::operator""s;

constexpr char kCommandFile[] = "C:\\KORVATH\\CNFN.PPE";

// The appended record, written out from its layout: keyword and command file
// NUL-padded, security 0, both charges zero bytes.
std::string JRecord(const std::string& commandFile) {
  return "J" + std::string(15, '\0') + commandFile + std::string(40 - commandFile.size(), '\0') +
         std::string(8, '\0');
}

std::string CmdList(int conference) {
  return "C:\\PCB\\CONF" + std::to_string(conference) + "\\CMD.LST";
}

// The status panel's inner row 11 on the final screen, where notices stay: seven rows
// below the "Number   :" label of inner row 4.
std::string NoticeRow(const std::string& screen) {
  size_t at = screen.find("Number   :");
  for (int i = 0; i < 7 && at != std::string::npos; ++i) {
    at = screen.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos) return "";
  return screen.substr(at, screen.find('\n', at) - at);
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(InstallMenuCommand, RecordIsLaidOutByteForByte) {
  EXPECT_EQ(MenuCommandRecord(kCommandFile),
            "J\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0C:\\KORVATH\\CNFN.PPE"s + std::string(21 + 8, '\0'));
  EXPECT_EQ(MenuCommandRecord(kCommandFile).size(), kCmdListRecordSize);
}

TEST(InstallMenuCommand, BoardJCommandIsTheFirstRecordWhoseKeywordIsExactlyJ) {
  auto record = [](std::string keyword, std::string file) {
    keyword.resize(15, '\0');
    file.resize(40, '\0');
    return keyword + '\0' + file + std::string(8, '\0');
  };
  struct Case {
    std::string records;
    std::optional<std::string> runs;
  } cases[] = {
      {"", std::nullopt},
      {record("J", "C:\\A.PPE"), "C:\\A.PPE"},
      {record("J", "C:\\A.PPE   "), "C:\\A.PPE"},
      {record("J" + std::string(14, ' '), "C:\\A.PPE"), std::nullopt},
      {record("j", "C:\\A.PPE") + record("JOIN", "C:\\B.PPE"), std::nullopt},
      // A J without a program is still the J the board finds first.
      {record("J", "") + record("J", kCommandFile), ""},
      {record("J", "    ") + record("J", kCommandFile), ""},
      {record("J ", "C:\\A.PPE") + record("J", "C:\\B.PPE") + record("J", "C:\\C.PPE"),
       "C:\\B.PPE"},
      {record("J\0X"s, "C:\\A.PPE\0junk"s), "C:\\A.PPE"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BoardJCommand(c.records), c.runs) << ::testing::PrintToString(c.records);
  }
}

TEST(InstallMenuCommand, AppendsTheRecordOnceToListsWhoseJDoesNotRunIt) {
  Board board;
  board.menuConfigLines = {"0-9:Local"};
  board.AddConference(0, "Main Board").Commands();
  // A list named but missing (its folder holds the message base).
  board.AddConference(1, "Created").Messages(0).commandList.state = ListState::kMissing;
  board.AddConference(2, "Exact").Commands({{"X", 0, "C:\\X.PPE"}, {"J", 0, kCommandFile}});
  // Left by a tool that blank-padded the keyword: the board never runs it.
  board.AddConference(3, "Blank Padded").Commands({{"J", 0, kCommandFile, true}});
  board.AddConference(4, "Other Key").Commands({{"JOIN", 0, kCommandFile}, {"j", 5, kCommandFile}});
  BoardUnderTest written(board);
  std::string exact = written.Read(CmdList(2));
  std::string blankPadded = written.Read(CmdList(3));
  std::string otherKey = written.Read(CmdList(4));
  ASSERT_FALSE(written.Exists(CmdList(1)));

  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    testing::RunResult result = written.Run({"/INSTALL"});
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(written.Read(CmdList(0)), JRecord(kCommandFile));
    EXPECT_EQ(written.Read(CmdList(1)), JRecord(kCommandFile));
    EXPECT_EQ(written.Read(CmdList(2)), exact);
    EXPECT_EQ(written.Read(CmdList(3)), blankPadded + JRecord(kCommandFile));
    EXPECT_EQ(written.Read(CmdList(4)), otherKey + JRecord(kCommandFile));
    std::string summary = run == 1 ? "J installed in 4 lists, already present in 1, shadowed in 0"
                                   : "J installed in 0 lists, already present in 5, shadowed in 0";
    EXPECT_NE(result.screen.find(summary + ", skipped in 0"), std::string::npos) << result.screen;
  }
}

TEST(InstallMenuCommand, AJThatRunsAnotherProgramShadowsOursAndIsSaidOncePerList) {
  Board board;
  board.menuConfigLines = {"0-9:Local"};
  const std::string shared = "C:\\PCB\\GEN\\CMD.LST";
  board.AddConference(0, "Main Board").Commands({{"J", 0, "C:\\PCB\\PPL\\CJOIN.PPE"}}, shared);
  board.AddConference(1, "Same List").Commands({{"J", 0, "C:\\PCB\\PPL\\CJOIN.PPE"}}, shared);
  // Case matters: the board runs a PPE only when the name says ".PPE".
  board.AddConference(2, "Other Case").Commands({{"J", 0, "c:\\korvath\\cnfn.ppe"}});
  board.AddConference(3, "Later J").Commands({{"J", 0, "C:\\OTHER.PPE"}, {"J", 0, kCommandFile}});
  // A J without a program is still the J the board finds; run after run, ours is not added.
  board.AddConference(4, "Empty J").Commands({{"J", 0, ""}, {"X", 0, "C:\\X.PPE"}});
  BoardUnderTest written(board);
  std::string before[] = {written.Read(shared), written.Read(CmdList(2)), written.Read(CmdList(3)),
                          written.Read(CmdList(4))};

  testing::RunResult result = written.Run({"/INSTALL"});
  ASSERT_EQ(result.status, 0);
  EXPECT_NE(result.screen.find("J installed in 0 lists, already present in 0, shadowed in 4, "
                               "skipped in 0"),
            std::string::npos)
      << result.screen;
  std::string log = written.Read("C:\\PCB\\TAMZO.ERR");
  EXPECT_EQ(Occurrences(log, "J already runs C:\\PCB\\PPL\\CJOIN.PPE"), 1u) << log;
  EXPECT_EQ(Occurrences(log, "in " + shared), 1u) << log;
  EXPECT_EQ(Occurrences(log, "J already runs C:\\OTHER.PPE"), 1u) << log;
  EXPECT_EQ(Occurrences(log, "a J record without a program comes first"), 1u) << log;
  EXPECT_NE(NoticeRow(result.screen).find("J without a program comes first in " + CmdList(4)),
            std::string::npos)
      << result.screen;
  ASSERT_EQ(written.Run({"/INSTALL"}).status, 0);
  EXPECT_EQ(written.Read(shared), before[0]);
  EXPECT_EQ(written.Read(CmdList(2)), before[1]);
  EXPECT_EQ(written.Read(CmdList(3)), before[2]);
  EXPECT_EQ(written.Read(CmdList(4)), before[3]);
}

// A real board's list, written by its own setup, binds J to its own join program.
TEST(InstallMenuCommand, LeavesTheRealBoardsListWhoseJRunsItsOwnProgram) {
  const char* kRealList = "shsmith_TSBBS/GEN/CMD.LST";
  std::optional<std::string> real = testing::ReadRealFile(kRealList);
  if (!real) GTEST_SKIP() << testing::RealFileAbsent(kRealList);
  ASSERT_EQ(BoardJCommand(*real), "U:\\PCB\\PPL\\CJOIN.PPE");
  Board board;
  board.menuConfigLines = {"0-9:Local"};
  board.AddConference(0, "Main Board").Commands();
  BoardUnderTest written(board);
  written.Write(CmdList(0), *real);

  testing::RunResult result = written.Run({"/INSTALL"});
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(written.Read(CmdList(0)), *real);
  EXPECT_NE(NoticeRow(result.screen).find("J already runs U:\\PCB\\PPL\\CJOIN.PPE"),
            std::string::npos)
      << result.screen;
  EXPECT_NE(result.screen.find("shadowed in 1"), std::string::npos) << result.screen;
}

TEST(InstallMenuCommand, InstallsOnlyForConferencesThatGetARowWithAList) {
  Board board;
  board.menuConfigLines = {"0:Local", "1:"};
  board.AddConference(0, "Main Board").Commands();
  board.AddConference(1, "No Network").Commands();  // a row, never listed
  board.AddConference(2, "Unmapped").Commands();
  board.AddConference(3, "No List");
  BoardUnderTest written(board);

  ASSERT_EQ(written.Run({}).status, 0);
  EXPECT_EQ(written.Read(CmdList(0)), "") << "no /INSTALL";

  ASSERT_EQ(written.Run({"/INSTALL"}).status, 0);
  EXPECT_EQ(written.Read(CmdList(0)), JRecord(kCommandFile));
  EXPECT_EQ(written.Read(CmdList(1)), JRecord(kCommandFile));
  EXPECT_EQ(written.Read(CmdList(2)), "");
  EXPECT_FALSE(written.Exists(CmdList(3)));

  // A sort-only run installs nothing.
  written.Write(CmdList(0), "");
  ASSERT_EQ(written.Run({"/SORTCMD:1", "/INSTALL"}).status, 0);
  EXPECT_EQ(written.Read(CmdList(0)), "");
}

TEST(InstallMenuCommand, LeavesAListOfPartialRecordsAloneAndGoesOn) {
  Board board;
  board.menuConfigLines = {"0-9:Local"};
  board.AddConference(0, "Main Board").Commands({{"X", 0, "C:\\X.PPE"}});
  board.AddConference(1, "Whole").Commands();
  BoardUnderTest written(board);
  const std::string partial = written.Read(CmdList(0)) + "tail";
  written.Write(CmdList(0), partial);

  testing::RunResult result = written.Run({"/INSTALL"});
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(written.Read(CmdList(0)), partial);
  EXPECT_EQ(written.Read(CmdList(1)), JRecord(kCommandFile));
  EXPECT_NE(NoticeRow(result.screen).find("Left alone (not whole records): " + CmdList(0)),
            std::string::npos)
      << result.screen;
  EXPECT_EQ(Occurrences(written.Read("C:\\PCB\\TAMZO.ERR"), CmdList(0)), 1u);
  EXPECT_NE(result.screen.find("J installed in 1 lists, already present in 0, shadowed in 0, "
                               "skipped in 1"),
            std::string::npos)
      << result.screen;
  EXPECT_TRUE(written.Exists("C:\\PCB\\GEN\\CNFN"));
}

// A package directory whose ProgramDir (with its backslash) has that many characters.
std::string PackageDirOfLength(size_t programDirLength) {
  std::string dir = "C:\\KORVATH";
  while (dir.size() + 1 < programDirLength) {
    dir += dir.size() + 2 < programDirLength ? "\\ABCDEFGH" : "\\A";
    if (dir.size() + 1 > programDirLength) dir.resize(programDirLength - 1);
  }
  return dir;
}

TEST(InstallMenuCommand, RecordsAPathOfThirtyNineCharactersButNoLongerOne) {
  for (size_t length : {31u, 32u}) {
    SCOPED_TRACE("ProgramDir of " + std::to_string(length));
    Board board;
    board.packageDir = PackageDirOfLength(length);
    ASSERT_EQ(board.packageDir.size() + 1, length);
    board.menuConfigLines = {"0-9:Local"};
    board.AddConference(0, "Main Board").Commands();
    board.AddConference(1, "Second").Commands();
    BoardUnderTest written(board);
    testing::RunResult result = written.Run({"/INSTALL"});
    ASSERT_EQ(result.status, 0);
    std::string commandFile = board.packageDir + "\\CNFN.PPE";
    std::string log = written.Read("C:\\PCB\\TAMZO.ERR");
    if (length == 31) {
      EXPECT_EQ(written.Read(CmdList(0)), JRecord(commandFile));
      EXPECT_EQ(written.Read(CmdList(1)), JRecord(commandFile));
      EXPECT_EQ(log, "");
    } else {
      EXPECT_EQ(written.Read(CmdList(0)), "");
      EXPECT_EQ(written.Read(CmdList(1)), "");
      EXPECT_NE(NoticeRow(result.screen).find("J not installed: " + commandFile), std::string::npos)
          << result.screen;
      EXPECT_EQ(Occurrences(log, commandFile), 1u) << log;
      EXPECT_TRUE(written.Exists("C:\\PCB\\GEN\\CNFN"));
    }
  }
}

}  // namespace
}  // namespace tamzo
