// SPDX-License-Identifier: MIT
// The J command is installed by whole runs with /INSTALL on boardgen boards.
#include "menu/command_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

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

std::string Warning(const std::string& subject, const std::string& text) {
  return "tamzo: warning: " + subject + ": " + text;
}

const std::string kNoPpe = Warning(
    kCommandFile, "does not exist; J is bound to it, but the board cannot run J until it is there");

// A run without a terminal: what it warns of is in RunResult::warnings.
testing::RunResult Install(const BoardUnderTest& board, std::vector<std::string> args = {}) {
  args.insert(args.begin(), "/INSTALL");
  return board.RunAdjusted(args, [](testing::RunSetup& setup) { setup.interactive = false; });
}

// That J shows the package's menus, which a run without /PPE did not write.
bool IsNotPpeOutput(const std::string& warning) {
  return warning.starts_with("tamzo: warning: /INSTALL: J now runs ");
}

// The installer's warnings (not those of conferences without a message base, nor that
// of a run without PPE output), with or without the one for the missing CNFN.PPE.
std::vector<std::string> InstallWarnings(const testing::RunResult& result, bool withPpe = true) {
  std::vector<std::string> warnings;
  for (const std::string& warning : result.warnings) {
    if (warning.find("CNAMES.@@@") != std::string::npos || IsNotPpeOutput(warning)) continue;
    if (withPpe || warning != kNoPpe) warnings.push_back(warning);
  }
  return warnings;
}

std::string ShadowedBy(const std::string& program, const std::string& where = "") {
  return "J already runs " + program + where + ", which comes first; J was not installed";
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
    testing::RunResult result = Install(written);
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(written.Read(CmdList(0)), JRecord(kCommandFile));
    EXPECT_EQ(written.Read(CmdList(1)), JRecord(kCommandFile));
    EXPECT_EQ(written.Read(CmdList(2)), exact);
    EXPECT_EQ(written.Read(CmdList(3)), blankPadded + JRecord(kCommandFile));
    EXPECT_EQ(written.Read(CmdList(4)), otherKey + JRecord(kCommandFile));
    std::string summary = run == 1 ? "J installed in 4 lists, already present in 1, shadowed in 0"
                                   : "J installed in 0 lists, already present in 5, shadowed in 0";
    EXPECT_NE(result.screen.find(summary + ", skipped in 0"), std::string::npos) << result.screen;
    // The records are written anyway: the sysop may put the PPE in place later.
    EXPECT_EQ(InstallWarnings(result),
              run == 1 ? std::vector<std::string>{kNoPpe} : std::vector<std::string>{});
    written.Write(kCommandFile, "PPE");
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
  // Control bytes of the list are shown, never sent to a terminal or the log raw.
  board.AddConference(5, "Escapes").Commands({{"J", 0, "\x1b]0;x\x07\x1b[2J"}});
  BoardUnderTest written(board);
  std::string before[] = {written.Read(shared), written.Read(CmdList(2)), written.Read(CmdList(3)),
                          written.Read(CmdList(4))};

  testing::RunResult result = Install(written);
  ASSERT_EQ(result.status, 0);
  EXPECT_NE(result.screen.find("J installed in 0 lists, already present in 0, shadowed in 5, "
                               "skipped in 0"),
            std::string::npos)
      << result.screen;
  // Nothing of ours is bound, so the missing CNFN.PPE is not worth a word.
  EXPECT_EQ(
      InstallWarnings(result),
      (std::vector<std::string>{
          Warning(shared, ShadowedBy("C:\\PCB\\PPL\\CJOIN.PPE")),
          Warning(CmdList(2), ShadowedBy("c:\\korvath\\cnfn.ppe")),
          Warning(CmdList(3), ShadowedBy("C:\\OTHER.PPE")),
          Warning(CmdList(4), "a J record without a program comes first; J was not installed"),
          Warning(CmdList(5), ShadowedBy("^[]0;x^G^[[2J")),
      }));
  EXPECT_EQ(written.Read("C:\\PCB\\TAMZO.ERR").find('\x1b'), std::string::npos);
  EXPECT_NE(written.Read("C:\\PCB\\TAMZO.ERR").find("^[]0;x^G^[[2J"), std::string::npos);
  EXPECT_EQ(result.screen.find('\x1b'), std::string::npos);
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

  testing::RunResult result = Install(written);
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(written.Read(CmdList(0)), *real);
  EXPECT_EQ(InstallWarnings(result),
            std::vector<std::string>{Warning(CmdList(0), ShadowedBy("U:\\PCB\\PPL\\CJOIN.PPE"))});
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

  testing::RunResult result = Install(written);
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(written.Read(CmdList(0)), partial);
  EXPECT_EQ(written.Read(CmdList(1)), JRecord(kCommandFile));
  EXPECT_EQ(InstallWarnings(result, false),
            std::vector<std::string>{Warning(CmdList(0),
                                             "is not a whole number of 64-byte records; it was "
                                             "left as it is, without J")});
  EXPECT_NE(result.screen.find("J installed in 1 list, already present in 0, shadowed in 0, "
                               "skipped in 1"),
            std::string::npos)
      << result.screen;
  EXPECT_TRUE(written.Exists("C:\\PCB\\GEN\\CNFN"));
}

// Lists as the board loads them: a conference without its own list uses the default
// list of PCBOARD.DAT line 232; a caller at level S gets CMD<S>.LST beside the list
// (its whole records); include records stand for the records of the list they name.
// Each list is handled once, includes are only read.
TEST(InstallMenuCommand, BindsJInEveryListTheBoardLoads) {
  const std::string defaultList = "C:\\PCB\\GEN\\CMD.LST";
  const std::string common = "C:\\PCB\\GEN\\COMMON.LST";
  const std::string noJ = "C:\\PCB\\GEN\\NOJ.LST";
  auto include = [](const std::string& list) { return CommandRecord{"", 0, "%" + list}; };
  Board board;
  board.menuConfigLines = {"0-9:Local"};
  board.pcboardLines[232] = defaultList;
  board.AddConference(0, "Main Board").Messages(0);  // the default list
  board.AddConference(1, "Own").Messages(0).Commands({include(noJ), include("C:\\PCB\\NONE.LST")});
  board.AddConference(2, "Loop").Messages(0).Commands({include(CmdList(2))});
  board.AddConference(3, "Nested").Messages(0).Commands({include(noJ), include(CmdList(4))});
  // Its own list includes the common one, whose J comes first.
  board.AddConference(4, "Includer").Messages(0).Commands({{"X", 0, "C:\\X.PPE"}, include(common)});
  board.AddConference(5, "Default Too").Messages(0);
  BoardUnderTest written(board);
  const std::string x = boardgen::CommandListRecord({"X", 0, "C:\\X.PPE"});
  written.Write(defaultList, x);
  written.Write(common, boardgen::CommandListRecord({"J", 0, "C:\\PCB\\PPL\\CJOIN.PPE"}));
  written.Write(noJ, x + boardgen::CommandListRecord({"JOIN", 0, "C:\\JOIN.PPE"}));
  // Per-level lists beside the default list: whole records, in any letter case.
  written.Write("C:\\PCB\\GEN\\cmd100.lst", "");
  written.Write("C:\\PCB\\GEN\\CMD20.LST", boardgen::CommandListRecord(include(common)));
  // Loaded for level 110, but J appended after its partial record would never be read.
  written.Write("C:\\PCB\\GEN\\CMD110.LST", "partial");
  // Not loaded by the board: a level with a leading zero, no level.
  const std::map<std::string, std::string> ignored = {{"C:\\PCB\\GEN\\CMD020.LST", ""},
                                                      {"C:\\PCB\\GEN\\CMDX.LST", ""},
                                                      {"C:\\PCB\\GEN\\CMD.BAK", ""}};
  for (const auto& [path, bytes] : ignored) written.Write(path, bytes);
  const std::string ownBefore[] = {written.Read(CmdList(1)), written.Read(CmdList(2)),
                                   written.Read(CmdList(3)), written.Read(CmdList(4))};
  written.Write(kCommandFile, "PPE");

  testing::RunResult result = Install(written);

  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(written.Read(defaultList), x + JRecord(kCommandFile));
  EXPECT_EQ(written.Read("C:\\PCB\\GEN\\cmd100.lst"), JRecord(kCommandFile));
  EXPECT_EQ(written.Read("C:\\PCB\\GEN\\CMD20.LST"), boardgen::CommandListRecord(include(common)));
  for (const auto& [path, bytes] : ignored) EXPECT_EQ(written.Read(path), bytes) << path;
  EXPECT_EQ(written.Read("C:\\PCB\\GEN\\CMD110.LST"), "partial");
  EXPECT_EQ(written.Read(CmdList(1)), ownBefore[0] + JRecord(kCommandFile));
  EXPECT_EQ(written.Read(CmdList(2)), ownBefore[1] + JRecord(kCommandFile));
  EXPECT_EQ(written.Read(CmdList(3)), ownBefore[2]);
  EXPECT_EQ(written.Read(CmdList(4)), ownBefore[3]);
  EXPECT_EQ(written.Read(noJ), x + boardgen::CommandListRecord({"JOIN", 0, "C:\\JOIN.PPE"}));
  EXPECT_FALSE(written.Exists("C:\\PCB\\NONE.LST"));
  const std::string cjoin = "C:\\PCB\\PPL\\CJOIN.PPE";
  EXPECT_EQ(InstallWarnings(result),
            (std::vector<std::string>{
                Warning("C:\\PCB\\GEN\\CMD20.LST",
                        ShadowedBy(cjoin, " (in the included " + common + ")")),
                Warning("C:\\PCB\\GEN\\CMD110.LST",
                        "ends in a partial record, which the board does not read; J appended "
                        "after it would never be read, so it was left as it is, without J"),
                // The board would expand it until memory runs out; J is appended all the same.
                Warning(CmdList(2), "is included inside itself (through " + CmdList(2) +
                                        "); the board expands such includes without end, until "
                                        "memory runs out, for the callers they reach"),
                Warning(CmdList(3), ShadowedBy(cjoin, " (in the included " + common + ")")),
                Warning(CmdList(4), ShadowedBy(cjoin, " (in the included " + common + ")")),
            }));
  EXPECT_NE(result.screen.find("J installed in 4 lists, already present in 0, shadowed in 3, "
                               "skipped in 1"),
            std::string::npos)
      << result.screen;
}

// An include record stands for the list it names only for callers at or above its
// level (and a caller with a per-level variant of that list gets the variant's records);
// one whose list is not there or not whole records is a dead record. Ours is installed
// wherever some callers would find no J, and the others named with their levels.
TEST(InstallMenuCommand, IncludesAsTheBoardExpandsThemForEachLevel) {
  const std::string inc = "C:\\PCB\\GEN\\INC.LST", two = "C:\\PCB\\GEN\\TWO.LST";
  auto include = [](int level, const std::string& list) {
    return CommandRecord{"", level, "%" + list};
  };
  const std::string other = boardgen::CommandListRecord({"J", 0, "C:\\OTHER.PPE"});
  auto first = [](const std::string& levels, const std::string& program, const std::string& in,
                  const std::string& then) {
    return Warning(CmdList(0), "for callers " + levels + ", J already runs " + program +
                                   " (in the included " + in + "), which comes first; " + then);
  };
  const std::string others = "the others get the package's J";
  const struct Case {
    const char* what;
    std::vector<CommandRecord> records;
    std::map<std::string, std::string> files;
    bool installed;
    std::vector<std::string> warnings;
  } cases[] = {
      {"a J included at level 200",
       {include(200, inc)},
       {{inc, other}},
       true,
       {first("at level 200 and above", "C:\\OTHER.PPE", inc, others)}},
      {"a J included at level 0",
       {include(0, inc)},
       {{inc, other}},
       false,
       {Warning(CmdList(0), ShadowedBy("C:\\OTHER.PPE", " (in the included " + inc + ")"))}},
      {"two includes at two levels",
       {include(200, inc), include(100, two)},
       {{inc, other}, {two, boardgen::CommandListRecord({"J", 0, "C:\\TWO.PPE"})}},
       true,
       {first("at levels 100 to 199", "C:\\TWO.PPE", two, others),
        first("at level 200 and above", "C:\\OTHER.PPE", inc, others)}},
      {"a J in the included list's variant for level 150",
       {include(100, inc)},
       {{inc, ""}, {"C:\\PCB\\GEN\\INC150.LST", other}},
       true,
       {first("at level 150", "C:\\OTHER.PPE", "C:\\PCB\\GEN\\INC150.LST", others)}},
      {"a variant below the include's level",
       {include(200, inc)},
       {{inc, ""}, {"C:\\PCB\\GEN\\INC150.LST", other}},
       true,
       {}},
      {"a list that is not there", {include(0, "C:\\NOWHERE\\INC.LST")}, {}, true, {}},
      {"a list that is not whole records", {include(0, inc)}, {{inc, other + "x"}}, true, {}},
      // Installed already: the callers the include reaches are named on every run.
      {"ours after a J included at level 200",
       {include(200, inc), {"J", 0, kCommandFile}},
       {{inc, other}},
       false,
       {first("at level 200 and above", "C:\\OTHER.PPE", inc, others)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    board.menuConfigLines = {"0-9:Local"};
    board.AddConference(0, "Main Board").Messages(0).Commands(c.records);
    BoardUnderTest written(board);
    for (const auto& [path, bytes] : c.files) written.Write(path, bytes);
    written.Write(kCommandFile, "PPE");
    const std::string before = written.Read(CmdList(0));

    testing::RunResult result = Install(written);

    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(written.Read(CmdList(0)), before + (c.installed ? JRecord(kCommandFile) : ""));
    EXPECT_EQ(InstallWarnings(result), c.warnings);
    for (const auto& [path, bytes] : c.files) EXPECT_EQ(written.Read(path), bytes) << path;
  }
}

// Twelve lists that each include the eleven others: the board would expand them without
// end; the run reads each once, installs J in each, and names the loop.
TEST(InstallMenuCommand, ListsThatIncludeEachOtherAreEachReadOnce) {
  constexpr int kLists = 12;
  auto list = [](int n) { return "C:\\PCB\\INC\\L" + std::to_string(n) + ".LST"; };
  Board board;
  board.menuConfigLines = {"0-99:Local"};
  for (int n = 0; n < kLists; ++n) {
    std::vector<CommandRecord> includes;
    for (int other = 0; other < kLists; ++other) {
      if (other != n) includes.push_back({"", 0, "%" + list(other)});
    }
    board.AddConference(n, "Conf " + std::to_string(n)).Messages(0).Commands(includes, list(n));
  }
  BoardUnderTest written(board);
  written.Write(kCommandFile, "PPE");
  const std::string before = written.Read(list(0));

  // A fault armed that never fires counts the reads of the lists.
  testing::RunResult result = written.RunAdjusted({"/INSTALL"}, [](testing::RunSetup& setup) {
    setup.interactive = false;
    setup.faults = [](FaultyFileSystem& fs) {
      fs.Arm(FsOp::kRead, 1 << 30, 0, FaultSpan::kOnce, "\\INC\\");
    };
  });

  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(result.faultCalls, kLists);
  for (int n = 0; n < kLists; ++n) {
    EXPECT_TRUE(written.Read(list(n)).ends_with(JRecord(kCommandFile))) << list(n);
  }
  EXPECT_EQ(written.Read(list(0)), before + JRecord(kCommandFile));
  EXPECT_NE(std::find(result.warnings.begin(), result.warnings.end(),
                      Warning(list(0), "is included inside itself (through " + list(1) +
                                           "); the board expands such includes without end, "
                                           "until memory runs out, for the callers they reach")),
            result.warnings.end());
}

// The board names a list's per-level variant by putting the level in before the path's
// first dot, in a dotted directory too; a name without a dot gets its language forms.
TEST(InstallMenuCommand, VariantsAsTheBoardNamesThem) {
  const std::string dotted = "C:\\PCB.15\\CMD.LST", bare = "C:\\PCB\\GEN\\CMDS";
  Board board;
  board.menuConfigLines = {"0-9:Local"};
  board.AddConference(0, "Main Board").Messages(0).Commands({}, dotted);
  board.AddConference(1, "Bare").Messages(0).Commands({}, bare);
  BoardUnderTest written(board);
  const std::vector<std::string> loaded = {"C:\\PCB100.15\\CMD.LST", "C:\\PCB\\GEN\\CMDS100",
                                           "C:\\PCB\\GEN\\cmds.spa", "C:\\PCB\\GEN\\CMDS100.SPA"};
  const std::vector<std::string> notLoaded = {"C:\\PCB.15\\CMD100.LST", "C:\\PCB\\GEN\\CMDS020",
                                              "C:\\PCB\\GEN\\CMDS.SPAN", "C:\\PCB\\GEN\\CMDSX"};
  for (const std::string& path : loaded) written.Write(path, "");
  for (const std::string& path : notLoaded) written.Write(path, "");
  written.Write(kCommandFile, "PPE");

  testing::RunResult result = Install(written);

  ASSERT_EQ(result.status, 0);
  for (const std::string& path : {dotted, bare}) {
    EXPECT_EQ(written.Read(path), JRecord(kCommandFile)) << path;
  }
  for (const std::string& path : loaded)
    EXPECT_EQ(written.Read(path), JRecord(kCommandFile)) << path;
  for (const std::string& path : notLoaded) EXPECT_EQ(written.Read(path), "") << path;
  EXPECT_EQ(InstallWarnings(result), std::vector<std::string>{});
}

// The stock PCBOARD.DAT names a default list (SAVE\\CMD.LST) that most boards never
// make, and the board loads none then, or where it is not whole records: nothing to
// install there, and the run goes on.
TEST(InstallMenuCommand, ADefaultListThatTheBoardDoesNotLoadIsSkipped) {
  struct Case {
    const char* defaultList;
    const char* bytes;  // nullptr: not there
  } cases[] = {
      {"C:\\PCB\\SAVE\\CMD.LST", nullptr},  // its directory is missing too
      {"C:\\PCB\\GEN\\CMD.LST", nullptr},
      {"C:\\PCB\\GEN\\CMD.LST", "partial"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defaultList);
    Board board;
    board.menuConfigLines = {"0-9:Local"};
    board.pcboardLines[232] = c.defaultList;
    board.AddConference(0, "Main Board").Messages(0);  // the default list
    board.AddConference(1, "Own").Messages(0).Commands();
    board.AddConference(2, "Default Too").Messages(0);
    BoardUnderTest written(board);
    if (c.bytes) written.Write(c.defaultList, c.bytes);

    testing::RunResult result = Install(written);

    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(written.Exists(c.defaultList), c.bytes != nullptr);
    if (c.bytes) {
      EXPECT_EQ(written.Read(c.defaultList), c.bytes);
    }
    EXPECT_EQ(written.Read(CmdList(1)), JRecord(kCommandFile));
    EXPECT_NE(result.screen.find("J installed in 1 list, already present in 0, shadowed in 0, "
                                 "skipped in 1"),
              std::string::npos)
        << result.screen;
  }
}

// J runs the package's CNFN.PPE, which shows the menus written with /PPE: a run without
// PPE output says that it did not write them, where J was bound.
TEST(InstallMenuCommand, WithoutPpeOutputItSaysThatJShowsMenusItDidNotWrite) {
  struct Case {
    std::vector<std::string> args;
    std::vector<CommandRecord> commands;
    bool said;
  } cases[] = {
      {{}, {}, true},
      {{"/PPE"}, {}, false},
      // Nothing of ours is bound.
      {{}, {{"J", 0, "C:\\PCB\\PPL\\CJOIN.PPE"}}, false},
  };
  for (const Case& c : cases) {
    Board board;
    board.menuConfigLines = {"0-9:Local"};
    board.AddConference(0, "Main Board").Messages(0).Commands(c.commands);
    BoardUnderTest written(board);
    testing::RunResult result = Install(written, c.args);
    ASSERT_EQ(result.status, 0);
    std::vector<std::string> said;
    for (const std::string& warning : result.warnings) {
      if (IsNotPpeOutput(warning)) said.push_back(warning);
    }
    EXPECT_EQ(said, c.said ? std::vector<std::string>{Warning(
                                 "/INSTALL",
                                 "J now runs C:\\KORVATH\\CNFN.PPE, which shows the package's "
                                 "menus (written with /PPE into C:\\KORVATH\\), not "
                                 "C:\\PCB\\GEN\\CNFN, which this run wrote")}
                           : std::vector<std::string>{});
  }
}

// Looking for per-level lists lists the list's directory: a listing that is refused
// goes to the error handler naming the directory, a lock on it is waited for.
TEST(InstallMenuCommand, AListingOfTheListsDirectoryFailsAsAnyFileOperation) {
  Board board;
  board.menuConfigLines = {"0-9:Local"};
  board.AddConference(0, "Main Board").Messages(0).Commands();
  BoardUnderTest written(board);
  const std::string menu = written.Read("C:\\PCB\\GEN\\CNFN");
  const FsOp list = FsOp::kList;

  testing::RunResult refused =
      written.Run({"/INSTALL"}, [&](FaultyFileSystem& fs) { fs.Arm(list, 1, kPathFileAccess); });
  EXPECT_EQ(refused.status, kPathFileAccess);
  ASSERT_EQ(refused.errors.size(), 1u);
  EXPECT_NE(refused.errors[0].find("C:\\PCB\\CONF0"), std::string::npos) << refused.errors[0];
  EXPECT_EQ(written.Read("C:\\PCB\\GEN\\CNFN"), menu);

  written.Write(CmdList(0), "");
  testing::RunResult retried =
      written.Run({"/INSTALL"}, [&](FaultyFileSystem& fs) { fs.Arm(list, 1, kPermissionDenied); });
  EXPECT_EQ(retried.status, 0);
  EXPECT_EQ(written.Read(CmdList(0)), JRecord(kCommandFile));
}

// A board as the board's own setup left it (its PCBOARD.DAT names a default list on
// line 232), with the real list of another board included from it: the include's J
// shadows ours, so only the per-level list beside it gets the record.
TEST(InstallMenuCommand, TheRealDefaultListWithAnIncludedRealListAndAPerLevelList) {
  const char* kRealDat = "verta1878_pcbirc/pcb154/MAIN/SOURCE/MISC/FIDOUTIL/PCBOARD.DAT";
  const char* kRealList = "shsmith_TSBBS/GEN/CMD.LST";
  std::optional<std::string> dat = testing::ReadRealFile(kRealDat);
  std::optional<std::string> real = testing::ReadRealFile(kRealList);
  if (!dat) GTEST_SKIP() << testing::RealFileAbsent(kRealDat);
  if (!real) GTEST_SKIP() << testing::RealFileAbsent(kRealList);
  Board board;
  board.pcboardDir = "D:\\TEST\\PCB";
  board.conferenceFiles = "D:\\TEST\\PCB\\MAIN\\CNAMES";
  board.menuConfigLines = {"0-9:Local"};
  board.AddConference(0, "Main Board").Messages(0);
  board.AddConference(1, "Second").Messages(0);
  BoardUnderTest written(board);
  written.Write("D:\\TEST\\PCB\\PCBOARD.DAT", *dat);  // line 232: D:\TEST\PCB\GEN\CMD.LST
  const std::string defaultList = "D:\\TEST\\PCB\\GEN\\CMD.LST";
  const std::string included = "D:\\TEST\\PCB\\GEN\\TSBBS.LST";
  const std::string defaultRecords = boardgen::CommandListRecord({"X", 0, "C:\\X.PPE"}) +
                                     boardgen::CommandListRecord({"", 0, "%" + included});
  written.Write(defaultList, defaultRecords);
  written.Write(included, *real);
  written.Write("D:\\TEST\\PCB\\GEN\\CMD120.LST",
                boardgen::CommandListRecord({"X", 0, "C:\\X.PPE"}));

  // Line 42 of this file is empty: the menu for the package's PPE is written instead.
  testing::RunResult result = Install(written, {"/PPE"});

  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(written.Read(defaultList), defaultRecords);
  EXPECT_EQ(written.Read(included), *real);
  EXPECT_EQ(written.Read("D:\\TEST\\PCB\\GEN\\CMD120.LST"),
            boardgen::CommandListRecord({"X", 0, "C:\\X.PPE"}) + JRecord(kCommandFile));
  EXPECT_EQ(InstallWarnings(result),
            (std::vector<std::string>{
                Warning(defaultList, ShadowedBy("U:\\PCB\\PPL\\CJOIN.PPE",
                                                " (in the included " + included + ")")),
                kNoPpe}));
  EXPECT_NE(result.screen.find("J installed in 1 list, already present in 0, shadowed in 1"),
            std::string::npos)
      << result.screen;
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
    std::string commandFile = board.packageDir + "\\CNFN.PPE";
    BoardUnderTest written(board);
    written.Write(commandFile, "PPE");
    testing::RunResult result = Install(written);
    ASSERT_EQ(result.status, 0);
    if (length == 31) {
      EXPECT_EQ(written.Read(CmdList(0)), JRecord(commandFile));
      EXPECT_EQ(written.Read(CmdList(1)), JRecord(commandFile));
      EXPECT_EQ(InstallWarnings(result), std::vector<std::string>{});
    } else {
      EXPECT_EQ(written.Read(CmdList(0)), "");
      EXPECT_EQ(written.Read(CmdList(1)), "");
      EXPECT_EQ(InstallWarnings(result),
                std::vector<std::string>{Warning(commandFile,
                                                 "is longer than the 39 characters a command list "
                                                 "holds; J was not installed")});
      EXPECT_TRUE(written.Exists("C:\\PCB\\GEN\\CNFN"));
    }
  }
}

}  // namespace
}  // namespace tamzo
