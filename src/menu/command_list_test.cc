// The J command is installed by whole runs with /INSTALL on boardgen boards.
#include "menu/command_list.h"

#include <gtest/gtest.h>

#include "boardgen/board_files.h"
#include "menu_test_board.h"

namespace tamzo {
namespace {

using boardgen::Board;
using boardgen::CommandRecord;
using boardgen::ListState;
using testing::BoardUnderTest;

using std::string_literals::operator""s;

constexpr char kCommandFile[] = "C:\\KORVATH\\CNFN.PPE";

// The appended record, written out from its layout.
std::string JRecord(const std::string& commandFile) {
  return "J" + std::string(14, ' ') + '\0' + commandFile +
         std::string(39 - commandFile.size(), ' ') + '\0' + std::string(8, ' ');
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
            "J              \0C:\\KORVATH\\CNFN.PPE                    \0        "s);
  EXPECT_EQ(MenuCommandRecord(kCommandFile).size(), kCmdListRecordSize);
}

TEST(InstallMenuCommand, AppendsTheRecordOnceToListsWithoutIt) {
  Board board;
  board.menu_config_lines = {"0-9:Local"};
  board.AddConference(0, "Main Board").Commands();
  // A list named but missing (its folder holds the message base).
  board.AddConference(1, "Created").Messages(0).command_list.state = ListState::kMissing;
  board.AddConference(2, "Exact").Commands({{"J", 0, kCommandFile}});
  board.AddConference(3, "Other Case").Commands({{"J", 0, "c:\\korvath\\cnfn.ppe"}});
  board.AddConference(4, "Other Path").Commands({{"J", 0, "C:\\OTHER\\CNFN.PPE"}});
  board.AddConference(5, "Other Key").Commands({{"JOIN", 0, kCommandFile}, {"j", 5, kCommandFile}});
  BoardUnderTest written(board);
  std::string exact = written.Read(CmdList(2));
  std::string otherCase = written.Read(CmdList(3));
  std::string otherPath = written.Read(CmdList(4));
  std::string otherKey = written.Read(CmdList(5));
  ASSERT_FALSE(written.Exists(CmdList(1)));

  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ASSERT_EQ(written.Run({"/INSTALL"}).status, 0);
    EXPECT_EQ(written.Read(CmdList(0)), JRecord(kCommandFile));
    EXPECT_EQ(written.Read(CmdList(1)), JRecord(kCommandFile));
    EXPECT_EQ(written.Read(CmdList(2)), exact);
    EXPECT_EQ(written.Read(CmdList(3)), otherCase + JRecord(kCommandFile));
    EXPECT_EQ(written.Read(CmdList(4)), otherPath + JRecord(kCommandFile));
    EXPECT_EQ(written.Read(CmdList(5)), otherKey + JRecord(kCommandFile));
  }
}

TEST(InstallMenuCommand, InstallsOnlyForConferencesThatGetARowWithAList) {
  Board board;
  board.menu_config_lines = {"0:Local", "1:"};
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
  board.menu_config_lines = {"0-9:Local"};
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
    board.package_dir = PackageDirOfLength(length);
    ASSERT_EQ(board.package_dir.size() + 1, length);
    board.menu_config_lines = {"0-9:Local"};
    board.AddConference(0, "Main Board").Commands();
    board.AddConference(1, "Second").Commands();
    BoardUnderTest written(board);
    testing::RunResult result = written.Run({"/INSTALL"});
    ASSERT_EQ(result.status, 0);
    std::string commandFile = board.package_dir + "\\CNFN.PPE";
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
