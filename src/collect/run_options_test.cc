// SPDX-License-Identifier: MIT
#include "collect/run_options.h"

#include <gtest/gtest.h>

#include <optional>

#include "collect_board.h"
#include "lock_holder.h"
#include "run_harness.h"
#include "unit_context.h"

namespace tamzo {
namespace {

using testing::DosLines;
using testing::UnitContext;

constexpr char kProgramDir[] = "C:\\KORVATH\\";

struct CommandLineCase {
  const char* line;
  std::string cfgFile;
  std::string secLevel;
  bool allConfs = false;
  bool ppe = false;
  bool sortCmd = false;
  int sortCmdType = 0;
  bool install = false;
};

// The switches and the security normalisation, as ReadRunOptions runs them before it
// looks at the configuration file.
TEST(ParseCommandLine, TurnsSwitchesIntoRunOptions) {
  const std::string dir = kProgramDir;
  const std::string tamzoCfg = dir + "Tamzo.cfg";
  const CommandLineCase cases[] = {
      {"", tamzoCfg, ""},
      {"/SEC:110 /CFG:NET110.CFG", dir + "NET110.CFG", "110"},
      {"/CFG:NET110.CFG /SEC:110", dir + "NET110.CFG", "110"},
      {"/SEC:0", tamzoCfg, ""},
      {"/SEC:", tamzoCfg, ""},
      {"/SEC:ABC", tamzoCfg, ""},
      {"/sec:all", tamzoCfg, "ALL", true},
      {"/SORTCMD:3:110", tamzoCfg, "110", false, false, true, 3},
      {"/SORTCMD:3", tamzoCfg, "", false, false, true, 3},
      {"/SORTCMD:3.7", tamzoCfg, "", false, false, true, 4},
      // The value is split at its colons: only "C" is left, inside the package directory.
      {"/CFG:C:\\X.CFG", dir + "C", ""},
      {"/CNF:OTHER.CFG", dir + "OTHER.CFG", ""},
      // Four places: the fifth switch is dropped, and text before the first "/" takes one.
      {"/PPE/INSTALL/SEC:10/CFG:A.CFG/SORTCMD:2", dir + "A.CFG", "10", false, true, false, 0, true},
      {"X /PPE/INSTALL/SEC:10/CFG:A.CFG", tamzoCfg, "10", false, true, false, 0, true},
      {"//PPE///INSTALL", tamzoCfg, "", false, true, false, 0, true},
      // Not empty, so the default name is not used (the existence check then fails).
      {"/CFG:", dir, ""},
      {"/SECURITY:20", tamzoCfg, "20"},
      {"/SEC:-5", tamzoCfg, "-5"},
      {"/SEC:110X", tamzoCfg, "110X"},
      // A later switch overrides an earlier one; both SEC and SORTCMD set the level.
      {"/SEC:ALL /SEC:20", tamzoCfg, "20"},
      {"/SEC:20 /SORTCMD:2:30", tamzoCfg, "30", false, false, true, 2},
      {"/UNKNOWN /PPE", tamzoCfg, "", false, true},
  };
  for (const CommandLineCase& c : cases) {
    SCOPED_TRACE(c.line);
    UnitContext unit;
    unit.ctx.package.programDir = kProgramDir;
    RunOptions options;
    ParseCommandLine(unit.ctx, c.line, options);
    NormaliseSecurity(options);
    EXPECT_EQ(options.cfgFile, c.cfgFile);
    EXPECT_EQ(options.secLevel, c.secLevel);
    EXPECT_EQ(options.allConfs, c.allConfs);
    EXPECT_EQ(options.ppeOutput, c.ppe);
    EXPECT_EQ(options.sortCmd, c.sortCmd);
    EXPECT_EQ(options.sortCmdType, c.sortCmdType);
    EXPECT_EQ(options.install, c.install);
  }
}

// Runs ReadMenuConfig on a Tamzo.cfg of these lines, after the command line.
RunOptions ReadConfig(const std::vector<std::string>& lines, const std::string& commandLine = "",
                      const std::string& bytes = "") {
  UnitContext unit;
  unit.ctx.package.programDir = kProgramDir;
  unit.dir.Write("KORVATH/Tamzo.cfg", bytes.empty() ? DosLines(lines) : bytes);
  RunOptions options;
  ParseCommandLine(unit.ctx, commandLine, options);
  ReadMenuConfig(unit.ctx, options);
  return options;
}

TEST(ReadMenuConfig, PpeLineOverridesTheSwitchOnlyWhenExactlyYOrN) {
  struct Case {
    const char* commandLine;
    std::vector<std::string> lines;
    bool ppe;
  } cases[] = {
      {"/PPE", {"PPE:N"}, false},      {"", {"PPE:Y"}, true},
      {"", {"ppe:y"}, true},           {"", {"PPE: Y"}, false},
      {"/PPE", {"PPE: Y"}, true},      {"", {"PPE:YES"}, false},
      {"/PPE", {"PPE:"}, true},        {"/PPE", {"PPE"}, true},
      {"", {"PPE:Y", "PPE:N"}, false}, {"/PPE", {"0:PPE Net", "SORTTYPE:2"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.lines) + " after " + c.commandLine);
    EXPECT_EQ(ReadConfig(c.lines, c.commandLine).ppeOutput, c.ppe);
  }
}

TEST(ReadMenuConfig, SortTypeIsTheNumberAfterTheColon) {
  struct Case {
    std::vector<std::string> lines;
    int sortType;
  } cases[] = {
      {{"SORTTYPE:3"}, 3},
      {{"sorttype:4"}, 4},
      {{"SORTTYPE: 2"}, 2},
      {{"SORTTYPE:"}, 0},
      {{"SORTTYPE:X"}, 0},
      {{"SORTTYPE:9"}, 9},
      {{"SORTTYPE:2", "SORTTYPE:4"}, 4},
      {{"1:Net"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.lines));
    EXPECT_EQ(ReadConfig(c.lines).sortType, c.sortType);
  }
}

void ExpectNetworks(const RunOptions& options,
                    const std::vector<std::pair<int, std::optional<std::string>>>& expected) {
  for (const auto& [conference, network] : expected) {
    SCOPED_TRACE("conference " + std::to_string(conference));
    NetworkLookup lookup = FindConfNetwork(options, conference);
    EXPECT_EQ(lookup.found, network.has_value());
    if (network && lookup.found) {
      EXPECT_EQ(lookup.network, *network);
    }
  }
}

TEST(ReadMenuConfig, SettingsLineBeforeConferenceZeroGivesItsValueAsNetwork) {
  RunOptions options = ReadConfig({"PPE:Y", "SORTTYPE:2", "0:Main", "5:NetA", "10-19:Local"});
  EXPECT_EQ(options.cfgLineCount, 5);
  EXPECT_EQ(options.sortType, 2);
  EXPECT_TRUE(options.ppeOutput);
  ExpectNetworks(options, {{0, "Y"},
                           {1, std::nullopt},
                           {4, std::nullopt},
                           {5, "NetA"},
                           {9, std::nullopt},
                           {10, "Local"},
                           {15, "Local"},
                           {19, "Local"},
                           {20, std::nullopt}});
}

TEST(ReadMenuConfig, LinesOfOtherTextCountForConferenceZero) {
  struct Case {
    std::vector<std::string> lines;
    std::string network;
  } cases[] = {
      {{"", "0:Main"}, ""},
      {{"HEADERBAR:6:Y", "0:Main"}, "6"},
      {{"just words", "0:Main"}, ""},
      {{"0:Main", "PPE:Y"}, "Main"},
      {{"  0 :  Main Net  :extra"}, "Main Net"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.lines));
    ExpectNetworks(ReadConfig(c.lines), {{0, c.network}});
  }
}

TEST(FindConfNetwork, FirstMatchingLineWinsAndKeepsTheNameUncut) {
  RunOptions options = ReadConfig({"3:First", "1-5:Range", "3:Second", "12:My Network Name Is Long",
                                   "-5:Negative", "20 - 29 : Spaced "});
  ExpectNetworks(options, {{3, "First"},
                           {1, "Range"},
                           {4, "Range"},
                           {12, "My Network Name Is Long"},
                           {25, "Spaced"},
                           {6, std::nullopt}});
}

TEST(FindConfNetwork, KeyMinusFiveIsAnEmptyRange) {
  RunOptions options = ReadConfig({"-5:Negative"});
  ExpectNetworks(options, {{0, std::nullopt}, {5, std::nullopt}, {-5, std::nullopt}});
}

TEST(FindConfNetwork, ReadsExactlyTheCountedLines) {
  RunOptions options = ReadConfig({"1:One", "2:Two"});
  ASSERT_EQ(options.cfgLineCount, 2);
  options.cfgLineCount = 1;
  ExpectNetworks(options, {{1, "One"}, {2, std::nullopt}});
}

TEST(ReadMenuConfig, EmptyFileConfiguresNothing) {
  RunOptions options = ReadConfig({});
  EXPECT_EQ(options.cfgLineCount, 0);
  EXPECT_EQ(options.sortType, 0);
  ExpectNetworks(options, {{0, std::nullopt}, {1, std::nullopt}});
}

TEST(ReadMenuConfig, CountsAHundredThousandLines) {
  std::vector<std::string> lines;
  for (int n = 0; n < 100000; ++n)
    lines.push_back(std::to_string(n + 1) + ":Net" + std::to_string(n));
  lines.back() = "SORTTYPE:3";
  RunOptions options = ReadConfig(lines);
  EXPECT_EQ(options.cfgLineCount, 100000);
  EXPECT_EQ(options.sortType, 3);
  ExpectNetworks(options,
                 {{1, "Net0"}, {40000, "Net39999"}, {99999, "Net99998"}, {100000, std::nullopt}});
}

TEST(ReadMenuConfig, TakesALineOfTenThousandCharacters) {
  const std::string longName(9998, 'N');
  RunOptions options = ReadConfig({"3:" + longName, "SORTTYPE:4", "4:After"});
  EXPECT_EQ(options.cfgLineCount, 3);
  EXPECT_EQ(options.sortType, 4);
  ExpectNetworks(options, {{3, longName}, {4, "After"}});
}

TEST(ReadMenuConfig, TakesLfLineEndsAndALastLineWithoutEnd) {
  RunOptions options = ReadConfig({}, "", "1:One\n2:Two\r\n3:Three");
  EXPECT_EQ(options.cfgLineCount, 3);
  ExpectNetworks(options, {{1, "One"}, {2, "Two"}, {3, "Three"}});
}

// A DOS editor's end-of-file mark ends the text; it is no line for conference 0.
TEST(ReadMenuConfig, StopsAtCtrlZ) {
  RunOptions options = ReadConfig({}, "", "1:One\r\n2:Two\r\n\x1A");
  EXPECT_EQ(options.cfgLineCount, 2);
  ExpectNetworks(options, {{0, std::nullopt}, {2, "Two"}});
}

// A board whose Tamzo.cfg maps conference 1 to "Default" and NET.CFG maps it to "FromNet".
boardgen::Board OptionsBoard() {
  boardgen::Board board;
  board.menuConfigLines = {"1:Default"};
  board.AddConference(1, "Chat");
  return board;
}

TEST(ReadRunOptions, ConfigurationFileIsNamedInThePackageDirectory) {
  for (const char* arg : {"/CNF:NET.CFG", "/cfg:net.cfg", "/CFG: NET.CFG "}) {
    SCOPED_TRACE(arg);
    testing::CollectBoard written(OptionsBoard());
    written.Write("C:\\KORVATH\\NET.CFG", DosLines({"1:FromNet"}));

    ASSERT_EQ(written.Run({arg}).status, 0);

    std::vector<testing::StoredRow> rows = testing::StoredRows(written.Host(testing::kWorkTable));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].network, "FromNet       ");
  }
}

// The file must exist, and a value with a path in it is refused without being opened;
// either way the run ends before anything is written.
// One that is there but that another process holds locked is no missing file: it is
// waited for as any locked file, and named so when the lock stays.
TEST(ReadRunOptions, ALockedConfigurationFileIsWaitedForNotMissing) {
  testing::CollectBoard written(OptionsBoard());
  testing::LockHolder node(written.Host("C:\\KORVATH\\Tamzo.cfg").string(), F_WRLCK);
  ASSERT_TRUE(node.Held());
  testing::RunResult result = written.Run({});
  EXPECT_EQ(result.status, 70);
  EXPECT_TRUE(result.Showed("  Tried 40 Times.  Aborting."));
  EXPECT_FALSE(result.Showed("was not found"));
}

TEST(ReadRunOptions, MissingOrPathLikeConfigurationFileIsFatal) {
  const struct {
    std::vector<std::string> args;
    const char* named;
  } cases[] = {
      {{}, "C:\\KORVATH\\TAMZO.CFG"},
      {{"/CFG:C:\\X.CFG"}, "C:\\KORVATH\\C"},
      {{"/CFG:"}, "C:\\KORVATH\\"},
      {{"/CFG:SUB\\NET.CFG"}, "C:\\KORVATH\\SUB\\NET.CFG"},
      {{"/CFG:..\\PCB\\NET.CFG"}, "C:\\KORVATH\\..\\PCB\\NET.CFG"},
      {{"/CFG:..NET.CFG"}, "C:\\KORVATH\\..NET.CFG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    boardgen::Board board = OptionsBoard();
    board.writeMenuConfig = !c.args.empty();
    testing::CollectBoard written(board);
    // Files that the refused values would reach if they were opened.
    written.Write("C:\\KORVATH\\SUB\\NET.CFG", DosLines({"1:Sub"}));
    written.Write("C:\\PCB\\NET.CFG", DosLines({"1:Outside"}));
    written.Write("C:\\KORVATH\\..NET.CFG", DosLines({"1:Dots"}));

    testing::RunResult result = written.Run(c.args);

    EXPECT_EQ(result.status, 5);
    EXPECT_TRUE(result.Showed("  " + std::string(c.named) + " was not found.")) << result.screen;
    EXPECT_FALSE(written.Exists(testing::kWorkTable));
    EXPECT_FALSE(written.Exists(testing::kGenericMenu));
  }
}

}  // namespace
}  // namespace tamzo
