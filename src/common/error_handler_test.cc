// SPDX-License-Identifier: MIT
#include "common/error_handler.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text_utils.h"
#include "platform/program_end.h"
#include "unit_context.h"

namespace tamzo {
namespace {

using namespace std::string_literals;
using testing::RunInProcess;
using testing::RunResult;
using testing::RunSetup;
using testing::ScratchDir;
using testing::ScreenChars;
using testing::ScreenRow;

// Exercises the error handler at three levels: its text functions, HandleFailure called directly
// on a UnitContext, and whole runs with faults armed in the file system. HandleFailure either
// returns, which asks for another attempt, or throws ProgramEnd with the exit status, so the
// direct tests catch that throw and compare its status. What the handler did is then read back
// from the log in a scratch directory, the screen or its snapshots, the tones and the time waited.
// Waits are counted in clock ticks, 91 for five seconds and 182 for ten. The retry counters live
// in the context, so the order of calls within a test matters.
void SetPcbDir(Context& ctx, const std::string& dir) {
  // Blanking all 50 characters first keeps the tail of a longer earlier directory from surviving
  // behind a shorter one. Both replacements put in as many characters as they take out, so the
  // record keeps its length and the fields behind this one their offsets; that holds for a dir of
  // up to 50 characters.
  ctx.package.configRecord.replace(4, 50, std::string(50, ' '));
  ctx.package.configRecord.replace(4, dir.size(), dir);
}

// The search resumes one character after the last match began, so overlapping matches count too:
// "aa" is found twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The directory is trimmed before its length is tested, and two characters or fewer count as no
// directory. So " C: " becomes "C:" and gives the root path, which has no drive letter and
// therefore follows the current drive. The case with trailing NULs needs the s suffix, since a
// plain literal would end at the first NUL.
TEST(ErrorLogPath, IsTamzoErrInThePcbDirectoryOrAtTheRootOfTheCurrentDrive) {
  struct Case {
    std::string pcbDir, log;
  } cases[] = {
      {"C:\\PCB", "C:\\PCB\\TAMZO.ERR"},
      {"  D:\\BBS\\PCB  ", "D:\\BBS\\PCB\\TAMZO.ERR"},
      {"C:\\PCB\0\0\0"s, "C:\\PCB\\TAMZO.ERR"},
      {"\\PCB", "\\PCB\\TAMZO.ERR"},
      {"C:", "\\TAMZO.ERR"},
      {" C: ", "\\TAMZO.ERR"},
      {"", "\\TAMZO.ERR"},
  };
  for (const Case& c : cases) {
    testing::UnitContext unit;
    SetPcbDir(unit.ctx, c.pcbDir);
    // PrintToString makes the blanks and NULs of a failing case visible in the message.
    EXPECT_EQ(ErrorLogPath(unit.ctx), c.log) << ::testing::PrintToString(c.pcbDir);
  }
}

// The file name and location come from ctx.errors, not from the Failure, so both are set before
// the table runs. Code 68 is the case whose detail is taken from the failure itself. 62 and 99
// fall to the default branch, where NumberForm puts a blank before the number, hence the two
// blanks after the equals sign.
TEST(DescribeFailure, NamesTheFileForFileFailuresAndTheCodeOtherwise) {
  testing::UnitContext unit;
  unit.ctx.errors.currentFileName = "C:\\PCB\\X.DAT";
  unit.ctx.errors.errorLocation = 7;
  struct Case {
    int code;
    std::string failureDetail, message, detail;
  } cases[] = {
      {53, "", "File not found:", "C:\\PCB\\X.DAT"},
      {75, "", "Path/file access error opening:", "C:\\PCB\\X.DAT"},
      {76, "", "Path/file access error opening:", "C:\\PCB\\X.DAT"},
      {68, "Drive Q: is not mapped", "Device unavailable", "Drive Q: is not mapped"},
      {62, "", "Misc Error =  62", "Error Code 0:7"},
      {99, "", "Misc Error =  99", "Error Code 0:7"},
  };
  for (const Case& c : cases) {
    FailureText text = DescribeFailure(unit.ctx, Failure{c.code, c.failureDetail});
    EXPECT_EQ(text.message, c.message) << c.code;
    EXPECT_EQ(text.detail, c.detail) << c.code;
  }
}

// The cases follow the order of the checks in RefusalText: a read-only file system is reported
// without looking at user or owner, then a foreign owner leads to the advice to run as that owner,
// and an owner who is refused gets a chmod. "readable or writable" matches none of the single
// modes and so ends in "rw". CNFN is not created here, yet it still gets a DOS name.
TEST(RefusalText, NamesTheDirectoryItsHostPathTheUserAndWhatToDo) {
  testing::UnitContext unit;
  unit.dir.MakeDir("Pcb/Gen");
  const std::string gen = unit.dir.At("Pcb/Gen");
  const std::string place = "C:\\Pcb\\Gen (host " + gen + ")";
  struct Case {
    RefusedAccess why;
    std::string text;
  } cases[] = {
      {{gen, true, "writable", "www-data", "bbs", false},
       "Permission denied: " + place +
           " is not writable by user www-data; it belongs to bbs: run tamzo as bbs"},
      {{gen, true, "searchable", "bbs", "bbs", false},
       "Permission denied: " + place + " is not searchable by user bbs, its owner: chmod u+x " +
           gen},
      {{gen + "/CNFN", false, "readable or writable", "bbs", "bbs", false},
       "Permission denied: C:\\Pcb\\Gen\\CNFN (host " + gen +
           "/CNFN) is not readable or writable by user bbs, its owner: chmod u+rw " + gen + "/CNFN"},
      {{gen, true, "", "bbs", "bbs", true},
       "Read-only file system: " + place + " lies on a file system mounted read-only"},
      // Outside the drives there is no DOS name to give.
      {{"/srv/other", true, "writable", "uid 1234", "root", false},
       "Permission denied: /srv/other is not writable by user uid 1234; it belongs to root: run "
       "tamzo as root"},
  };
  for (const Case& c : cases) EXPECT_EQ(RefusalText(unit.ctx, c.why), c.text);
}

class ErrorHandlerTest : public ::testing::Test {
 protected:
  ErrorHandlerTest() {
    // The log is opened with leave to create the file, not its directory, so without this
    // directory the handler would take the path for a log it cannot write.
    unit_.dir.MakeDir("Pcb");
    SetPcbDir(ctx(), "C:\\PCB");
    // The handler just names this file, so it need not exist.
    ctx().errors.currentFileName = "C:\\PCB\\GONE.DAT";
    ctx().errors.errorLocation = 42;
  }
  Context& ctx() { return unit_.ctx; }
  const TextScreen& Screen() { return unit_.console.Screen(); }
  // The host directory is spelled Pcb while the configuration says C:\PCB; the file system layer
  // finds one by the other.
  std::string Log() { return unit_.dir.Read("Pcb/TAMZO.ERR"); }
  // The status the handler ends the program with; -1 when it returns.
  int Handle(int code) {
    try {
      // With no host path, ExplainRefusal hands the failure back unchanged, and the empty detail
      // adds no row to the log or the box.
      HandleFailure(ctx(), {code, ""});
    } catch (const ProgramEnd& end) {
      return end.status;
    }
    return -1;
  }

  testing::UnitContext unit_;
};

// The earlier line must survive, as the log is opened for appending. The retry count is 0 here, so
// the entry starts with the header and date.
TEST_F(ErrorHandlerTest, LogsShowsTheErrorBoxAndEndsWithTheFailureCode) {
  unit_.dir.Write("Pcb/TAMZO.ERR", "earlier\r\n");
  EXPECT_EQ(Handle(53), 53);
  EXPECT_EQ(Log(),
            "earlier\r\n"
            " 0 \r\n"
            "12-21-94 (10:05) Korvath v1.0\r\n"
            "File not found:\r\n"
            "  File: C:\\PCB\\GONE.DAT\r\n"
            "  Error Code 0:42\r\n");
  EXPECT_EQ(unit_.console.Tones(), (std::vector<ToneEvent>{{1000, 2}, {300, 1}, {1000, 3}}));
  // The box: rows 10-17 from column 10, red on grey.
  EXPECT_EQ(Screen().At(10, 10).ch, 0xDA);
  EXPECT_NE(ScreenChars(Screen(), 10, 10, 60).find(" Error! "), std::string::npos);
  for (int row = 11; row <= 16; ++row) EXPECT_EQ(Screen().At(row, 10).ch, 0xB3) << row;
  EXPECT_EQ(Screen().At(17, 10).ch, 0xC0);
  EXPECT_EQ(Screen().At(10, 10).attr, MakeAttr(4, 7));
  // Message and detail fit one row apiece, so they stay on their fixed rows 12 and 15 instead of
  // being packed together. Row 13 gets no File line because the detail already holds the name.
  EXPECT_EQ(ScreenChars(Screen(), 12, 12, 16), "File not found: ");
  EXPECT_EQ(ScreenChars(Screen(), 15, 12, 16), "C:\\PCB\\GONE.DAT ");
  // Ten seconds after the tones.
  EXPECT_DOUBLE_EQ(unit_.clock.Waited(), 2 + 1 + 3 + 182);
}

TEST_F(ErrorHandlerTest, AKeyEndsTheErrorBoxWait) {
  unit_.console.PressKeyAt(20, 'x');
  EXPECT_EQ(Handle(76), 76);
  // The bound is 27 ticks; an ignored key would give 2 + 1 + 3 + 182 = 188.
  EXPECT_LE(unit_.clock.Waited(), 2 + 1 + 3 + 20 + 1);
  EXPECT_EQ(ScreenChars(Screen(), 12, 12, 31), "Path/file access error opening:");
}

TEST_F(ErrorHandlerTest, TheLogHeaderIsWrittenOnlyWhileTheRetryCountIsAtMostOne) {
  // Slot 0 belongs to the handler a new context starts with. 2 is the smallest count that drops
  // the header, and the general path reads the count without changing it.
  ctx().errors.retryCount[0] = 2;
  EXPECT_EQ(Handle(53), 53);
  EXPECT_EQ(Log(), "File not found:\r\n  File: C:\\PCB\\GONE.DAT\r\n  Error Code 0:42\r\n");
}

// Call n finds the count at n - 1 and shows "ReTry #n", so calls 1 to 40 return and call 41, which
// finds 40, gives up.
TEST_F(ErrorHandlerTest, PermissionDeniedRetriesFortyTimesThenAborts) {
  ctx().errors.currentFileName = "C:\\PCB\\LOCKED.DAT";
  for (int retry = 1; retry <= 40; ++retry) {
    ASSERT_EQ(Handle(70), -1) << retry;
    // The window is closed before the handler returns, so its text has to be read from the
    // snapshot and not from the live screen.
    const std::string& shown = unit_.console.Snapshots().back();
    // Window row 1 is screen row 14, so rows 2, 4 and 6 appear on 15, 17 and 19. Printing starts
    // in window column 2 and the text brings two blanks, which makes three after the border.
    EXPECT_NE(ScreenRow(shown, 14).find("│   Permission denied opening file :"), std::string::npos);
    EXPECT_NE(ScreenRow(shown, 15).find("│   C:\\PCB\\LOCKED.DAT"), std::string::npos);
    EXPECT_NE(ScreenRow(shown, 17).find("│   Error Code 0:42"), std::string::npos);
    std::string retryLine = "│   ReTry #" + std::to_string(retry) + " in 5 Seconds";
    EXPECT_NE(ScreenRow(shown, 19).find(retryLine), std::string::npos) << shown;
    // The window is gone when the operation is tried again.
    EXPECT_EQ(Screen().Text(), "");
  }
  // Checked before the last call, which adds its own tones and a ten-second pause to the 3640
  // ticks.
  EXPECT_DOUBLE_EQ(unit_.clock.Waited(), 40 * 91);
  EXPECT_EQ(Handle(70), 70);
  EXPECT_NE(ScreenRow(unit_.console.Snapshots().back(), 19).find("│   Tried 40 Times.  Aborting."),
            std::string::npos);

  std::string log = Log();
  // rfind with position 0 can match at the start alone, so this tests for a prefix.
  EXPECT_EQ(log.rfind(" 0 \r\n12-21-94 (10:05) Korvath v1.0\r\n", 0), 0u) << log;
  // The header is written while the count is at most 1, which holds for the first call (0) and the
  // second (1).
  EXPECT_EQ(Occurrences(log, " 0 \r\n12-21-94 (10:05) Korvath v1.0\r\n"), 2u) << log;
  EXPECT_EQ(Occurrences(log, "  Permission denied opening file :\r\n  C:\\PCB\\LOCKED.DAT\r\n\r\n"),
            1u)
      << log;
  // The permission lines come with the second failure, after the second header.
  EXPECT_GT(log.find("  Permission denied"), log.rfind(" 0 \r\n"));
  // These are exactly 30 characters, line end included. Nothing follows them, because the failure
  // has neither a detail nor a host path to log.
  EXPECT_EQ(LastChars(log, 30), "  Tried 40 Times.  Aborting.\r\n");
}

TEST_F(ErrorHandlerTest, RetryCountsArePerHandler) {
  ctx().errors.retryCount[0] = 40;
  InstallErrorHandler(ctx(), HandlerKind::kCollection);
  // Slot 1 is still 0, so this call retries although slot 0 is used up; switching back finds the
  // 40 there unchanged.
  EXPECT_EQ(Handle(70), -1);
  EXPECT_EQ(ctx().errors.retryCount[1], 1);
  InstallErrorHandler(ctx(), HandlerKind::kStartUp);
  EXPECT_EQ(Handle(70), 70);
}

// The failure is shown in its box all the same, with what keeps the log from being
// written; the run stops at once, without the tones and the wait.
TEST_F(ErrorHandlerTest, ALogThatCannotBeWrittenIsSaidAndTheRunStopsAtOnce) {
  struct Case {
    std::string pcbDir;
    std::string boxNote, reported;
  } cases[] = {
      {"C:\\NOPE", "Not logged: C:\\NOPE\\TAMZO.ERR: No such file or directory",
       "not logged: the error log C:\\NOPE\\TAMZO.ERR cannot be written: Directory not found: "
       "C:\\NOPE; host "},
      {"Q:\\PCB",
       "Not logged: Q:\\PCB\\TAMZO.ERR: Drive Q: is not mapped; add Q=/host/dir to KORVATH_DRIVES",
       "not logged: the error log Q:\\PCB\\TAMZO.ERR cannot be written: Drive Q: is not mapped"},
  };
  for (const Case& c : cases) {
    testing::UnitContext unit;
    SetPcbDir(unit.ctx, c.pcbDir);
    unit.ctx.errors.currentFileName = "C:\\PCB\\GONE.DAT";
    int status = -1;
    try {
      HandleFailure(unit.ctx, {53, ""});
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    EXPECT_EQ(status, 53) << c.pcbDir;
    // The log's note has no fixed row, so the lines are packed one after another. For C:\NOPE the
    // note carries the system's error text, for the unmapped Q: the platform's own detail.
    EXPECT_EQ(testing::ErrorBoxText(unit.console.Screen().Text()),
              "File not found: C:\\PCB\\GONE.DAT " + c.boxNote);
    // A search instead of a comparison, since the report goes on with a host path inside the
    // scratch directory.
    EXPECT_NE(unit.ctx.errors.failureReport.find("File not found: C:\\PCB\\GONE.DAT; " + c.reported),
              std::string::npos)
        << unit.ctx.errors.failureReport;
    EXPECT_TRUE(unit.console.Tones().empty());
    EXPECT_DOUBLE_EQ(unit.clock.Waited(), 0);
  }
  // Nor is a locked file waited for.
  testing::UnitContext unit;
  SetPcbDir(unit.ctx, "C:\\NOPE");
  unit.ctx.errors.currentFileName = "C:\\PCB\\LOCKED.DAT";
  // Without a log, code 70 goes to the general path, which does not touch the retry count; hence
  // the 0 below.
  EXPECT_THROW(HandleFailure(unit.ctx, {70, ""}), ProgramEnd);
  EXPECT_EQ(testing::ErrorBoxText(unit.console.Screen().Text()),
            "Permission denied opening file : C:\\PCB\\LOCKED.DAT Not logged: C:\\NOPE\\TAMZO.ERR: "
            "No such file or directory");
  EXPECT_EQ(unit.ctx.errors.retryCount[0], 0);
  EXPECT_DOUBLE_EQ(unit.clock.Waited(), 0);
}

// More than the box holds is cut on its last row; standard error has it whole.
TEST_F(ErrorHandlerTest, LinesThatDoNotFitTheBoxAreWrappedThenCut) {
  const std::string host = "/home/bbs/dos/" + std::string(60, 'p') + "/GONE.DAT";
  const std::string detail(200, 'x');
  try {
    // Error 5 is not one of the refusal errors, so ExplainRefusal leaves detail and host path as
    // they are.
    HandleFailure(ctx(), {57, detail, host, 5});
  } catch (const ProgramEnd&) {
  }
  // Message, File line, location and the wrapped detail already pass six rows, so packing starts
  // at row 11 and the host path drops out of the box.
  EXPECT_EQ(ScreenChars(Screen(), 11, 12, 16), "Device i/o error");
  // The cut row keeps 53 characters and ends in "..." at columns 65 to 67; column 68 is blank and
  // the border stands at 69.
  EXPECT_EQ(ScreenChars(Screen(), 16, 62, 8), "xxx... \xB3");
  EXPECT_EQ(ctx().errors.failureReport,
            "Device i/o error: C:\\PCB\\GONE.DAT; " + detail + "; host " + host +
                ": Input/output error");
  // What keeps the failure from the log is never what is cut.
  SetPcbDir(ctx(), "C:\\NOPE");
  // The first throw cleared inHandler while unwinding, so this is handled as a new failure and not
  // as one inside the handler.
  EXPECT_THROW(HandleFailure(ctx(), {57, detail, host, 5}), ProgramEnd);
  // The note is 56 characters, exactly one row, and takes row 16. Five rows remain for the rest,
  // so the cut moves up to row 15.
  EXPECT_EQ(ScreenChars(Screen(), 15, 65, 3), "...");
  EXPECT_EQ(ScreenChars(Screen(), 16, 12, 23), "Not logged: C:\\NOPE\\TAM");
}

// Whole runs over a package at C:\KORVATH whose configuration names C:\PCB.
class ErrorHandlerRun : public ::testing::Test {
 protected:
  ErrorHandlerRun() {
    testing::WritePackage(dir_, "c/KORVATH", "C:\\PCB");
    // The board directory is left empty: it can hold the log, but a run that gets past start-up
    // stops at the absent board configuration with status 5.
    dir_.MakeDir("c/PCB");
    setup_.drives = "C=" + dir_.At("c");
    setup_.env = {"KORVATH=C:\\KORVATH"};
  }
  // Serves as the sign that a run went on past a lock, as this message comes later than the files
  // locked in these tests.
  static bool ReachedFatalMessage(const RunResult& result) {
    return result.status == 5 &&
           ScreenRow(result.screen, 1) == "Korvath - A required file is missing!";
  }
  // Gives the earliest matching snapshot, or null. The pointer leads into result, so result must
  // outlive it.
  static const std::string* SnapshotWith(const RunResult& result, const std::string& text) {
    for (const std::string& snapshot : result.snapshots) {
      if (snapshot.find(text) != std::string::npos) return &snapshot;
    }
    return nullptr;
  }

  ScratchDir dir_;
  RunSetup setup_;
};

TEST_F(ErrorHandlerRun, AFileThatCannotBeReadAsLinesEndsTheRunWithItsCode) {
  dir_.Write("c/KORVATH/Tamzo.cfg", "1:Local\r\n");
  // The file was written above, so the 53 comes from the armed fault and not from an absent file.
  setup_.faults = [](FaultyFileSystem& fs) {
    fs.Arm(FsOp::kOpen, 1, 53, FaultSpan::kOnce, "Tamzo.cfg");
  };
  RunResult result = RunInProcess(setup_);
  EXPECT_EQ(result.status, 53);
  std::string log = dir_.Read("c/PCB/TAMZO.ERR");
  const std::string head =
      " 0 \r\n12-21-94 (10:05) Korvath v1.0\r\nFile not found:\r\n"
      "  File: C:\\KORVATH\\Tamzo.cfg\r\n  Error Code 0:";
  EXPECT_EQ(log.substr(0, head.size()), head) << log;
  std::string location = log.substr(head.size());
  // At least one digit and the line end; a shorter text would make the size() - 2 below wrap
  // around. The number itself is left open.
  ASSERT_GE(location.size(), 3u) << log;
  EXPECT_EQ(location.substr(location.size() - 2), "\r\n");
  EXPECT_EQ(location.substr(0, location.size() - 2).find_first_not_of("0123456789"),
            std::string::npos)
      << log;
  EXPECT_NE(ScreenRow(result.screen, 12).find("│ File not found:"), std::string::npos);
  EXPECT_NE(ScreenRow(result.screen, 15).find("│ C:\\KORVATH\\Tamzo.cfg"), std::string::npos)
      << result.screen;
  EXPECT_EQ(result.tones, (std::vector<ToneEvent>{{1000, 2}, {300, 1}, {1000, 3}}));
}

TEST_F(ErrorHandlerRun, ALockThatNeverClearsIsTriedFortyTimesThenTheRunAborts) {
  setup_.faults = [](FaultyFileSystem& fs) {
    fs.Arm(FsOp::kOpen, 1, 70, FaultSpan::kFromThenOn, "Korvath.opt");
  };
  RunResult result = RunInProcess(setup_);
  // Nothing was written: the sharing-violation status, not success.
  EXPECT_EQ(result.status, 70);
  // The message ends in a colon, so the file follows after a blank; FailureReportLine adds the
  // program name and the status.
  EXPECT_EQ(result.errors, (std::vector<std::string>{
                               "tamzo: Permission denied opening file, still locked after 40 "
                               "tries: C:\\KORVATH\\Korvath.opt; exit status 70"}));
  EXPECT_TRUE(result.Showed("  ReTry #40 in 5 Seconds"));
  EXPECT_FALSE(result.Showed("  ReTry #41"));
  EXPECT_TRUE(result.Showed("  Tried 40 Times.  Aborting."));
  // A lower bound, because the closing tones and the pause come on top of the 40 waits.
  EXPECT_GE(result.waited, 40 * 91);
  // No board directory is known yet: the log lies at the root of the current drive.
  std::string log = dir_.Read("c/TAMZO.ERR");
  EXPECT_EQ(
      Occurrences(log, "  Permission denied opening file :\r\n  C:\\KORVATH\\Korvath.opt\r\n"), 1u)
      << log;
  EXPECT_EQ(LastChars(log, 30), "  Tried 40 Times.  Aborting.\r\n");
}

TEST_F(ErrorHandlerRun, ALockThatClearsAtTheFirstRetryLetsTheRunGoOn) {
  setup_.drives += ";D=" + dir_.At("d");
  dir_.MakeDir("d/Work");
  setup_.cwd = dir_.At("d/Work");
  setup_.faults = [](FaultyFileSystem& fs) {
    fs.Arm(FsOp::kOpen, 1, 70, FaultSpan::kOnce, "Korvath.opt");
  };
  RunResult result = RunInProcess(setup_);
  EXPECT_TRUE(result.Showed("  ReTry #1 in 5 Seconds"));
  EXPECT_TRUE(ReachedFatalMessage(result)) << result.screen;
  // The working directory is on drive D, so the log is at D:\TAMZO.ERR.
  std::string log = dir_.Read("d/TAMZO.ERR");
  EXPECT_EQ(log.rfind(" 0 \r\n12-21-94 (10:05) Korvath v1.0\r\n", 0), 0u) << log;
  // The permission lines are written when the count is 1. A single lock meets a count of 0, so it
  // leaves just the header and the retry line.
  EXPECT_EQ(log.find("Permission denied"), std::string::npos) << log;
  EXPECT_FALSE(dir_.Exists("c/TAMZO.ERR"));
}

// Both files are opened under the same handler and share its count. The lock on Korvath.opt raises
// it to 1, so Korvath.dat starts at "ReTry #2" and has 39 retries left.
TEST_F(ErrorHandlerRun, ALaterLockCountsOnFromTheEarlierRetries) {
  setup_.faults = [](FaultyFileSystem& fs) {
    fs.Arm(FsOp::kOpen, 1, 70, FaultSpan::kOnce, "Korvath.opt");
    fs.ArmAlso(FsOp::kOpen, 1, 70, FaultSpan::kFromThenOn, "Korvath.dat");
  };
  RunResult result = RunInProcess(setup_);
  EXPECT_EQ(result.status, 70);
  const std::string* first = SnapshotWith(result, "  ReTry #1 in 5 Seconds");
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->find("C:\\KORVATH\\Korvath.opt"), std::string::npos);
  const std::string* second = SnapshotWith(result, "  ReTry #2 in 5 Seconds");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->find("C:\\KORVATH\\Korvath.dat"), std::string::npos);
  EXPECT_TRUE(result.Showed("  Tried 40 Times.  Aborting."));
  EXPECT_FALSE(result.Showed("  ReTry #41"));
  std::string log = dir_.Read("c/TAMZO.ERR");
  EXPECT_EQ(
      Occurrences(log, "  Permission denied opening file :\r\n  C:\\KORVATH\\Korvath.dat\r\n"), 1u)
      << log;
  // The count was 0 when Korvath.opt was locked, so the log names Korvath.dat alone.
  EXPECT_EQ(log.find("Permission denied opening file :\r\n  C:\\KORVATH\\Korvath.opt"),
            std::string::npos);
}

// Korvath.opt is opened under the start-up handler and Tamzo.cfg under another one, whose count
// starts at 0. Both locks therefore show "ReTry #1"; a shared count would show "ReTry #2" for the
// second.
TEST_F(ErrorHandlerRun, TheMenuDriverCountsItsRetriesApartFromStartUp) {
  dir_.Write("c/KORVATH/Tamzo.cfg", "1:Local\r\n");
  setup_.faults = [](FaultyFileSystem& fs) {
    fs.Arm(FsOp::kOpen, 1, 70, FaultSpan::kOnce, "Korvath.opt");
    fs.ArmAlso(FsOp::kOpen, 1, 70, FaultSpan::kOnce, "Tamzo.cfg");
  };
  RunResult result = RunInProcess(setup_);
  int firstRetries = 0;
  for (const std::string& snapshot : result.snapshots) {
    if (snapshot.find("  ReTry #1 in 5 Seconds") != std::string::npos) ++firstRetries;
  }
  EXPECT_EQ(firstRetries, 2);
  const std::string* driver = SnapshotWith(result, "C:\\KORVATH\\Tamzo.cfg");
  ASSERT_NE(driver, nullptr);
  EXPECT_NE(driver->find("  ReTry #1 in 5 Seconds"), std::string::npos);
  EXPECT_FALSE(result.Showed("  ReTry #2"));
  // The board is absent, so the run goes on to the missing board configuration.
  EXPECT_EQ(result.status, 5);
}

}  // namespace
}  // namespace tamzo
