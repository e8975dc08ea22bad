// SPDX-License-Identifier: MIT
#include "collect/board_config.h"

#include <gtest/gtest.h>

#include "collect_board.h"
#include "real_data.h"
#include "unit_context.h"

namespace tamzo {
namespace {

using testing::CollectBoard;
using testing::UnitContext;

// Line 8 "100", line 31 D:\PCB\MAIN\LCLCNAME, line 42 D:\PCB\GEN\CNFN; LF line ends.
constexpr char kInstallDat[] = "verta1878_pcbirc/pcb1541/install/DATA/default/PCBOARD.DAT";
// Line 8 "110", line 31 D:\TEST\PCB\MAIN\CNAMES, line 42 empty; LF line ends.
constexpr char kFidoUtilDat[] = "verta1878_pcbirc/pcb154/MAIN/SOURCE/MISC/FIDOUTIL/PCBOARD.DAT";

// A real PCBOARD.DAT; the tests that use one check first that both are there.
std::string RealFile(const char* relative) {
  return testing::ReadRealFile(relative).value_or("");
}

#define SKIP_WITHOUT_REAL_DATS()                                                                 \
  if (!testing::ReadRealFile(kInstallDat)) GTEST_SKIP() << testing::RealFileAbsent(kInstallDat); \
  if (!testing::ReadRealFile(kFidoUtilDat)) GTEST_SKIP() << testing::RealFileAbsent(kFidoUtilDat)

struct NamingCase {
  const char* dat;
  const char* commandLine;
  std::string menuFile;
  std::string secLevel;
  bool allConfs;
};

TEST(ReadBoardConfig, NamesTheMenuFileFromLine42AndTheLevel) {
  SKIP_WITHOUT_REAL_DATS();
  const std::string install = "D:\\PCB\\GEN\\CNFN";
  const std::string ppe = "C:\\KORVATH\\CNFN";
  const NamingCase cases[] = {
      {kInstallDat, "", install, "", false},
      {kInstallDat, "/SEC:20", install + "20", "20", false},
      {kInstallDat, "/SEC:ALL", install + "100", "100", true},
      // Equal to line 8: the same file; the driver then lists every conference.
      {kInstallDat, "/SEC:100", install + "100", "100", false},
      // Only the level's integer value reaches the file name.
      {kInstallDat, "/SEC:110X", install + "110", "110X", false},
      {kInstallDat, "/SEC:020", install + "20", "020", false},
      {kInstallDat, "/SEC:-5", install, "-5", false},
      {kInstallDat, "/SORTCMD:2:20", install + "20", "20", false},
      {kInstallDat, "/PPE", ppe, "", false},
      {kInstallDat, "/PPE /SEC:20", ppe + "20", "20", false},
      {kInstallDat, "/PPE /SEC:ALL", ppe + "100", "100", true},
      {kInstallDat, "/PPE /SEC:-5", ppe, "-5", false},
      {kFidoUtilDat, "", "", "", false},
      {kFidoUtilDat, "/SEC:20", "20", "20", false},
      {kFidoUtilDat, "/SEC:ALL", "110", "110", true},
      {kFidoUtilDat, "/PPE /SEC:ALL", ppe + "110", "110", true},
  };
  for (const NamingCase& c : cases) {
    SCOPED_TRACE(std::string(c.dat) + " " + c.commandLine);
    UnitContext unit;
    unit.ctx.package.programDir = "C:\\KORVATH\\";
    unit.dir.Write("PCB/PCBOARD.DAT", RealFile(c.dat));
    RunOptions options;
    ParseCommandLine(unit.ctx, c.commandLine, options);
    NormaliseSecurity(options);

    BoardConfig config = ReadBoardConfig(unit.ctx, options, "C:\\PCB" + std::string(43, ' '));

    EXPECT_EQ(config.menuFile, c.menuFile);
    EXPECT_EQ(options.secLevel, c.secLevel);
    EXPECT_EQ(options.allConfs, c.allConfs);
  }
}

TEST(ReadBoardConfig, TakesLevelAndConferenceFilesFromRealFiles) {
  SKIP_WITHOUT_REAL_DATS();
  const struct {
    const char* dat;
    const char* level;
    const char* base;
    int64_t highest;          // line 108
    const char* defaultList;  // line 232
  } cases[] = {
      {kInstallDat, "100", "D:\\PCB\\MAIN\\LCLCNAME", 2, ""},
      {kFidoUtilDat, "110", "D:\\TEST\\PCB\\MAIN\\CNAMES", 800, "D:\\TEST\\PCB\\GEN\\CMD.LST"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dat);
    UnitContext unit;
    unit.dir.Write("PCB/PCBOARD.DAT", RealFile(c.dat));
    RunOptions options;
    BoardConfig config = ReadBoardConfig(unit.ctx, options, "C:\\PCB");
    EXPECT_EQ(config.allConfsLevel, c.level);
    EXPECT_EQ(config.confDefFile, std::string(c.base) + ".@@@");
    EXPECT_EQ(config.confAddFile, std::string(c.base) + ".ADD");
    EXPECT_EQ(config.highestConference, c.highest);
    EXPECT_EQ(config.defaultCmdList, c.defaultList);

    // Cut after line 107, the file says nothing of the board's highest conference.
    std::string cut = RealFile(c.dat);
    size_t at = 0;
    for (int line = 1; line <= 107; ++line) at = cut.find('\n', at) + 1;
    unit.dir.Write("PCB/PCBOARD.DAT", cut.substr(0, at));
    config = ReadBoardConfig(unit.ctx, options, "C:\\PCB");
    EXPECT_EQ(config.highestConference, std::nullopt);
    EXPECT_EQ(config.defaultCmdList, "");
    EXPECT_TRUE(BoardHasConference(config, 65535));
  }
}

TEST(ReadBoardConfig, Line108CountsOnlyWhenItIsANumber) {
  const struct {
    const char* line;
    std::optional<int64_t> highest;
  } cases[] = {{"2", 2},
               {" 99 ", 99},
               {"0", 0},
               {"", std::nullopt},
               {"-1", std::nullopt},
               {"12x", std::nullopt},
               {"abc", std::nullopt},
               {"99999999999999999999", std::nullopt}};
  for (const auto& c : cases) {
    EXPECT_EQ(HighestConferenceOfLine(c.line), c.highest) << c.line;
  }
}

// A board on drive D named by the real PCBOARD.DAT (line 8 "100"), with one private
// conference that only a menu of every conference lists.
boardgen::Board RealDatBoard() {
  boardgen::Board board;
  board.sysopLevel = "100";
  board.conferenceFiles = "D:\\PCB\\MAIN\\LCLCNAME";
  board.menuFile = "D:\\PCB\\GEN\\CNFN";
  board.menuConfigLines = {"0-1:Local"};
  board.AddConference(0, "Main Board");
  board.AddConference(1, "Secret Room").Private();
  return board;
}

TEST(BuildConferenceMenu, LevelOfLine8ListsEveryConference) {
  SKIP_WITHOUT_REAL_DATS();
  const struct {
    std::vector<std::string> args;
    const char* menuFile;
    bool listsPrivate;
  } cases[] = {
      {{}, "D:\\PCB\\GEN\\CNFN", false},
      {{"/SEC:20"}, "D:\\PCB\\GEN\\CNFN20", false},
      {{"/SEC:ALL"}, "D:\\PCB\\GEN\\CNFN100", true},
      {{"/SEC:100"}, "D:\\PCB\\GEN\\CNFN100", true},
      {{"/PPE", "/SEC:100"}, "C:\\KORVATH\\CNFN100", true},
      {{"/SEC:-5"}, "D:\\PCB\\GEN\\CNFN", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menuFile + ::testing::PrintToString(c.args));
    CollectBoard written(RealDatBoard());
    written.Write("C:\\PCB\\PCBOARD.DAT", RealFile(kInstallDat));

    ASSERT_EQ(written.Run(c.args).status, 0);

    ASSERT_TRUE(written.Exists(c.menuFile));
    std::string text = written.Read(std::string(c.menuFile) + ".TXT");
    EXPECT_NE(text.find("Main Board"), std::string::npos);
    EXPECT_EQ(text.find("Secret Room") != std::string::npos, c.listsPrivate);
  }
}

// An empty line 42 names no file: the generic menu cannot be opened, and the run ends
// there, before any conference is scanned. A level still names a file (relative, so in
// the directory the board runs in).
TEST(BuildConferenceMenu, EmptyLine42IsABadFileNameForTheGenericMenu) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* written;
  } cases[] = {{{}, 64, nullptr}, {{"/SEC:20"}, 0, "C:\\PCB\\20"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    boardgen::Board board;
    board.menuFile = "";
    board.menuConfigLines = {"0:Local"};
    board.AddConference(0, "Main Board");
    CollectBoard written(board);

    testing::RunResult result = written.Run(c.args, {}, testing::Screens::kEveryRefresh);

    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.Showed("Bad file name:"), c.status == 64) << result.screen;
    EXPECT_EQ(result.Showed("Scanning 0 Conferences..."), c.status == 0);
    if (c.written) {
      EXPECT_TRUE(written.Exists(c.written));
      EXPECT_TRUE(written.Exists(std::string(c.written) + ".TXT"));
    }
    EXPECT_EQ(written.Exists(testing::kWorkTable), c.status == 0);
    EXPECT_EQ(written.TempFiles(), std::vector<std::string>{});
  }
}

// One that stops early is named as the drive spells it, saying what is wrong first.
TEST(BuildConferenceMenu, PcboardDatNeedsFortyTwoLines) {
  const struct {
    int lines;
    int status;
    boardgen::NameCase spelling;
    const char* said;
  } cases[] = {
      {41, 62, boardgen::NameCase::kAsIs,
       "C:\\PCB\\PCBOARD.DAT has 41 lines; tamzo reads 42: is it a PCBOARD.DAT?"},
      {30, 62, boardgen::NameCase::kLower,
       "C:\\PCB\\pcboard.dat has 30 lines; tamzo reads 42: is it a PCBOARD.DAT?"},
      {42, 0, boardgen::NameCase::kAsIs, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    boardgen::Board board;
    board.pcboardLineCount = c.lines;
    board.nameCase = c.spelling;
    board.menuConfigLines = {"0:Local"};
    board.AddConference(0, "Main Board");
    CollectBoard written(board);

    testing::RunResult result = written.Run({});

    EXPECT_EQ(result.status, c.status);
    if (c.status == 62) {
      EXPECT_EQ(testing::ErrorBoxText(result.screen).rfind(c.said, 0), 0u)
          << testing::ErrorBoxText(result.screen) << "\n" << result.screen;
      EXPECT_EQ(result.errors,
                std::vector<std::string>{"tamzo: " + std::string(c.said) + "; exit status 62"});
    }
    EXPECT_EQ(written.Exists(testing::kGenericMenu), c.status == 0);
    EXPECT_EQ(written.Exists(testing::kWorkTable), c.status == 0);
  }
}

TEST(BuildConferenceMenu, MissingPcboardDatIsAFatalFileMessage) {
  boardgen::Board board;
  board.menuConfigLines = {"0:Local"};
  board.AddConference(0, "Main Board");
  CollectBoard written(board);
  written.Remove("C:\\PCB\\PCBOARD.DAT");

  testing::RunResult result = written.Run({});

  EXPECT_EQ(result.status, 5);
  EXPECT_TRUE(result.Showed("  C:\\PCB\\PCBOARD.DAT was not found.")) << result.screen;
  EXPECT_FALSE(written.Exists(testing::kWorkTable));
  EXPECT_FALSE(written.Exists(testing::kGenericMenu));
}

}  // namespace
}  // namespace tamzo
