// SPDX-License-Identifier: MIT
#include "startup/start_up.h"

#include <gtest/gtest.h>

#include "common/text_utils.h"
#include "unit_context.h"

namespace tamzo {
namespace {

using testing::RunInProcess;
using testing::RunResult;
using testing::RunSetup;
using testing::ScratchDir;
using testing::ScreenRow;

std::string Repeat(const std::string& piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

TEST(CommandTail, JoinsArgumentsDropsLeadingBlanksAndUpperCasesLetters) {
  struct Case {
    std::vector<std::string> args;
    std::string tail;
  } cases[] = {
      {{}, ""},
      {{"/sec:110", "/cfg:x.cfg"}, "/SEC:110 /CFG:X.CFG"},
      {{"  /Sec:1  "}, "/SEC:1  "},
      {{"", "", "help"}, "HELP"},
      {{"caf\x82", "?"}, "CAF\x82 ?"},
      {{"a  b"}, "A  B"},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandTail(c.args), c.tail);
}

// A package at C:\KORVATH that passes the start-up checks; the board itself is absent,
// so a run that reaches the menu driver ends at the missing menu configuration file.
class StartUpRun : public ::testing::Test {
 protected:
  StartUpRun() {
    testing::WritePackage(dir_, "c/KORVATH", "C:\\PCB");
    dir_.MakeDir("c/PCB");
    setup_.drives = "C=" + dir_.At("c");
    setup_.env = {"KORVATH=C:\\KORVATH"};
  }
  RunResult Run() { return RunInProcess(setup_); }

  static bool ReachedDriver(const RunResult& result) {
    return result.status == 5 &&
           ScreenRow(result.screen, 1) == "Korvath - A required file is missing!";
  }
  static bool ShowedHelp(const RunResult& result) {
    return result.status == 0 && result.screen.find("/Install This option") != std::string::npos;
  }

  ScratchDir dir_;
  RunSetup setup_;
};

TEST_F(StartUpRun, ShowsHelpForBareWordsForHelpAnywhereAndForAQuestionMark) {
  struct Case {
    std::vector<std::string> args;
    bool help;
  } cases[] = {
      {{}, false},
      {{"   "}, false},
      {{"/SEC:110"}, false},
      {{"/sec:110", "/cfg:tamzo.cfg"}, false},
      {{"x"}, true},
      {{"?"}, true},
      {{"/SEC:110", "?"}, true},
      {{"/help"}, true},
      {{"/Sec:1", "hElP"}, true},
      {{"/SEC:110/CFG:HELPER.CFG"}, true},
  };
  for (const Case& c : cases) {
    setup_.args = c.args;
    RunResult result = Run();
    std::string args = ::testing::PrintToString(c.args);
    if (c.help) {
      EXPECT_TRUE(ShowedHelp(result)) << args << "\n" << result.screen;
    } else {
      EXPECT_TRUE(ReachedDriver(result)) << args << "\n" << result.screen;
    }
  }
}

constexpr int kHelpWidth = 71;

std::string Centred(const std::string& text) {
  return std::string((kHelpWidth - text.size()) / 2, ' ') + text;
}

// Screen rows 4-22 of a help page: the window's inside is rows 5-21, columns 5-75.
std::vector<std::string> HelpPage(std::vector<std::pair<int, std::string>> lines) {
  std::vector<std::string> inside(17);
  inside[1] = Centred("Korvath Conference Menu Syntax:");
  inside[2] = Centred("Example:  TAMZO [/SEC:110] [/CFG:TAMZO110.CFG]");
  inside[3] = Centred("[/Install] [/SortCMD:SortOpt#:SecLevel]");
  for (const auto& [row, text] : lines) inside[row - 1] = "   " + text;
  std::vector<std::string> rows;
  rows.push_back("   ┌" + Repeat("─", 27) + " Korvath Package " + Repeat("─", 27) + "┐");
  for (std::string& text : inside) {
    text.resize(kHelpWidth, ' ');
    rows.push_back("   │" + text + "│");
  }
  rows.push_back("   └" + Repeat("─", kHelpWidth) + "┘");
  return rows;
}

void ExpectPage(const std::string& screen, const std::vector<std::string>& page) {
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(ScreenRow(screen, row), "") << row;
  for (size_t i = 0; i < page.size(); ++i) {
    EXPECT_EQ(ScreenRow(screen, static_cast<int>(i) + 4), page[i]) << "row " << i + 4;
  }
}

const std::vector<std::pair<int, std::string>> kPage1 = {
    {6, "No parameters will cause TAMZO to select security 0 and make a"},
    {7, "non security level specific conference menu (CNFN) using TAMZO.CFG."},
    {9, "/SEC:Security Level to add to CNFN.  This example would make a"},
    {10, "security level specific conference menu (CNFN110) using TAMZO.CFG."},
    {12, "/CFG:Config File Name to Read.  This file must NOT contain a"},
    {13, "path and must be in the Korvath directory."},
    {15, "/SEC:ALL will force all conferences to be added to the menu."},
    {16, "Even PRIVATE conferences will be added to added to the menu."},
};
const std::vector<std::pair<int, std::string>> kPage2 = {
    {6, "/Install This option will automaticly add the CNFN.PPE to EACH"},
    {7, "CMD.LST file in EACH conference.  This will make the CNFN.PPE"},
    {8, "available is ALL conferences.  This option is ONLY available"},
    {9, "if PPE output is selected."},
    {11, "/SortCMD:SortOption#:SecurityLevel The SortCMD option will"},
    {12, "instruct TAMZO to sort the menu without importing.  The SortOption#"},
    {13, "is the sort type 1-4.  SecurityLevel is the CNFN security specifict"},
    {14, "file to update."},
};

TEST_F(StartUpRun, HelpShowsPageTwoOnlyAfterPageOnesWaitAndLeavesItOnTheScreen) {
  setup_.args = {"?"};
  RunResult result = Run();
  EXPECT_EQ(result.status, 0);

  size_t firstPage1 = result.snapshots.size(), lastPage1 = 0, firstPage2 = result.snapshots.size();
  for (size_t i = 0; i < result.snapshots.size(); ++i) {
    const std::string& snapshot = result.snapshots[i];
    if (snapshot.find("No parameters will cause") != std::string::npos) {
      firstPage1 = std::min(firstPage1, i);
      lastPage1 = i;
      EXPECT_EQ(snapshot.find("/Install This option"), std::string::npos);
    }
    if (snapshot.find("/Install This option") != std::string::npos) {
      firstPage2 = std::min(firstPage2, i);
    }
  }
  ASSERT_LT(firstPage1, result.snapshots.size());
  ASSERT_LT(firstPage2, result.snapshots.size());
  EXPECT_LT(lastPage1, firstPage2);

  const std::string& page1 = result.snapshots[firstPage1];
  ExpectPage(page1, HelpPage(kPage1));
  EXPECT_EQ(ScreenRow(page1, 25), " 1 " + std::string(25, ' ') + "Press a key to continue");
  // Page one waited all 15 passes.
  EXPECT_EQ(ScreenRow(result.snapshots[lastPage1], 25).substr(0, 4), " 15 ");
  ExpectPage(result.snapshots[firstPage2], HelpPage(kPage2));

  ExpectPage(result.screen, HelpPage(kPage2));
  EXPECT_EQ(ScreenRow(result.screen, 23), "");
  EXPECT_EQ(ScreenRow(result.screen, 25), "");
  EXPECT_DOUBLE_EQ(result.waited, 2 * 270);
}

TEST_F(StartUpRun, AKeyEndsEachHelpPageEarly) {
  setup_.args = {"help"};
  setup_.script = [](TestConsole& console) {
    console.PressKeyAt(0, 'a');
    console.PressKeyAt(0, 'b');
  };
  RunResult result = Run();
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(ShowedHelp(result));
  EXPECT_LT(result.waited, 2 * 18);
}

TEST_F(StartUpRun, AMissingTextFileEndsTheRunWithItsName) {
  std::remove(dir_.At("c/KORVATH/Korvath.dat").c_str());
  RunResult result = Run();
  // Nothing was done: the status of a missing required file, not success.
  EXPECT_EQ(result.status, 5);
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_NE(result.errors[0].find("C:\\KORVATH\\Korvath.dat; host " +
                                  dir_.At("c/KORVATH/Korvath.dat") + ": No such file"),
            std::string::npos)
      << result.errors[0];
  EXPECT_EQ(result.screen,
            "Korvath Text File Not Found!\n"
            "File name : C:\\KORVATH\\Korvath.dat\n"
            "Exiting\n");
}

// When no package directory is found, the message says why: KORVATH is unset (and how
// to set it), or names none and the search path holds none either.
TEST_F(StartUpRun, WithoutAPackageDirectoryTheMissingTextFileSaysWhatKorvathNames) {
  const std::string search = "\nNo directory on PATH holds Korvath.exe and Korvath.dat";
  struct Case {
    std::vector<std::string> env;
    std::string said;
  } cases[] = {
      {{},
       "KORVATH is not set: set it to the package directory (KORVATH='C:\\KORVATH');\n  "
       "korvath-setup writes one, and a korvath.env that sets KORVATH"},
      {{"KORVATH=NS", "PATH=/usr/bin:" + dir_.At("c/KORVATH")},
       "KORVATH names no package directory" + search},
      {{"KORVATH=korvath;NS"},
       "KORVATH names korvath, which is not a DOS path with a drive (C:\\KORVATH)" + search},
      {{"KORVATH=/srv/elsewhere/KORVATH"},
       "KORVATH names /srv/elsewhere/KORVATH, which lies on no drive of KORVATH_DRIVES" + search},
  };
  for (const Case& c : cases) {
    setup_.env = c.env;
    RunResult result = Run();
    EXPECT_EQ(result.status, 5) << c.said;
    EXPECT_EQ(result.screen,
              "Korvath Text File Not Found!\nFile name : Korvath.dat\nExiting\n" + c.said + "\n");
    ASSERT_EQ(result.errors.size(), 1u);
    std::string line = c.said;
    if (line.find("\n  ") != std::string::npos) {
      line.replace(line.find("\n  "), 3, " ");
    } else {
      line.replace(line.find('\n'), 1, "; ");
    }
    EXPECT_NE(result.errors[0].find(line), std::string::npos) << result.errors[0];
  }
}

// A drive mapped to a host directory that is not there (a typo) is said first, on the
// screen and on standard error, whatever file the run missed on it.
TEST_F(StartUpRun, ADriveWhoseHostDirectoryIsMissingIsNamedFirst) {
  struct Case {
    std::string drives;
    std::string pcbDir;  // of the package configuration
    std::string missed;
  } cases[] = {
      {"C=" + dir_.At("cx"), "C:\\PCB", "Required file not found: C:\\KORVATH\\Korvath.dat"},
      {"C=" + dir_.At("c") + ";D=" + dir_.At("dx"), "D:\\PCB",
       "Required file not found: D:\\PCB\\pcboard.dat"},
  };
  for (const Case& c : cases) {
    testing::WritePackage(dir_, "c/KORVATH", c.pcbDir);
    dir_.Write("c/KORVATH/Tamzo.cfg", "0:Local\r\n");
    setup_.drives = c.drives;
    RunResult result = Run();
    EXPECT_EQ(result.status, 5) << c.drives;
    const char letter = c.missed.find("D:") != std::string::npos ? 'D' : 'C';
    const std::string root = dir_.At(letter == 'D' ? "dx" : "cx");
    const std::string said =
        std::string("KORVATH_DRIVES maps ") + letter + ": to " + root + ", which does not exist";
    EXPECT_EQ(ScreenRow(result.screen, 1), said) << result.screen;
    EXPECT_EQ(result.errors,
              std::vector<std::string>{"tamzo: " + said + "; " + c.missed + "; exit status 5"});
  }
}

// Nothing can be found without a drive, not even the error log: the first line on the
// screen and on standard error says how to mend it.
TEST_F(StartUpRun, WithoutAnyMappedDriveTheFirstLineNamesTheFix) {
  struct Case {
    std::string drives;
    std::string line;
    std::string secondRow;  // where the line wraps: at a blank, indented
  } cases[] = {
      {"", "no DOS drive is mapped: set KORVATH_DRIVES, see man tamzo", ""},
      {" ; ", "no DOS drive is mapped: set KORVATH_DRIVES, see man tamzo", ""},
      {"C:/srv/c",
       "no DOS drive is mapped: KORVATH_DRIVES entry \"C:/srv/c\" is not of the form "
       "C=/absolute/host/dir, see man tamzo",
       "  C=/absolute/host/dir, see man tamzo"},
      // A control byte of the variable is shown, not sent.
      {"C:\x1b[2J",
       "no DOS drive is mapped: KORVATH_DRIVES entry \"C:^[[2J\" is not of the form "
       "C=/absolute/host/dir, see man tamzo",
       "  C=/absolute/host/dir, see man tamzo"},
  };
  for (const Case& c : cases) {
    setup_.drives = c.drives;
    RunResult result = Run();
    EXPECT_EQ(result.status, 68);
    const std::string first = c.secondRow.empty() ? c.line : c.line.substr(0, c.line.find(" C=/"));
    EXPECT_EQ(ScreenRow(result.screen, 1), first);
    EXPECT_EQ(ScreenRow(result.screen, 2), c.secondRow);
    EXPECT_EQ(result.errors, std::vector<std::string>{"tamzo: " + c.line + "; exit status 68"});
  }
}

TEST_F(StartUpRun, APackageOnAnUnmappedDriveIsDeviceUnavailableSayingHowToMapIt) {
  setup_.env = {"KORVATH=Q:\\KORVATH"};
  RunResult result = Run();
  EXPECT_EQ(result.status, 68);
  EXPECT_EQ(testing::ErrorBoxText(result.screen),
            "Device unavailable File: Q:\\KORVATH\\Korvath.opt Drive Q: is not mapped; add "
            "Q=/host/dir to KORVATH_DRIVES")
      << result.screen;
}

TEST_F(StartUpRun, RefusesToRunWithoutFileSharingUnlessWaived) {
  setup_.shareInstalled = false;
  RunResult refused = Run();
  EXPECT_EQ(refused.status, 0);
  EXPECT_EQ(refused.screen, "DOS Share / Novell not detected.  See Korvath.doc for information.\n");
  EXPECT_EQ(refused.tones, (std::vector<ToneEvent>{{1000, 1}}));

  setup_.env = {"KORVATH=C:\\KORVATH;NS"};
  EXPECT_TRUE(ReachedDriver(Run()));
  setup_.env = {"KORVATH=ns;C:\\KORVATH"};
  EXPECT_TRUE(ReachedDriver(Run()));
}

// The notice inside rows 9-16, columns 10-70.
std::vector<std::string> MismatchNotice() {
  auto row = [](const std::string& text) {
    std::string inside = std::string((61 - text.size()) / 2, ' ') + text;
    inside.resize(61, ' ');
    return "        │" + inside + "│";
  };
  return {
      "        ┌" + Repeat("─", 17) + " Korvath Package Mismatch " + Repeat("─", 18) + "┐",
      row(""),
      row("The Korvath package files do not match this program."),
      row("Korvath.opt or Korvath.cfg is missing, damaged or from"),
      row("another version.  Run korvath-setup to repair them."),
      row(""),
      row(""),
      "        ├" + Repeat("─", 61) + "┤",
      row("Press a key to continue with the files as they are."),
      "        └" + Repeat("─", 61) + "┘",
  };
}

TEST_F(StartUpRun, AnOptionsFileOfAnotherSizeOrTagShowsTheMismatchNoticeAndGoesOn) {
  std::string good(285, '\0');
  good.replace(0, 5, "v1.0 ");
  struct Case {
    std::string name;
    std::optional<std::string> options;
    bool notice;
  } cases[] = {
      {"valid", good, false},
      {"one byte more", good + '\0', true},
      {"one byte less", good.substr(0, 284), true},
      {"other tag", "v2.0 " + good.substr(5), true},
      {"lower-case tag", "V1.0 " + good.substr(5), true},
      {"missing", std::nullopt, true},
  };
  for (const Case& c : cases) {
    if (c.options) {
      dir_.Write("c/KORVATH/Korvath.opt", *c.options);
    } else {
      std::remove(dir_.At("c/KORVATH/Korvath.opt").c_str());
    }
    RunResult result = Run();
    EXPECT_TRUE(ReachedDriver(result)) << c.name;
    int notices = 0;
    for (const std::string& snapshot : result.snapshots) {
      if (snapshot.find("Korvath Package Mismatch") == std::string::npos) continue;
      ++notices;
      std::vector<std::string> notice = MismatchNotice();
      for (size_t i = 0; i < notice.size(); ++i) {
        EXPECT_EQ(ScreenRow(snapshot, static_cast<int>(i) + 8), notice[i]) << c.name << " " << i;
      }
    }
    EXPECT_EQ(notices > 0, c.notice) << c.name;
  }
}

TEST_F(StartUpRun, AMissingMenuConfigurationFileIsAFatalMessageWithStatusFive) {
  RunResult result = Run();
  EXPECT_EQ(result.status, 5);
  EXPECT_EQ(ScreenRow(result.screen, 1), "Korvath - A required file is missing!");
  std::string named = ScreenRow(result.screen, 2);
  EXPECT_EQ(UpperAscii(named), "  C:\\KORVATH\\TAMZO.CFG WAS NOT FOUND.  PROGRAM ABORTED.");
  EXPECT_EQ(ScreenRow(result.screen, 3),
            "  Host: " + dir_.At("c/KORVATH/Tamzo.cfg") + ": No such file or directory");
  EXPECT_EQ(ScreenRow(result.screen, 4), "");
  EXPECT_EQ(result.tones, (std::vector<ToneEvent>{{1500, 20}, {1000, 10}}));
  // About four seconds.
  EXPECT_GT(result.waited, 3.5 * 18.2);
  EXPECT_LT(result.waited, 4.5 * 18.2);
}

}  // namespace
}  // namespace tamzo
