// SPDX-License-Identifier: MIT
// A run killed at any instant, even while it puts its files in place, leaves what the
// next run turns back into the whole old set or the whole new set, and the leftovers of
// dead runs are swept.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "boardgen/bench_board.h"
#include "boardgen/board_files.h"
#include "journal_fixture.h"
#include "output_set.h"
#include "platform/commit_journal.h"
#include "tamzo_process.h"

namespace tamzo {
namespace {

using testing::BoardUnderTest;
using testing::DeadPid;
using testing::RunResult;
using testing::RunSetup;
using testing::StartTamzo;

using testing::Describe;
using testing::kWorkTable;
using testing::MakeOldAndNew;
using testing::OldAndNew;
using testing::OutputSet;
using testing::OutputsOf;
using testing::PutOutputs;
using testing::SmallBoard;

constexpr const char* kMenu = testing::kGenericMenu;
constexpr char kCfg[] = "C:\\KORVATH\\Tamzo.cfg";
constexpr char kJournal[] = "C:\\KORVATH\\TAMZO.JNL";

// A run that stops as soon as the commit of the one before it is recovered: without
// its menu configuration it ends with the missing-file message.
RunResult RecoveringRun(const BoardUnderTest& board,
                        std::function<void(FaultyFileSystem&)> faults = {}) {
  std::string cfg = board.Read(kCfg);
  board.Remove(kCfg);
  RunResult result = board.Run({}, std::move(faults));
  board.Write(kCfg, cfg);
  return result;
}

TEST(KilledRun, StoppedAtEachStepOfItsCommitTheNextRunMakesTheSetWholeAgain) {
  const struct {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {{"full run", {}}, {"sort-only run", {"/SORTCMD:2"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BoardUnderTest board(SmallBoard(8));
    const OldAndNew sets = MakeOldAndNew(board, c.args);
    int sawOld = 0, sawNew = 0;
    const int steps = testing::SweepFaults(
        board, sets.old,
        [&](int step) {
          return board.RunAdjusted(c.args,
                                   [&](RunSetup& setup) { setup.abandonCommitAtStep = step; });
        },
        [&](const RunResult&) {
          EXPECT_EQ(RecoveringRun(board).status, 5);
          OutputSet now = OutputsOf(board);
          EXPECT_TRUE(now == sets.old || now == sets.fresh) << Describe(now, sets);
          sawOld += now == sets.old;
          sawNew += now == sets.fresh;
          EXPECT_FALSE(board.Exists(kJournal));
          // The next whole run has nothing left over from the killed one, and the record
          // is in step with the menu: nothing is kept as another's.
          const RunResult next = board.Run(c.args);
          const int status = next.status;
          EXPECT_EQ(status, 0);
          for (const std::string& warning : next.warnings) {
            EXPECT_EQ(warning.find("not written by tamzo"), std::string::npos) << warning;
          }
          EXPECT_EQ(OutputsOf(board), sets.fresh);
          std::vector<std::string> temps = board.TempFiles();
          EXPECT_TRUE(temps.empty()) << temps.front();
          return status == 0;
        });
    EXPECT_GE(steps, 5) << "the commit has fewer steps than expected";
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
  }
}

// Line 42 names the menu relative to the directory a node runs in: a run killed in its
// commit on one node is made whole by the next run on any node.
TEST(KilledRun, CommitOfOneNodeIsMadeWholeByARunOnAnother) {
  boardgen::Board layout = SmallBoard(4);
  layout.menuFile = "GEN\\CNFN";
  BoardUnderTest board(layout);
  for (const char* node : {"NODE1", "NODE2"}) {
    std::filesystem::create_directories(board.Host("C:\\PCB") / node / "GEN");
  }
  auto onNode = [&](const char* node, int step) {
    return board.RunAdjusted({}, [&](RunSetup& setup) {
      setup.env.push_back(std::string("KORVATH_CWD=C:\\PCB\\") + node);
      setup.abandonCommitAtStep = step;
    });
  };
  auto outputs = [&] {
    return OutputSet{board.Read("C:\\PCB\\NODE1\\GEN\\CNFN"),
                     board.Read("C:\\PCB\\NODE1\\GEN\\CNFN.TXT"), board.Read(kWorkTable),
                     board.Read(testing::kWrittenRecord)};
  };
  ASSERT_EQ(onNode("NODE1", 0).status, 0);
  const OutputSet old = outputs();
  board.Write(kCfg, board.Read(kCfg) + "SORTTYPE:2\r\n");
  board.Write("C:\\PCB\\CONF1\\MSGS", boardgen::MessageBaseHeader(4321));
  ASSERT_EQ(onNode("NODE1", 0).status, 0);
  const OutputSet fresh = outputs();
  ASSERT_NE(old.menu, fresh.menu);
  int killed = 0;
  for (int step = 1;; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step));
    board.Write("C:\\PCB\\NODE1\\GEN\\CNFN", old.menu);
    board.Write("C:\\PCB\\NODE1\\GEN\\CNFN.TXT", old.text);
    board.Write(kWorkTable, old.table);
    board.Write(testing::kWrittenRecord, old.record);
    if (!onNode("NODE1", step).abandoned) break;
    ++killed;
    const std::string cfg = board.Read(kCfg);
    board.Remove(kCfg);  // the run on the other node stops right after the recovery
    EXPECT_EQ(onNode("NODE2", 0).status, 5);
    board.Write(kCfg, cfg);
    const OutputSet now = outputs();
    EXPECT_TRUE(now == old || now == fresh);
    EXPECT_FALSE(board.Exists(kJournal));
    EXPECT_FALSE(board.Exists("C:\\PCB\\NODE2\\GEN\\CNFN"));
  }
  EXPECT_GE(killed, 5);
  EXPECT_TRUE(board.TempFiles().empty());

  // A journal of the format that did not record the writer's directory is recovered by
  // a run in that directory.
  for (int step = 1;; ++step) {
    ASSERT_TRUE(onNode("NODE1", step).abandoned);
    if (board.Exists(kJournal)) break;
    ASSERT_EQ(onNode("NODE1", 0).status, 0);
  }
  std::string text = board.Read(kJournal);
  const size_t cwd = text.find("CWD ");
  ASSERT_NE(cwd, std::string::npos);
  text.erase(cwd, text.find('\n', cwd) + 1 - cwd);
  board.Write(kJournal, text.replace(0, text.find('\n'), "TAMZO COMMIT JOURNAL 2"));
  EXPECT_EQ(onNode("NODE1", 0).status, 0);
  EXPECT_EQ(outputs(), fresh);
  EXPECT_TRUE(board.TempFiles().empty());
}

// Which of the names that recovery looks at a failure's line names.
std::string NameLookedAt(const std::string& line) {
  if (line.find(".tamzo-") == std::string::npos) return "final";
  return line.find(".old") == std::string::npos ? "temporary" : "backup";
}

// Recovery that cannot look at a name the journal has it check (an I/O error, a lock)
// hands that file's failure to the error handler: nothing moves and the journal stays,
// so the run after the fault makes the set whole. Taken as missing, a FORWARD
// rename would be skipped and the journal dropped: the menu old beside the new record.
TEST(KilledRun, ANameItsRecoveryCannotLookAtIsAFailureOfThatFile) {
  BoardUnderTest board(SmallBoard(4));
  const OldAndNew sets = MakeOldAndNew(board);
  const struct {
    const char* what;
    int code;
  } faults[] = {{"an I/O error ends the run", kDeviceIo},
                {"a lock is tried again", kPermissionDenied}};
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.what);
    std::set<std::string> failed;
    int journals = 0;  // the steps whose recovery looked at a name
    // Each step the commit is killed at, and each look its recovery takes, in turn.
    for (int step = 1, nth = 1;; ++nth) {
      SCOPED_TRACE("killed at step " + std::to_string(step) + ", look " + std::to_string(nth));
      PutOutputs(board, sets.old);
      if (!board.RunAdjusted({}, [&](RunSetup& setup) { setup.abandonCommitAtStep = step; })
               .abandoned) {
        break;
      }
      const OutputSet killed = OutputsOf(board);
      const RunResult faulted = RecoveringRun(
          board, [&](FaultyFileSystem& fs) { fs.Arm(FsOp::kInspect, nth, fault.code); });
      if (fault.code == kDeviceIo && faulted.faultFired) {
        EXPECT_EQ(faulted.status, kDeviceIo);
        EXPECT_EQ(OutputsOf(board), killed);
        EXPECT_TRUE(board.Exists(kJournal));
        ASSERT_EQ(faulted.errors.size(), 1u);
        EXPECT_NE(faulted.errors[0].find("needed to recover the commit in C:\\KORVATH\\TAMZO.JNL"),
                  std::string::npos)
            << faulted.errors[0];
        failed.insert(NameLookedAt(faulted.errors[0]));
        EXPECT_EQ(RecoveringRun(board).status, 5);
      } else {
        EXPECT_EQ(faulted.status, 5) << faulted.screen;
      }
      const OutputSet now = OutputsOf(board);
      EXPECT_TRUE(now == sets.old || now == sets.fresh) << Describe(now, sets);
      EXPECT_FALSE(board.Exists(kJournal));
      if (!faulted.faultFired) {
        journals += nth > 1;
        ++step;
        nth = 0;
      }
    }
    EXPECT_GE(journals, 3) << "fewer steps leave a journal than expected";
    if (fault.code == kDeviceIo) {
      EXPECT_EQ(failed, (std::set<std::string>{"final", "temporary", "backup"}));
    }
  }
}

TEST(KilledRun, JournalOfALiveRunIsLeftAloneAndTakenOverOnceItsWriterIsGone) {
  BoardUnderTest board(SmallBoard(4));
  const auto [old, fresh] = MakeOldAndNew(board);
  PutOutputs(board, old);
  // A commit that a live process has under way: its journal says to put a new menu
  // in place.
  pid_t writer = fork();
  if (writer == 0) {
    pause();
    _exit(0);
  }
  const std::string temp = TempNameFor("CNFN", writer, 7);
  board.Write(std::string("C:\\PCB\\GEN\\") + temp, fresh.menu);
  CommitJournal journal;
  journal.writer = NewRunIdentity();
  journal.writer.pid = writer;
  journal.writer.start = 0;
  journal.files.push_back({CommitJournal::Old::kBackedUp, 7,
                           testing::IdentityOf(board.Host(std::string("C:\\PCB\\GEN\\") + temp)),
                           {}, "C:\\PCB\\GEN\\CNFN"});
  board.Write(kJournal, journal.Format());

  // Tried like a file that a node holds, then given up.
  RunResult waited = board.Run({});
  EXPECT_EQ(waited.status, 70);
  EXPECT_TRUE(waited.Showed("TAMZO.JNL")) << waited.screen;
  EXPECT_TRUE(waited.Showed("Aborting")) << waited.screen;
  EXPECT_EQ(OutputsOf(board), old);
  EXPECT_TRUE(board.Exists(kJournal));
  EXPECT_TRUE(board.Exists(std::string("C:\\PCB\\GEN\\") + temp));

  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  EXPECT_EQ(RecoveringRun(board).status, 5);
  EXPECT_EQ(board.Read(kMenu), fresh.menu);
  EXPECT_FALSE(board.Exists(kJournal));
}

// A full run killed before its commit leaves its temporary files, the table's among
// them; the next run that reaches the package directory removes what is there, also
// one that stops after the recovery or a sort-only run that writes no table.
TEST(KilledRun, ItsTemporariesGoWithTheNextRunThatWritesNoTable) {
  BoardUnderTest board(SmallBoard(4));
  ASSERT_EQ(board.Run({}).status, 0);
  auto inPackage = [&] {
    std::vector<std::string> names;
    for (const std::string& temp : board.TempFiles()) {
      if (temp.starts_with("c/KORVATH/")) names.push_back(temp);
    }
    return names;
  };
  const std::vector<std::pair<const char*, std::function<RunResult()>>> next = {
      {"a run that stops after the recovery", [&] { return RecoveringRun(board); }},
      {"a sort-only run", [&] { return board.Run({"/SORTCMD:2"}); }},
  };
  for (const auto& [what, run] : next) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(
        board.RunAdjusted({}, [](RunSetup& setup) { setup.abandonCommitAtStep = 1; }).abandoned);
    ASSERT_FALSE(inPackage().empty());
    run();
    EXPECT_TRUE(inPackage().empty()) << inPackage().front();
  }
  EXPECT_TRUE(board.TempFiles().empty()) << board.TempFiles().front();
}

TEST(KilledRun, LeftoversOfDeadRunsAreRemovedAndNothingElse) {
  BoardUnderTest board(SmallBoard(4));
  ASSERT_EQ(board.Run({}).status, 0);
  pid_t live = fork();
  if (live == 0) {
    pause();
    _exit(0);
  }
  const std::string dead = std::to_string(DeadPid());
  const std::string alive = std::to_string(live);
  const struct {
    const char* dir;
    std::string name;
    bool removed;
  } cases[] = {
      {"C:\\PCB\\GEN\\", ".CNFN.tamzo-" + dead + "-1", true},
      {"C:\\PCB\\GEN\\", ".CNFN.TXT.tamzo-" + dead + "-2", true},
      {"C:\\PCB\\GEN\\", ".CNFN.tamzo-" + dead + "-1.old", true},
      {"C:\\KORVATH\\", ".CMENU.MDB.tamzo-" + dead, true},
      {"C:\\KORVATH\\", ".CMENU.MDB.tamzo-" + dead + "-9", true},
      {"C:\\KORVATH\\", ".TAMZO.JNL.tamzo-" + dead + "-4", true},
      {"C:\\PCB\\GEN\\", ".CNFN.tamzo-" + alive + "-1", false},
      {"C:\\KORVATH\\", ".CMENU.MDB.tamzo-" + alive, false},
      {"C:\\PCB\\GEN\\", "CNFN.tamzo-" + dead + "-1", false},
      {"C:\\PCB\\GEN\\", ".CNFN.tamzo-" + dead + "x", false},
      {"C:\\PCB\\GEN\\", ".CNFN.tamzo-" + dead + "-1.bak", false},
      {"C:\\PCB\\GEN\\", ".tamzo-" + dead + "-1", false},
      {"C:\\PCB\\GEN\\", ".CNFN.TAMZO-" + dead + "-1", false},
      // Names of the same form for files that are not the program's own.
      {"C:\\PCB\\GEN\\", ".notes.tamzo-" + dead, false},
      {"C:\\PCB\\GEN\\", ".CMD.LST.tamzo-" + dead + "-1", false},
      {"C:\\PCB\\", ".PCBOARD.DAT.tamzo-" + dead + "-1", false},
      {"C:\\KORVATH\\", ".Tamzo.cfg.tamzo-" + dead + "-1.old", false},
  };
  for (const auto& c : cases) board.Write(c.dir + c.name, "left");
  ASSERT_EQ(board.Run({}).status, 0);
  for (const auto& c : cases) {
    EXPECT_EQ(board.Exists(c.dir + c.name), !c.removed) << c.name;
  }
  kill(live, SIGKILL);
  waitpid(live, nullptr, 0);
}

// The built program killed at random moments of a full run, most of them near its
// end where the files are put in place: after the next run the set is whole.
TEST(KilledRun, ProcessKilledAtRandomMomentsLeavesAWholeSetAfterTheNextRun) {
  BoardUnderTest board(boardgen::MakeBenchBoard(1500));
  const OldAndNew sets = MakeOldAndNew(board);
  const auto& [old, fresh] = sets;
  const std::string cwd = board.Host("C:\\PCB").string();
  PutOutputs(board, old);
  auto started = std::chrono::steady_clock::now();
  pid_t timed = StartTamzo(cwd, board.Environment(), {});
  int raw = 0;
  ASSERT_EQ(waitpid(timed, &raw, 0), timed);
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  const double runMicros =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count();
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> moment(0.2, 1.1);
  int killed = 0, sawOld = 0, sawNew = 0;
  for (int trial = 0; trial < 24; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    PutOutputs(board, old);
    pid_t child = StartTamzo(cwd, board.Environment(), {});
    std::this_thread::sleep_for(
        std::chrono::microseconds(static_cast<long>(runMicros * moment(random))));
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, &raw, 0), child);
    killed += WIFSIGNALED(raw);
    EXPECT_EQ(RecoveringRun(board).status, 5);
    OutputSet now = OutputsOf(board);
    EXPECT_TRUE(now == old || now == fresh) << Describe(now, sets);
    sawOld += now == old;
    sawNew += now == fresh;
  }
  EXPECT_GT(killed, 0);
  EXPECT_GT(sawOld, 0);
  ASSERT_EQ(board.Run({}).status, 0);
  std::vector<std::string> temps = board.TempFiles();
  EXPECT_TRUE(temps.empty()) << temps.front();
  std::cout << "killed " << killed << " of 24 runs; " << sawOld << " old sets, " << sawNew
            << " new sets\n";
}

}  // namespace
}  // namespace tamzo
