// SPDX-License-Identifier: MIT
#include "setup/setup_command.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "board_under_test.h"
#include "boardgen/board_files.h"
#include "platform/env_file.h"
#include "setup/board_survey.h"
#include "setup/package_records.h"
#include "setup/starter_config.h"
#include "source_tree.h"

namespace tamzo::setup {
namespace {

using testing::BoardUnderTest;

// Keeps the two streams apart, so a test can require an empty err on success and tell the report
// of --check on out from an error on err.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// A board without a package of its own where korvath-setup puts it (boardgen always
// writes one: it goes to C:\OLDPKG).
boardgen::Board SetupBoard() {
  boardgen::Board board;
  board.packageDir = "C:\\OLDPKG";
  board.writeMenuConfig = false;
  // The numbers leave a gap on purpose: 0, 1 and 3 are defined and 2 is not. Tests below rely on
  // this, as the starter configuration joins 1 and 3 into "1-3" while the check still counts 3
  // conferences.
  board.AddConference(0, "Main Board").Messages(12);
  board.AddConference(1, "Support").Messages(3).Bulletins(2);
  board.AddConference(3, "Games").Messages(0).DoorCount(2);
  return board;
}

// Runs setup, check and tamzo against one generated board. gtest builds a new fixture for each
// TEST_F, so files changed by one test don't reach the next. Within a test the calls share the
// board's files, so their order matters: Check and RunTamzo expect the package that Write made.
class KorvathSetup : public ::testing::Test {
 protected:
  KorvathSetup() : board_(SetupBoard()) {}

  // Relies on the second environment entry being "KORVATH_DRIVES=" followed by the map. The name
  // has 14 characters and the equals sign makes 15, so substr(15) leaves just the map, in the form
  // that --drives takes.
  std::string Drives() const { return board_.Environment()[1].substr(15); }

  // Calls the command in process. The environment is empty unless a test passes one, and the
  // working directory is "/", so a relative path can't find the board by chance. TAMZO_BINARY_DIR
  // stands in the place of the program's directory, where the shipped texts are looked for.
  Outcome Invoke(std::vector<std::string> args, std::vector<std::string> env = {},
                 const std::string& workingDir = "/") const {
    std::ostringstream out, err;
    int status = RunKorvathSetup(args, env, TAMZO_BINARY_DIR, workingDir, out, err);
    return {status, out.str(), err.str()};
  }

  // Gives the three required options and no environment. It returns the outcome without asserting,
  // because some tests expect a refusal; a caller that needs the package must check the status
  // itself.
  Outcome Write(std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {"--drives",    Drives(), "--package",
                                     "C:\\KORVATH", "--pcb",  "C:\\PCB"};
    // Extra options go to the end, so this suits options not already in the list. The bad input
    // test has to change the value of a listed option and therefore builds its own arguments.
    args.insert(args.end(), more.begin(), more.end());
    return Invoke(args);
  }

  // As after `set -a; . korvath.env`.
  Outcome Check(const std::string& cwd = "C:\\PCB") const {
    // Passes the settings by environment alone, with no --drives or --package. The default cwd is
    // the value that Write without --node puts into korvath.env.
    return Invoke({"--check"},
                  {"KORVATH=C:\\KORVATH", "KORVATH_DRIVES=" + Drives(), "KORVATH_CWD=" + cwd});
  }

  // Leaves KORVATH_CWD unset and starts in the host directory of C:\PCB instead. Relative paths
  // thus begin at the same place as in Check with its default, and the two results can be
  // compared.
  testing::RunResult RunTamzo(std::vector<std::string> args = {}) const {
    testing::RunSetup setup;
    setup.args = std::move(args);
    setup.drives = Drives();
    setup.env = {"KORVATH=C:\\KORVATH", "KORVATH_DRIVES=" + Drives()};
    setup.cwd = board_.Host("C:\\PCB").string();
    return testing::RunInProcess(setup);
  }

  BoardUnderTest board_;
};

// Reads the copy in the source tree, while setup takes its texts from the build directory.
// Comparing the two also shows that the build put the same bytes there.
std::string ShippedTexts() {
  return testing::ReadFileBytes(testing::DataFile("data/Korvath.dat"));
}

// Every @X of a display file is followed by two hex digits.
bool EveryColourCodeComplete(const std::string& menu) {
  // The search resumes after the two characters of the "@X" just found, so codes that follow each
  // other directly are each examined.
  for (size_t at = menu.find("@X"); at != std::string::npos; at = menu.find("@X", at + 2)) {
    // The size test comes first because it guards the two reads after it. With "@X1" at 0 in a
    // text of 3 characters, 4 > 3 ends the test before menu[3] is read. The casts are needed
    // because isxdigit is undefined for negative char values.
    if (at + 4 > menu.size() || !std::isxdigit(static_cast<unsigned char>(menu[at + 2])) ||
        !std::isxdigit(static_cast<unsigned char>(menu[at + 3]))) {
      return false;
    }
  }
  // A text without any colour code passes too, so a caller must look for an expected code
  // separately.
  return true;
}

// Follows a new package all the way: its bytes, a tamzo run on it, a second run with /PPE, and
// then the check, which must find nothing wrong with what the runs left behind.
TEST_F(KorvathSetup, WritesAPackageThatTamzoRunsOnWithItsColours) {
  Outcome outcome = Write({"--network", "HomeNet"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  boardgen::Board expected;
  // These two are what setup writes when neither --sound nor --beep is given: sound off and 800
  // Hz. The expected bytes come from boardgen, so the two writers of the format are held against
  // each other.
  expected.soundEnabled = false;
  expected.beepHz = 800;
  EXPECT_EQ(board_.Read("C:\\KORVATH\\Korvath.opt"), boardgen::PackageOptionsFile(expected));
  EXPECT_EQ(board_.Read("C:\\KORVATH\\Korvath.cfg"), boardgen::PackageConfigFile(expected));
  EXPECT_EQ(board_.Read("C:\\KORVATH\\Korvath.dat"), ShippedTexts());
  // The one format boardgen writes too.
  EXPECT_EQ(board_.Read("C:\\KORVATH\\korvath.env"), EnvFileText({{"KORVATH", "C:\\KORVATH"},
                                                                  {"KORVATH_DRIVES", Drives()},
                                                                  {"KORVATH_CWD", "C:\\PCB"}}));
  const std::string cfg = board_.Read("C:\\KORVATH\\Tamzo.cfg");
  // The order matters: the line for conference 0 must be the first of the file, or the check
  // warns. Conference 0 has its own line and the others follow as a range, 1-3, which spans the
  // undefined 2.
  EXPECT_TRUE(cfg.starts_with("0:HomeNet\r\n1-3:HomeNet\r\nSORTTYPE:1\r\n" +
                              std::string(kPpeNote) + "\r\nHEADERBAR:6:Y\r\n"))
      << cfg;
  EXPECT_NE(outcome.out.find("  1-3:HomeNet\n"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("wrote C:\\KORVATH\\Tamzo.cfg"), std::string::npos) << outcome.out;
  EXPECT_TRUE(board_.TempFiles().empty());

  testing::RunResult run = RunTamzo();
  EXPECT_EQ(run.status, 0) << run.screen;
  EXPECT_FALSE(run.Showed("Package Mismatch")) << run.screen;
  EXPECT_EQ(run.waited, 0) << "a package that matches needs no waits";
  const std::string menu = board_.Read("C:\\PCB\\GEN\\CNFN");
  // HEADERBAR:6:Y arrives in the menu as 1E: colour 6 with the brightness bit 8 added is 14, hex
  // E, on background 1.
  EXPECT_NE(menu.find("@X1E"), std::string::npos) << "the header bar in bright yellow on blue";
  EXPECT_TRUE(EveryColourCodeComplete(menu));
  EXPECT_NE(menu.find("Games"), std::string::npos);
  // The file has no PPE line to override /PPE.
  testing::RunResult ppe = RunTamzo({"/PPE"});
  EXPECT_EQ(ppe.status, 0) << ppe.screen;
  // With /PPE the run also leaves a CNFN in the package directory, and it must get there without a
  // warning about the configuration.
  EXPECT_TRUE(board_.Exists("C:\\KORVATH\\CNFN"));
  EXPECT_EQ(ppe.warnings, std::vector<std::string>{});

  Outcome check = Check();
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find("No problems found."), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("3 conferences go into the work table"), std::string::npos) << check.out;
}

TEST_F(KorvathSetup, KeepsFilesThatExistUnlessForced) {
  // Written before the first setup, so a single run has to keep one file and create the others.
  // The size check on Korvath.opt below shows that a kept file doesn't stop the rest.
  board_.Write("C:\\KORVATH\\Tamzo.cfg", "0:Mine\r\n");
  Outcome kept = Write();
  ASSERT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(board_.Read("C:\\KORVATH\\Tamzo.cfg"), "0:Mine\r\n");
  EXPECT_NE(kept.out.find("kept  C:\\KORVATH\\Tamzo.cfg"), std::string::npos) << kept.out;
  EXPECT_EQ(board_.Read("C:\\KORVATH\\Korvath.opt").size(), 285u);

  // Three bytes can't be a valid options file of 285, yet the file stays: existence decides, not
  // content.
  board_.Write("C:\\KORVATH\\Korvath.opt", "old");
  EXPECT_EQ(Write().status, 0);
  EXPECT_EQ(board_.Read("C:\\KORVATH\\Korvath.opt"), "old");

  // Forcing replaces both the sysop's Tamzo.cfg and the broken options file, and the sound and
  // beep values must reach the new bytes. Without --network the name becomes Local.
  Outcome forced = Write({"--force", "--sound", "on", "--beep", "1000"});
  ASSERT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(board_.Read("C:\\KORVATH\\Korvath.opt"), PackageOptionsBytes(true, 1000));
  EXPECT_TRUE(board_.Read("C:\\KORVATH\\Tamzo.cfg").starts_with("0:Local\r\n1-3:Local\r\n"));
  EXPECT_TRUE(board_.TempFiles().empty());
}

TEST_F(KorvathSetup, BadInputNamesTheValueAndChangesNothing) {
  const std::string longPcb = "C:\\" + std::string(48, 'P');  // 51 characters
  // Each case lists options and values in pairs, which are laid over a valid command line, so the
  // one bad value is the sole reason for the refusal.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--package", "D:\\KORVATH"}, "D:\\KORVATH: "},
      {{"--pcb", "E:\\PCB"}, "E:\\PCB"},
      {{"--pcb", longPcb}, longPcb + " has 51 characters; Korvath.cfg holds at most 50"},
      // C:\ + 22 + \ = 26 characters, and CNFN.PPE: 34. Then 31 + 8 = 39 fits, 40 does not.
      {{"--package", "C:\\" + std::string(28, 'K')},
       "C:\\" + std::string(28, 'K') +
           "\\CNFN.PPE has 40 characters; a command list holds at most 39"},
      {{"--pcb", "C:\\NOPCB"}, "C:\\NOPCB\\PCBOARD.DAT: "},
      {{"--package", "KORVATH"}, "'KORVATH' must start with a drive"},
      {{"--package", "C:\\KOR;NS"}, "holds ';'"},
      {{"--drives", "C:/x"}, "drive map 'C:/x'"},
      {{"--network", "AVeryLongNetworkName"}, "network name 'AVeryLongNetworkName'"},
      {{"--dat", "/nonexistent/Korvath.dat"}, "/nonexistent/Korvath.dat"},
  };
  // One snapshot serves all the cases, since none of them may change the board. It would also
  // reveal a stray file that the single check for Korvath.opt can't see.
  const auto before = board_.Snapshot();
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--drives",    Drives(), "--package",
                                     "C:\\KORVATH", "--pcb",  "C:\\PCB"};
    for (size_t i = 0; i + 1 < c.args.size(); i += 2) {
      // Looks for the option in the valid arguments. If it is there, at[1] is its value and gets
      // replaced; --network and --dat are not there and are added with their values.
      auto at = std::find(args.begin(), args.end(), c.args[i]);
      if (at == args.end()) {
        args.insert(args.end(), {c.args[i], c.args[i + 1]});
      } else {
        at[1] = c.args[i + 1];
      }
    }
    SCOPED_TRACE(c.message);
    Outcome outcome = Invoke(args);
    // Status 1, not 2: the command line itself is well formed, and it is the value that can't be
    // used.
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("Nothing was changed."), std::string::npos) << outcome.err;
    EXPECT_EQ(board_.Snapshot(), before);
    EXPECT_FALSE(board_.Exists("C:\\KORVATH\\Korvath.opt"));
  }
  // The longest package path whose CNFN.PPE fits is accepted.
  EXPECT_EQ(
      Invoke({"--drives", Drives(), "--package", "C:\\" + std::string(27, 'K'), "--pcb", "C:\\PCB"})
          .status,
      0);
}

// A run that goes past something is a warning of the check; one that stops is its
// PROBLEM, with the status tamzo ends with there.
TEST_F(KorvathSetup, CheckWarnsOfWhatARunGoesPastAndNamesWhereItStops) {
  // A complete set of the twelve colour lines. It keeps the case with the misplaced first line
  // from also drawing the warning about missing colours.
  const std::string colours =
      "HEADERBAR:6\r\nCONFNUMBER:6\r\nCONFNAME:7\r\nNETWORKNAME:2\r\nACTIVEMSGS:5\r\n"
      "FILEAREAS:3\r\nBLTS:6\r\nDOORS:2\r\nBACKGROUND:1\r\nCROSSLINES:3\r\nHILIGHT:3\r\nBORDER:"
      "7\r\n";
  std::vector<std::string> lines42 = DosTextLines(board_.Read("C:\\PCB\\PCBOARD.DAT"));
  lines42[41] = "";
  // Each case damages one file of a good package. The replace calls swap five bytes for five, so
  // the 286 byte file keeps its right tag and is wrong in size alone, and the 285 byte one is
  // wrong in its tag alone. A case may name a warning and still have a status other than 0:
  // without Korvath.cfg the check warns of the file, and the run then stops with 5.
  const struct {
    const char* file;
    std::optional<std::string> bytes;  // none: the file is removed
    std::string line;                  // the check's line
    int status;                        // tamzo's
  } cases[] = {
      {"C:\\KORVATH\\Korvath.opt", std::string(286, '\0').replace(0, 5, "v1.0 "),
       "warning  C:\\KORVATH\\Korvath.opt: 286 bytes, must be 285 (the run shows the package "
       "mismatch notice and goes on)",
       0},
      {"C:\\KORVATH\\Korvath.opt", std::string(285, '\0').replace(0, 5, "v2.0 "),
       "warning  C:\\KORVATH\\Korvath.opt: version tag is not \"v1.0 \"", 0},
      {"C:\\KORVATH\\Korvath.dat", "short",
       "warning  C:\\KORVATH\\Korvath.dat: 5 bytes, too short to hold record 214", 0},
      {"C:\\KORVATH\\Tamzo.cfg", "SORTTYPE:1\r\n0-9:Local\r\n" + colours,
       "warning  C:\\KORVATH\\Tamzo.cfg: the first line must be the one for conference 0", 0},
      {"C:\\KORVATH\\Tamzo.cfg", "0:Local\r\nBORDER:7\r\nHILIGHT:3\r\n",
       "warning  C:\\KORVATH\\Tamzo.cfg: no colour line for HEADERBAR, CONFNUMBER, CONFNAME, "
       "NETWORKNAME, ACTIVEMSGS, FILEAREAS, BLTS, DOORS, BACKGROUND, CROSSLINES (the menu would "
       "show bare @X codes)",
       0},
      {"C:\\KORVATH\\Tamzo.cfg", "5-9:Local\r\n",
       "warning  Tamzo.cfg maps none of the board's defined conferences", 0},
      {"C:\\KORVATH\\Korvath.cfg", std::string(40, ' '),
       "PROBLEM  Required file not found: \\pcboard.dat", 5},
      {"C:\\KORVATH\\Korvath.cfg", PackageConfigBytes("C:\\ELSEWHERE"),
       "PROBLEM  Required file not found: C:\\ELSEWHERE\\pcboard.dat", 5},
      {"C:\\KORVATH\\Korvath.cfg", std::nullopt, "warning  C:\\KORVATH\\Korvath.cfg: not found", 5},
      {"C:\\KORVATH\\Tamzo.cfg", std::nullopt, "PROBLEM  Required file not found: C:\\KORVATH\\", 5},
      {"C:\\PCB\\PCBOARD.DAT", DosText(lines42),
       "PROBLEM  Bad file name: Line 42 of PCBOARD.DAT (the menu file) is empty (tamzo stops with "
       "status 64)",
       64},
  };
  // The package is written once for all cases, so each pass of the loop must put back what it
  // damaged.
  ASSERT_EQ(Write().status, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string good = board_.Read(c.file);
    if (c.bytes) {
      board_.Write(c.file, *c.bytes);
    } else {
      board_.Remove(c.file);
    }
    Outcome outcome = Check();
    // The line break and two spaces tie the text to the start of a report line, so "warning" and
    // "PROBLEM" are checked as the kind of the entry.
    EXPECT_NE(outcome.out.find("\n  " + c.line), std::string::npos) << outcome.out;
    EXPECT_EQ(RunTamzo().status, c.status);
    // The check doesn't pass on tamzo's status: 5 and 64 both become 1, and the number itself
    // appears in the verdict.
    EXPECT_EQ(outcome.status, c.status == 0 ? 0 : 1) << outcome.out;
    const std::string verdict = c.status == 0 ? "No problems found." :
        "1 problem found; tamzo stops at the first, with status " + std::to_string(c.status) + ".";
    EXPECT_NE(outcome.out.find(verdict), std::string::npos) << outcome.out;
    // Restores the file, or creates it again after a removal. Otherwise the next case would meet
    // two faults and the count of one problem would fail.
    board_.Write(c.file, good);
  }
  // A package on an unmapped drive can't be read at all, so this ends with an error on err instead
  // of a report on out.
  Outcome unmapped = Invoke({"--check", "--drives", Drives(), "--package", "D:\\KORVATH"});
  EXPECT_EQ(unmapped.status, 1);
  EXPECT_NE(unmapped.err.find("D:\\KORVATH"), std::string::npos) << unmapped.err;
}

TEST_F(KorvathSetup, CheckWarnsOfMenusTheBoardShowsInsteadAndConferencesItRefuses) {
  ASSERT_EQ(Write().status, 0);
  board_.Write("C:\\PCB\\GEN\\CNFNG", "old ANSI menu");
  // The name is in lower case here but in capitals in the expected warning: the check must match
  // names without regard to case, as DOS does.
  board_.Write("C:\\PCB\\GEN\\cnfn20g.mnu", "old level menu");
  // The leading zero keeps this from being the menu for level 20, so it must not be reported.
  board_.Write("C:\\PCB\\GEN\\CNFN020G", "no level menu at all");
  board_.Write("C:\\PCB\\GEN\\CNFN30", "the sysop's level menu");
  // Makes tamzo write a CNFN20 of its own beside the foreign files. The check has to tell it from
  // CNFN30, which has the same form of name but not tamzo's content.
  ASSERT_EQ(RunTamzo({"/SEC:20"}).status, 0);  // tamzo's own level menu
  Outcome shown = Check();
  EXPECT_EQ(shown.status, 0) << shown.out;
  for (const char* warning :
       {"C:\\PCB\\GEN\\CNFN20G.MNU: hides the new CNFN from callers at level 20 with ANSI\n",
        "C:\\PCB\\GEN\\CNFN30 was not written by tamzo and hides the new CNFN from callers at "
        "level 30\n",
        "C:\\PCB\\GEN\\CNFNG: hides the new CNFN from callers with ANSI\n"}) {
    EXPECT_NE(shown.out.find(std::string("warning  ") + warning), std::string::npos) << shown.out;
  }
  // The space after the name matters: without it the search would be easy to confuse with the
  // wanted warning for CNFN20G.
  EXPECT_EQ(shown.out.find("CNFN20 "), std::string::npos) << shown.out;
  EXPECT_EQ(shown.out.find("CNFN020G"), std::string::npos) << shown.out;
  EXPECT_EQ(board_.Read("C:\\PCB\\GEN\\CNFNG"), "old ANSI menu");
  // Clears the menus away, including the two files of the level 20 run, because the last check of
  // this test must be free of warnings.
  for (const char* file : {"CNFNG", "CNFN20", "CNFN20.TXT", "cnfn20g.mnu", "CNFN020G", "CNFN30"}) {
    board_.Remove(std::string("C:\\PCB\\GEN\\") + file);
  }

  // Tamzo.cfg maps 0-3: conference 3 lies above a lowered line 108, 1 loses its base.
  std::vector<std::string> lines = DosTextLines(board_.Read("C:\\PCB\\PCBOARD.DAT"));
  lines[107] = "2";
  board_.Write("C:\\PCB\\PCBOARD.DAT", DosText(lines));
  std::string records = board_.Read("C:\\PCB\\MAIN\\CNAMES.@@@");
  // The records follow a 2 byte header and are 548 bytes each, so conference 1 starts at 550 and
  // its message base field at 577. The 32 bytes are overwritten with as many zeros, which keeps
  // the later records in place.
  records.replace(2 + 548 + 27, 32, std::string(32, '\0'));
  board_.Write("C:\\PCB\\MAIN\\CNAMES.@@@", records);
  Outcome refused = Check();
  EXPECT_EQ(refused.status, 0) << refused.out;
  EXPECT_NE(refused.out.find("warning  C:\\PCB\\PCBOARD.DAT line 108: conference 3 is above the "
                             "board's highest conference number 2 and was left out"),
            std::string::npos)
      << refused.out;
  EXPECT_NE(refused.out.find("warning  C:\\PCB\\MAIN\\CNAMES.@@@: conference 1 has no message "
                             "base; the board refuses to join it"),
            std::string::npos)
      << refused.out;
  // A new starter configuration leaves them out.
  Outcome rewritten = Write({"--force"});
  ASSERT_EQ(rewritten.status, 0) << rewritten.err;
  // Conference 3 is out of range, 1 has no base and 2 was never defined, so no second conference
  // line is left and SORTTYPE follows 0 directly.
  EXPECT_TRUE(board_.Read("C:\\KORVATH\\Tamzo.cfg").starts_with("0:Local\r\nSORTTYPE:1\r\n"));
  EXPECT_NE(rewritten.out.find("Left out of Tamzo.cfg: conference 3, above the board's highest "
                               "conference number 2"),
            std::string::npos)
      << rewritten.out;
  Outcome clean = Check();
  EXPECT_EQ(clean.status, 0) << clean.out;
  // The board still has both faults, but the new Tamzo.cfg no longer maps the conferences
  // concerned, so the check has nothing to warn of.
  EXPECT_EQ(clean.out.find("warning"), std::string::npos) << clean.out;
}

// A board run from a node directory with paths relative to it. korvath-setup --node
// reads it from there and names it in korvath.env; tamzo started from anywhere with
// that environment (cron: set -a; . korvath.env) reads the same files, and --check
// agrees with tamzo both ways.
TEST(KorvathSetupNode, ANodeDirectoryBoardRunsFromCronWithTheEnvironmentFile) {
  // Uses a plain TEST with its own board, as the fixture's has no node directory. The "..\" paths
  // resolve from runDir: from C:\PCB\NODE1, ..\GEN\CNFN is C:\PCB\GEN\CNFN.
  boardgen::Board board;
  board.packageDir = "C:\\OLDPKG";
  board.writeMenuConfig = false;
  board.runDir = "C:\\PCB\\NODE1";
  board.conferenceFiles = "..\\MAIN\\CNAMES";
  board.menuFile = "..\\GEN\\CNFN";
  board.AddConference(0, "Main Board").Messages(12, "..\\CONF0\\MSGS");
  board.AddConference(1, "Support")
      .Messages(3, "..\\CONF1\\MSGS")
      .Bulletins(2, "..\\CONF1\\BLT.LST");
  BoardUnderTest written(board);
  const std::string drives = written.Environment()[1].substr(15);
  auto invoke = [&](std::vector<std::string> args, std::vector<std::string> env,
                    const std::string& workingDir) {
    std::ostringstream out, err;
    int status = RunKorvathSetup(args, env, TAMZO_BINARY_DIR, workingDir, out, err);
    return Outcome{status, out.str(), err.str()};
  };
  Outcome wrote = invoke({"--drives", drives, "--package", "C:\\KORVATH", "--pcb", "C:\\PCB",
                          "--node", "C:\\PCB\\NODE1"},
                         {}, "/");
  ASSERT_EQ(wrote.status, 0) << wrote.err;
  // The single quotes are part of the format: the shell reads this file, and without them it would
  // drop the backslashes. The line breaks on both sides make sure the whole line matches.
  EXPECT_NE(written.Read("C:\\KORVATH\\korvath.env").find("\nKORVATH_CWD='C:\\PCB\\NODE1'\n"),
            std::string::npos);
  // A lone conference is written as "1:", not as a range.
  EXPECT_TRUE(written.Read("C:\\KORVATH\\Tamzo.cfg").starts_with("0:Local\r\n1:Local\r\n"));
  EXPECT_NE(wrote.out.find("in C:\\PCB\\MAIN\\CNAMES.@@@ (relative paths from C:\\PCB\\NODE1)\n"
                           "Menu file (line 42): C:\\PCB\\GEN\\CNFN\n"),
            std::string::npos)
      << wrote.out;

  // As cron runs it: a shell that reads the file, started in /.
  const std::string env = written.Host("C:\\KORVATH\\korvath.env").string();
  // The log lies in the root of the board's C: drive, so the board's own Read can fetch it as
  // C:\cron.txt.
  const std::string log = written.Host("C:\\").string() + "/cron.txt";
  // Starting in / with env -i leaves korvath.env as the one source of KORVATH settings. set -a
  // exports what the file assigns, as plain assignments would stay inside the shell, and exec lets
  // tamzo's exit status become that of the shell.
  const std::string command = "cd / && env -i PATH=/usr/bin:/bin /bin/sh -c 'set -a; . \"" + env +
                              "\"; set +a; exec " + testing::BuiltProgram("tamzo") + "' >" + log +
                              " 2>&1 </dev/null";
  // std::system gives a wait status, not an exit code. WIFEXITED must hold before WEXITSTATUS
  // means anything, since a process ended by a signal has no exit code.
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0) << written.Read("C:\\cron.txt");
  const std::string menu = written.Read("C:\\PCB\\GEN\\CNFN.TXT");
  EXPECT_NE(menu.find("Support"), std::string::npos) << menu;
  EXPECT_EQ(written.Read("C:\\cron.txt").find("warning"), std::string::npos)
      << written.Read("C:\\cron.txt");

  // The same three settings as in korvath.env, here without the shell's quotes. The order counts:
  // withoutCwd takes the first two and so drops KORVATH_CWD.
  const std::vector<std::string> fromFile = {"KORVATH=C:\\KORVATH", "KORVATH_DRIVES=" + drives,
                                             "KORVATH_CWD=C:\\PCB\\NODE1"};
  Outcome check = invoke({"--check"}, fromFile, "/");
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find("relative paths of PCBOARD.DAT start from C:\\PCB\\NODE1 (KORVATH_CWD)"),
            std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find("No problems found."), std::string::npos) << check.out;

  // Without KORVATH_CWD both start from the working directory: from the node directory
  // both read the board, from the PCBoard directory neither finds ..\MAIN\CNAMES.@@@.
  const std::vector<std::string> withoutCwd = {fromFile[0], fromFile[1]};
  // The same fault has two numbers: tamzo ends with 5 for a required file it can't find, and the
  // check reports any stop as 1.
  const struct {
    const char* dir;
    int tamzoStatus;
    int checkStatus;
  } places[] = {{"C:\\PCB\\NODE1", 0, 0}, {"C:\\PCB", 5, 1}};
  for (const auto& place : places) {
    SCOPED_TRACE(place.dir);
    const std::string host = written.Host(place.dir).string();
    testing::RunSetup setup;
    setup.drives = drives;
    setup.env = withoutCwd;
    // tamzo gets the directory as its cwd and the check gets it as the workingDir argument, so
    // both must resolve relative paths from the same host path.
    setup.cwd = host;
    EXPECT_EQ(testing::RunInProcess(setup).status, place.tamzoStatus);
    Outcome placed = invoke({"--check"}, withoutCwd, host);
    EXPECT_EQ(placed.status, place.checkStatus) << placed.out;
  }
  // --node names the directory for a check, before the environment.
  Outcome named = invoke({"--check", "--node", "C:\\PCB\\NODE1"}, withoutCwd, "/");
  EXPECT_EQ(named.status, 0) << named.out;
  // The environment names NODE1, which exists. The failure on NODE9 therefore proves that --node
  // wins.
  Outcome wrong = invoke({"--check", "--node", "C:\\PCB\\NODE9"}, fromFile, "/");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.out.find("PROBLEM  Path/file access error opening: KORVATH_CWD: Directory not "
                           "found: C:\\PCB\\NODE9"),
            std::string::npos)
      << wrong.out;
  EXPECT_NE(wrong.out.find("(tamzo stops with status 76)"), std::string::npos) << wrong.out;
}

// Without KORVATH variables the check takes tamzo's settings from where cron and
// systemd take them, the package directory's korvath.env, and says so.
TEST_F(KorvathSetup, CheckWithoutVariablesTakesTheSettingsOfKorvathEnv) {
  // MAIN differs from the default of C:\PCB, so finding it in the check's output shows that the
  // value was read from korvath.env.
  ASSERT_EQ(Write({"--node", "C:\\PCB\\MAIN"}).status, 0);
  const std::string package = board_.Host("C:\\KORVATH").string();
  // The package can be named by its host path alone, or by its DOS path with a drive map. Both
  // must lead to the same korvath.env, reported by its host path.
  for (const auto& args : {std::vector<std::string>{"--check", "--package", package},
                           {"--check", "--drives", Drives(), "--package", "C:\\KORVATH"}}) {
    Outcome check = Invoke(args);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("No KORVATH variable is set: the settings are those of " + package +
                             "/korvath.env\n"),
              std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("start from C:\\PCB\\MAIN (KORVATH_CWD)"), std::string::npos)
        << check.out;
  }
  // A DOS path alone isn't enough: the map that would locate it is inside the file being sought.
  Outcome dos = Invoke({"--check", "--package", "C:\\KORVATH"});
  EXPECT_EQ(dos.status, 1);
  EXPECT_NE(dos.err.find("give --drives, or the directory's host path"), std::string::npos)
      << dos.err;
}

// A tree copied elsewhere keeps the korvath.env that maps the old one: setting it up
// again, or checking it by that file, says so instead of acting on the old tree.
TEST_F(KorvathSetup, ACopiedTreeIsNeverSetUpOrCheckedAsTheOldOne) {
  ASSERT_EQ(Write().status, 0);
  testing::ScratchDir copy;
  // From here two complete trees exist, and the korvath.env in the copy still maps C: to the old
  // one.
  std::filesystem::copy(board_.Root(), copy.At("board"), std::filesystem::copy_options::recursive);
  const std::string oldRoot = board_.Host("C:\\").string(), newRoot = copy.At("board/c");
  // Reads every regular file of the copy again at each call, keyed by path, so comparing two
  // results finds added, removed and changed files alike.
  auto files = [&] {
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(copy.Path())) {
      if (entry.is_regular_file()) found[entry.path()] = testing::ReadFileBytes(entry.path());
    }
    return found;
  };
  const auto before = files();
  Outcome again = Invoke({"--drives", "C=" + newRoot, "--package", "C:\\KORVATH", "--pcb", "C:\\PCB"});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("PROBLEM C:\\KORVATH\\korvath.env (" + newRoot +
                           "/KORVATH/korvath.env) is kept and maps C: to " + oldRoot +
                           " where this setup maps it to " + newRoot),
            std::string::npos)
      << again.err;
  EXPECT_NE(again.err.find("--force rewrites korvath.env"), std::string::npos) << again.err;
  // The next step would be to load korvath.env, which here would lead back to the old tree, so it
  // must not be offered.
  EXPECT_EQ(again.out.find("Next:"), std::string::npos) << again.out;
  EXPECT_EQ(files(), before) << "nothing was changed";

  Outcome check = Invoke({"--check", "--package", newRoot + "/KORVATH"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.err.find("sets KORVATH 'C:\\KORVATH', which is " + oldRoot + "/KORVATH, not " +
                           newRoot + "/KORVATH"),
            std::string::npos)
      << check.err;

  // This goes to the original tree, not the copy. The drive map agrees there, and the conflict is
  // the kept KORVATH_CWD, which a new --node doesn't silently override.
  Outcome node = Write({"--node", "C:\\PCB\\MAIN"});
  EXPECT_EQ(node.status, 1);
  EXPECT_NE(node.err.find("sets KORVATH_CWD to 'C:\\PCB' where this setup sets 'C:\\PCB\\MAIN'"),
            std::string::npos)
      << node.err;

  Outcome forced = Invoke(
      {"--drives", "C=" + newRoot, "--package", "C:\\KORVATH", "--pcb", "C:\\PCB", "--force"});
  ASSERT_EQ(forced.status, 0) << forced.err;
  EXPECT_NE(forced.out.find("Next: set -a; . '" + newRoot + "/KORVATH/korvath.env'"),
            std::string::npos)
      << forced.out;
  // Passing now shows that the forced run rewrote korvath.env for the new root, as the same call
  // failed before it.
  EXPECT_EQ(Invoke({"--check", "--package", newRoot + "/KORVATH"}).status, 0);
}

TEST_F(KorvathSetup, UsageHelpAndVersion) {
  Outcome help = Invoke({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("korvath-setup --check"), std::string::npos);
  Outcome version = Invoke({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("korvath-setup (tamzo) ") + TAMZO_VERSION + "\n");
  // These are errors of the command line itself and give 2. Compare --beep 12 here with the
  // overlong network name in the bad input test, which gives 1.
  const std::pair<std::vector<std::string>, const char*> usage[] = {
      {{"--bogus"}, "unknown argument '--bogus'"},
      {{"--drives", "C=/x", "--package", "C:\\K"}, "needs --drives, --package and --pcb"},
      {{"--package"}, "--package needs a value"},
      {{"--sound", "loud"}, "--sound takes on or off"},
      {{"--beep", "12"}, "--beep takes a frequency"},
  };
  for (const auto& [args, message] : usage) {
    Outcome outcome = Invoke(args);
    EXPECT_EQ(outcome.status, 2) << message;
    EXPECT_NE(outcome.err.find(message), std::string::npos) << outcome.err;
  }
}

// The built program finds the package texts that the build put beside it.
TEST_F(KorvathSetup, BuiltProgramFindsTheTextsBesideIt) {
  const std::string out = board_.Host("C:\\").string() + "/setup-out.txt";
  // The single quotes keep the shell from eating the backslashes of the DOS paths.
  const std::string command = testing::BuiltProgram("korvath-setup") + " --drives '" + Drives() +
                              "' --package 'C:\\KORVATH' --pcb 'C:\\PCB' >" + out + " 2>&1";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0) << board_.Read("C:\\setup-out.txt");
  EXPECT_EQ(board_.Read("C:\\KORVATH\\Korvath.dat"), ShippedTexts());
}

}  // namespace
}  // namespace tamzo::setup
