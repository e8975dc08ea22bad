// SPDX-License-Identifier: MIT
// korvath-setup --check goes through the run that tamzo makes, writing nothing: on the
// same board, its verdict is tamzo's.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "board_under_test.h"
#include "journal_fixture.h"
#include "lock_holder.h"
#include "platform/commit_journal.h"
#include "setup/setup_command.h"
#include "source_tree.h"

namespace tamzo {
namespace {

using testing::BoardUnderTest;

// Conferences 1 to 3 with doors lists, each of which a case may take away or move.
boardgen::Board CheckedBoard() {
  boardgen::Board board;
  board.menuConfigLines = {"0-9:Local"};
  board.AddConference(0, "Main Board").Messages(12);
  board.AddConference(1, "Support").Messages(3).DoorCount(2).Commands();
  board.AddConference(2, "Games").Messages(5).DoorCount(1);
  board.AddConference(3, "Files").Messages(1).Directories(2).DoorCount(1);
  return board;
}

struct Verdict {
  int status = 0;
  std::string out;
};

// The board's drive map, less the drive E: where a case maps it out.
std::string Drives(const BoardUnderTest& board, bool withoutE) {
  std::string drives = board.Environment()[1].substr(std::string("KORVATH_DRIVES=").size());
  if (withoutE) drives = drives.substr(0, drives.find(";E="));
  return drives;
}

Verdict Check(const BoardUnderTest& board, bool withoutE = false) {
  std::vector<std::string> args = {"--check"};
  const std::vector<std::string> env = {
      board.Environment()[0], "KORVATH_DRIVES=" + Drives(board, withoutE), "KORVATH_CWD=C:\\PCB"};
  std::ostringstream out, err;
  const int status = setup::RunKorvathSetup(args, env, TAMZO_BINARY_DIR, "/", out, err);
  return {status, out.str() + err.str()};
}

// The PROBLEM lines of a check.
std::vector<std::string> Problems(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("  PROBLEM  ")) lines.push_back(line.substr(11));
  }
  return lines;
}

constexpr char kJournal[] = "C:\\KORVATH\\TAMZO.JNL";

// A journal of the run pid that puts a file of its own in place of PCBOARD.DAT.
void ForgeJournal(const BoardUnderTest& board, pid_t pid) {
  const std::string temp = std::string("C:\\PCB\\") + TempNameFor("PCBOARD.DAT", pid, 1);
  board.Write(temp, "forged");
  CommitJournal journal;
  journal.writer = NewRunIdentity();
  journal.writer.pid = pid;
  journal.writer.start = 0;
  journal.files.push_back({CommitJournal::Old::kNone,
                           1,
                           testing::IdentityOf(board.Host(temp)),
                           {},
                           "C:\\PCB\\PCBOARD.DAT"});
  board.Write(kJournal, journal.Format());
}

// What a full run killed after its journal went into place leaves.
void LeaveKilledCommit(const BoardUnderTest& board) {
  ASSERT_EQ(board.Run({}).status, 0);
  for (int step = 1; !board.Exists(kJournal); ++step) {
    ASSERT_EQ(board.Run({}).status, 0);
    ASSERT_TRUE(
        board.RunAdjusted({}, [&](testing::RunSetup& setup) { setup.abandonCommitAtStep = step; })
            .abandoned);
  }
}

// A process that stays alive until the case is over.
struct LiveProcess {
  LiveProcess() : pid(fork()) {
    if (pid == 0) {
      pause();
      _exit(0);
    }
  }
  ~LiveProcess() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  pid_t pid;
};

TEST(RunCheck, ItsVerdictIsTamzosOnTheSameBoard) {
  std::optional<LiveProcess> live;  // the writer of a journal that is still alive
  const char* const kStopsAtRecovery = "so it stops here, and so does this check";
  const struct {
    const char* name;
    std::function<void(boardgen::Board&)> change;
    bool withoutE;                   // the drive E: is not mapped for either
    int status;                      // tamzo's exit status, and the first problem's
    std::vector<std::string> parts;  // of the check's PROBLEM lines, in order
    std::function<void(const BoardUnderTest&)> left = {};  // what earlier runs left
    std::string said = "";                                 // a line of the check's besides them
  } cases[] = {
      {"a clean board", [](boardgen::Board&) {}, false, 0, {}},
      {"a missing doors list",
       [](boardgen::Board& b) {
         b.conferences.at(2).doorsList.state = boardgen::ListState::kMissing;
       },
       false,
       53,
       {"conference 2: ", "C:\\PCB\\CONF2\\DOORS.LST", "host ", "(tamzo stops with status 53)"}},
      {"a doors list on an unmapped drive",
       [](boardgen::Board& b) { b.conferences.at(1).doorsList.path = "E:\\DOORS\\DOORS.LST"; },
       true,
       68,
       {"conference 1: ", "E:\\DOORS\\DOORS.LST", "E:", "(tamzo stops with status 68)"}},
      {"a doors list in a missing directory",
       [](boardgen::Board& b) {
         b.conferences.at(3).doorsList = {boardgen::ListState::kMissing,
                                          "C:\\PCB\\GONE\\DOORS.LST"};
       },
       false,
       76,
       {"conference 3: ", "C:\\PCB\\GONE\\DOORS.LST", "(tamzo stops with status 76)"}},
      {"every problem at once, the first one stopping the run",
       [](boardgen::Board& b) {
         b.conferences.at(1).doorsList.path = "E:\\DOORS\\DOORS.LST";
         b.conferences.at(2).doorsList.state = boardgen::ListState::kMissing;
         b.conferences.at(3).doorsList = {boardgen::ListState::kMissing,
                                          "C:\\PCB\\GONE\\DOORS.LST"};
       },
       true,
       68,
       {"conference 1: ", "status 68)", "conference 2: ", "status 53)",
        "conference 3: ", "status 76)"}},
      // Recovery comes first: a journal tamzo refuses stops the check there too, before
      // the missing doors list.
      {"a forged journal",
       [](boardgen::Board& b) {
         b.conferences.at(2).doorsList.state = boardgen::ListState::kMissing;
       },
       false,
       75,
       {"Path/file access error opening: C:\\KORVATH\\TAMZO.JNL; the commit journal names "
        "C:\\PCB\\PCBOARD.DAT, which tamzo does not write",
        kStopsAtRecovery, "(tamzo stops with status 75)"},
       [](const BoardUnderTest& board) { ForgeJournal(board, testing::DeadPid()); }},
      // What the journal names is not looked at while its writer may be alive.
      {"a journal whose writer is alive",
       [](boardgen::Board&) {},
       false,
       70,
       {"Locked by another program (a run tries 40 times, 5 seconds apart): "
        "C:\\KORVATH\\TAMZO.JNL; run ",
        " is putting its menu in place", kStopsAtRecovery, "(tamzo stops with status 70)"},
       [&](const BoardUnderTest& board) { ForgeJournal(board, live.emplace().pid); }},
      {"the journal of a killed run",
       [](boardgen::Board&) {},
       false,
       0,
       {},
       LeaveKilledCommit,
       "warning  C:\\KORVATH\\TAMZO.JNL: a run that was stopped while it put its files in "
       "place left this journal; the next run completes it, putting the new "
       "C:\\KORVATH\\TAMZO.SUM, C:\\KORVATH\\CMENU.MDB, C:\\PCB\\GEN\\CNFN.TXT, "
       "C:\\PCB\\GEN\\CNFN in place, before it reads anything"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boardgen::Board description = CheckedBoard();
    c.change(description);
    BoardUnderTest board(description);
    if (c.left) c.left(board);
    const auto before = board.Snapshot();
    const Verdict check = Check(board, c.withoutE);
    EXPECT_EQ(board.Snapshot(), before) << "a check writes nothing";
    const testing::RunResult run = board.RunAdjusted({}, [&](testing::RunSetup& setup) {
      setup.drives = Drives(board, c.withoutE);
      setup.env[1] = "KORVATH_DRIVES=" + setup.drives;
    });
    EXPECT_EQ(run.status, c.status) << run.screen;
    EXPECT_EQ(check.status, c.status == 0 ? 0 : 1) << check.out;
    // Each part in the order given, on the PROBLEM lines.
    std::string problems;
    for (const std::string& line : Problems(check.out)) problems += line + "\n";
    size_t at = 0;
    for (const std::string& part : c.parts) {
      at = problems.find(part, at);
      EXPECT_NE(at, std::string::npos) << part << "\n" << check.out;
      if (at == std::string::npos) break;
    }
    if (c.status != 0) {
      EXPECT_NE(check.out.find("tamzo stops at the first, with status " + std::to_string(c.status)),
                std::string::npos)
          << check.out;
    } else {
      EXPECT_NE(check.out.find("No problems found."), std::string::npos) << check.out;
    }
    if (problems.find(kStopsAtRecovery) != std::string::npos) {
      EXPECT_EQ(Problems(check.out).size(), 1u) << check.out;
    }
    EXPECT_NE(check.out.find(c.said), std::string::npos) << check.out;
    if (c.status == 0) {
      EXPECT_FALSE(board.Exists(kJournal)) << "tamzo recovers a journal";
    }
    live.reset();
  }
}

// A node holds the doors list locked: the run tries it 40 times and stops with 70; the
// check tries once.
TEST(RunCheck, ALockedListIsOneProblemAfterOneTry) {
  BoardUnderTest board(CheckedBoard());
  testing::LockHolder lock(board.Host("C:\\PCB\\CONF2\\DOORS.LST").string(), F_WRLCK);
  ASSERT_TRUE(lock.Held());
  const Verdict check = Check(board);
  const testing::RunResult run = board.Run({});
  EXPECT_EQ(run.status, 70);
  EXPECT_EQ(check.status, 1);
  const std::vector<std::string> problems = Problems(check.out);
  ASSERT_EQ(problems.size(), 1u) << check.out;
  EXPECT_TRUE(problems[0].starts_with("conference 2: Locked by another program")) << problems[0];
  EXPECT_NE(problems[0].find("C:\\PCB\\CONF2\\DOORS.LST"), std::string::npos) << problems[0];
  EXPECT_NE(problems[0].find("(tamzo stops with status 70)"), std::string::npos) << problems[0];
}

std::string UserName() {
  const passwd* entry = getpwuid(geteuid());
  return entry ? entry->pw_name : "uid " + std::to_string(geteuid());
}

// A built program run in its own process from /, with exactly this environment, its
// output in *out; as the user nobody when asked. Gives its exit status, or -1 when the
// process could not become nobody.
int RunProgram(const std::string& name, const std::vector<std::string>& args,
               const std::vector<std::string>& env, bool asNobody, std::string* out) {
  const testing::ScratchDir scratch;
  const std::string outFile = scratch.At("out.txt");
  const std::string binary =
      asNobody ? testing::BuiltProgramForAnyUser(name) : testing::BuiltProgram(name);
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (fd < 0 || in < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0 || dup2(in, 0) < 0) _exit(97);
    if (chdir("/") != 0) _exit(97);
    if (asNobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(96);
    }
    std::vector<char*> argv{const_cast<char*>(binary.c_str())}, envp;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    for (const std::string& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    execve(binary.c_str(), argv.data(), envp.data());
    _exit(98);
  }
  int raw = 0;
  waitpid(child, &raw, 0);
  *out = scratch.Read("out.txt");
  const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return status == 96 ? -1 : status;
}

// Permissions do not stop root: run as root, the processes drop to the user nobody, for
// whom the board (root's) is not writable; run as anyone else, they run as that user on
// directories made read-only. Either way the check and tamzo meet the same refusal.
TEST(RunCheck, ABoardThisUserCannotWriteFailsTheCheckAsItStopsTamzo) {
  BoardUnderTest board(CheckedBoard());
  namespace fs = std::filesystem;
  fs::permissions(board.Root().parent_path(), fs::perms::owner_all | fs::perms::group_read |
                                                  fs::perms::group_exec | fs::perms::others_read |
                                                  fs::perms::others_exec);
  const std::vector<std::string> dirs = {"C:\\KORVATH", "C:\\PCB\\GEN", "C:\\PCB",
                                         "C:\\PCB\\CONF1\\CMD.LST"};
  for (const std::string& dir : dirs) {
    fs::permissions(board.Host(dir),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
  struct Restore {
    const BoardUnderTest& board;
    const std::vector<std::string>& dirs;
    ~Restore() {
      for (const std::string& dir : dirs) {
        fs::permissions(board.Host(dir), fs::perms::owner_write, fs::perm_options::add);
      }
    }
  } restore{board, dirs};
  const bool asNobody = geteuid() == 0;
  const std::string refused = "is not writable by user " + (asNobody ? "nobody" : UserName());
  std::vector<std::string> env = board.Environment();
  env.push_back("KORVATH_CWD=C:\\PCB");
  const auto before = board.Snapshot();
  std::string checkOut, runOut;
  const int check = RunProgram("korvath-setup", {"--check"}, env, asNobody, &checkOut);
  if (check == -1) GTEST_SKIP() << "running as root, but cannot become the user nobody";
  EXPECT_EQ(board.Snapshot(), before) << "a check writes nothing";
  const int run = RunProgram("tamzo", {}, env, asNobody, &runOut);
  EXPECT_EQ(run, 75) << runOut;
  EXPECT_EQ(check, 1) << checkOut;
  const std::vector<std::string> problems = Problems(checkOut);
  ASSERT_EQ(problems.size(), 2u) << checkOut;
  EXPECT_TRUE(
      problems[0].starts_with("C:\\KORVATH\\CMENU.MDB: Permission denied: C:\\KORVATH (host "))
      << problems[0];
  EXPECT_TRUE(problems[1].starts_with("C:\\PCB\\GEN\\CNFN: Permission denied: C:\\PCB\\GEN (host "))
      << problems[1];
  for (const std::string& problem : problems) {
    EXPECT_NE(problem.find(refused), std::string::npos) << problem;
    EXPECT_TRUE(problem.ends_with("(tamzo stops with status 75)")) << problem;
  }
  EXPECT_NE(checkOut.find("warning  C:\\PCB\\TAMZO.ERR: Permission denied: C:\\PCB (host "),
            std::string::npos)
      << checkOut;

  // An /INSTALL run would append to every command list: each is one more problem.
  RunProgram("korvath-setup", {"--check", "--install"}, env, asNobody, &checkOut);
  EXPECT_EQ(RunProgram("tamzo", {"/INSTALL"}, env, asNobody, &runOut), 75) << runOut;
  EXPECT_EQ(board.Snapshot(), before);
  const std::vector<std::string> installing = Problems(checkOut);
  ASSERT_EQ(installing.size(), 3u) << checkOut;
  EXPECT_TRUE(
      installing[2].starts_with("conference 1: Permission denied: C:\\PCB\\CONF1\\CMD.LST "))
      << installing[2];
  EXPECT_NE(installing[2].find(refused), std::string::npos) << installing[2];
}

}  // namespace
}  // namespace tamzo
