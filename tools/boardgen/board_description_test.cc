// SPDX-License-Identifier: MIT
#include "boardgen/board_description.h"

#include <gtest/gtest.h>

#include "boardgen/board_error.h"

namespace tamzo::boardgen {
namespace {

constexpr std::string_view kDescription = R"(# a small board
package  D:\UTIL\KORVATH\
pcboard  D:\PCB
sysop-level 100
conference-files D:\PCB\MAIN\LCLCNAME
menu-file
case lower
case upper D:\PCB\MAIN
beep 1000
sound off
records 6
add-records 2

conference 0 Main Board
  messages 1234
  bulletins 2 at D:\PCB\GEN\BLT.LST
  doors CHESS POKER
  directories 3
  command NEWS D:\PCB\PPE\NEWS.PPE 20

conference 3   Caf\x82 ═
  private
  security 110
  title-padding blank
  doors 2 at D:\PCB\GEN\DOORS.LST
  messages missing
  commands missing at D:\PCB\CONF3\CMD.LST

cfg 0:Local
cfg  3:FidoNet
cfg
header @X1F@USER@
)";

TEST(BoardDescription, ParsesBoardLinesConferencesAndVerbatimText) {
  const Board board = ParseBoardDescription(kDescription);
  EXPECT_EQ(board.packageDir, "D:\\UTIL\\KORVATH");
  EXPECT_EQ(board.pcboardDir, "D:\\PCB");
  EXPECT_EQ(board.sysopLevel, "100");
  EXPECT_EQ(board.ConferenceFilesBase(), "D:\\PCB\\MAIN\\LCLCNAME");
  EXPECT_EQ(board.MenuFile(), "");
  EXPECT_EQ(board.nameCase, NameCase::kLower);
  ASSERT_EQ(board.caseRules.size(), 1u);
  EXPECT_EQ(board.caseRules[0].dosPath, "D:\\PCB\\MAIN");
  EXPECT_EQ(board.caseRules[0].nameCase, NameCase::kUpper);
  EXPECT_EQ(board.beepHz, 1000);
  EXPECT_FALSE(board.soundEnabled);
  EXPECT_EQ(board.RecordCount(), 6);
  EXPECT_EQ(board.addRecordCount, 2);
  EXPECT_EQ(board.menuConfigLines, (std::vector<std::string>{"0:Local", " 3:FidoNet", ""}));
  EXPECT_EQ(board.headerLines, std::vector<std::string>{"@X1F@USER@"});

  ASSERT_EQ(board.conferences.size(), 2u);
  const Conference& main = board.conferences.at(0);
  EXPECT_EQ(main.title, "Main Board");
  EXPECT_TRUE(main.isPublic);
  EXPECT_EQ(main.activeMessages, 1234);
  EXPECT_EQ(board.ListPath(main, ListKind::kMessageBase), "D:\\PCB\\CONF0\\MSGS");
  EXPECT_EQ(board.ListPath(main, ListKind::kBulletins), "D:\\PCB\\GEN\\BLT.LST");
  EXPECT_EQ(main.doors, (std::vector<std::string>{"CHESS", "POKER"}));
  EXPECT_EQ(main.directories, 3);
  EXPECT_EQ(main.commandList.state, ListState::kWritten);
  ASSERT_EQ(main.commands.size(), 1u);
  EXPECT_EQ(main.commands[0].keyword, "NEWS");
  EXPECT_EQ(main.commands[0].security, 20);
  EXPECT_EQ(main.commands[0].commandFile, "D:\\PCB\\PPE\\NEWS.PPE");

  const Conference& cafe = board.conferences.at(3);
  EXPECT_EQ(cafe.title, "Caf\x82 \xCD");
  EXPECT_FALSE(cafe.isPublic);
  EXPECT_EQ(cafe.security, 110);
  EXPECT_EQ(cafe.titlePadding, TitlePadding::kBlank);
  EXPECT_EQ(cafe.doors, (std::vector<std::string>{"DOOR1", "DOOR2"}));
  EXPECT_EQ(cafe.messageBase.state, ListState::kMissing);
  EXPECT_EQ(cafe.commandList.state, ListState::kMissing);
  EXPECT_EQ(board.ListPath(cafe, ListKind::kCommands), "D:\\PCB\\CONF3\\CMD.LST");
  EXPECT_EQ(cafe.bulletinList.state, ListState::kNone);
  EXPECT_EQ(board.ListPath(cafe, ListKind::kBulletins), "");
}

TEST(BoardDescription, DefaultsMakeAPlainBoard) {
  const Board board = ParseBoardDescription("conference 0 Main\r\n");
  EXPECT_EQ(board.packageDir, "C:\\KORVATH");
  EXPECT_EQ(board.sysopLevel, "110");
  EXPECT_EQ(board.ConferenceFilesBase(), "C:\\PCB\\MAIN\\CNAMES");
  EXPECT_EQ(board.MenuFile(), "C:\\PCB\\GEN\\CNFN");
  EXPECT_EQ(board.RecordCount(), 1);
  EXPECT_TRUE(board.writeAddFile);
  EXPECT_TRUE(board.writeMenuConfig);
  EXPECT_EQ(board.conferences.at(0).title, "Main");
}

TEST(BoardDescription, BadLinesNameTheSourceAndLine) {
  const struct {
    const char* text;
    const char* message;
  } kCases[] = {
      {"pcboard C:\\PCB\nbogus 1\n", "t.txt:2: unknown keyword 'bogus'"},
      {"security 10\n", "t.txt:1: 'security' describes a conference"},
      {"conference 1 A\ncfg 1:Local\nprivate\n", "t.txt:3: 'private' describes a conference"},
      {"conference x A\n", "t.txt:1: 'x' is not a whole number"},
      {"conference 65536 A\n", "t.txt:1: 65536 is outside 0 to 65535"},
      {"conference 1 A\n\nconference 1 B\n",
       "t.txt:3: conference 1 is already described on line 1"},
      {"conference 1 Fourteen Chars\n  security 1\n",
       "t.txt:1: title \"Fourteen Chars\" is longer than 13"},
      {"conference 1 A\n  messages ten\n", "t.txt:2: 'ten' is not a number"},
      {"conference 1 A\n  bulletins 2 at\n", "t.txt:2: 'at' needs a path"},
      {"conference 1 A\n  commands 3\n", "t.txt:2: 'commands' takes only"},
      {"conference 1 A\n  security\n", "t.txt:2: 'security' takes 1 values, not 0"},
      {"sound loud\n", "t.txt:1: 'sound' is on or off"},
      {"case sideways\n", "t.txt:1: 'case' is upper, lower or asis"},
      {"header \xE2\x82\xAC\n", "t.txt:1: character U+20AC has no CP437 form"},
  };
  for (const auto& c : kCases) {
    try {
      ParseBoardDescription(c.text, "t.txt");
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (const BoardError& error) {
      EXPECT_TRUE(std::string_view(error.what()).starts_with(c.message))
          << error.what() << "\nexpected: " << c.message;
    }
  }
}

}  // namespace
}  // namespace tamzo::boardgen
