// SPDX-License-Identifier: MIT
// Runs the built tamzo, for what only a process shows: the plain backend's output, the
// exit status and a lock held by another process.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <sstream>

#include "board_under_test.h"
#include "lock_holder.h"
#include "menu_test_board.h"
#include "run_harness.h"
#include "source_tree.h"
#include "unit_context.h"

namespace tamzo {
namespace {

using Seconds = std::chrono::duration<double>;
using testing::ScratchDir;

// tamzo started with its standard output in a file (so the plain backend is used) and
// its standard error in the same file or another.
class TamzoProcess {
 public:
  TamzoProcess(const std::vector<std::string>& env, const std::string& cwd,
               const std::string& outPath, const std::string& errPath = "",
               const std::vector<std::string>& args = {}, uid_t asUser = 0)
      : started_(std::chrono::steady_clock::now()) {
    std::string binary =
        asUser != 0 ? testing::BuiltProgramForAnyUser("tamzo") : testing::BuiltProgram("tamzo");
    std::vector<char*> envp;
    for (const std::string& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>("tamzo")};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = errPath.empty() ? out : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int in = open("/dev/null", O_RDONLY);
      if (out < 0 || err < 0 || in < 0) _exit(126);
      if (asUser != 0 &&
          (setgroups(0, nullptr) != 0 || setgid(asUser) != 0 || setuid(asUser) != 0)) {
        _exit(126);
      }
      if (chdir(cwd.c_str()) != 0) _exit(126);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      execve(binary.c_str(), argv.data(), envp.data());
      _exit(127);
    }
  }
  ~TamzoProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool Running() {
    if (pid_ <= 0) return false;
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == 0) return true;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    pid_ = -1;
    return false;
  }
  /// The exit status, or -1 when it did not end in time (it is killed then).
  int Wait(double timeout) {
    auto deadline = std::chrono::steady_clock::now() + Seconds(timeout);
    while (Running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Running() ? -1 : status_;
  }
  void Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
  }
  double Elapsed() const { return Seconds(std::chrono::steady_clock::now() - started_).count(); }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::chrono::steady_clock::time_point started_;
};

// Waits until a file has content; false after the timeout.
bool AwaitContent(const ScratchDir& dir, const std::string& relative, double timeout) {
  auto deadline = std::chrono::steady_clock::now() + Seconds(timeout);
  while (dir.Read(relative).empty()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::vector<std::string> Environment(const ScratchDir& dir) {
  return {"KORVATH=C:\\KORVATH", "KORVATH_DRIVES=C=" + dir.Path().string(), "PATH=/usr/bin:/bin"};
}

const char kTextFileNotFound[] =
    "Korvath Text File Not Found!\n"
    "File name : C:\\KORVATH\\Korvath.dat\n"
    "Exiting\n";

TEST(TamzoProcess, PrintsTheFinalScreenAsPlainTextAndTheFailureOnStandardError) {
  ScratchDir dir;
  dir.MakeDir("KORVATH");
  TamzoProcess tamzo(Environment(dir), dir.Path(), dir.At("out.txt"), dir.At("err.txt"));
  EXPECT_EQ(tamzo.Wait(20), 5);
  EXPECT_EQ(dir.Read("out.txt"), kTextFileNotFound);
  EXPECT_EQ(dir.Read("err.txt"), "tamzo: Required file not found: C:\\KORVATH\\Korvath.dat; host " +
                                     dir.At("KORVATH/Korvath.dat") +
                                     ": No such file or directory; exit status 5\n");
}

TEST(TamzoProcess, WithoutATerminalPrintsBothHelpPagesAtOnce) {
  ScratchDir dir;
  testing::WritePackage(dir, "KORVATH", "C:\\PCB");
  TamzoProcess tamzo(Environment(dir), dir.Path(), dir.At("out.txt"), dir.At("err.txt"), {"HELP"});
  EXPECT_EQ(tamzo.Wait(20), 0);
  EXPECT_LT(tamzo.Elapsed(), 5);
  std::string shown = dir.Read("out.txt");
  size_t first = shown.find("/SEC:ALL will force all conferences");
  size_t second = shown.find("/Install This option will automaticly add");
  EXPECT_NE(first, std::string::npos) << shown;
  EXPECT_NE(second, std::string::npos) << shown;
  EXPECT_LT(first, second);
  // The final screen is the second page, printed once.
  EXPECT_EQ(shown.find("/Install", second + 1), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Press a key"), std::string::npos) << shown;
  EXPECT_EQ(dir.Read("err.txt"), "");
}

// After installing, before any set-up: the usage and the version need no board, no
// environment and no writable directory.
TEST(TamzoProcess, HelpAndVersionAloneReadNothingAndEndWithZero) {
  struct Case {
    std::vector<std::string> args;
    bool usage;
  } cases[] = {{{"--help"}, true}, {{"-h"}, true}, {{"--version"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ScratchDir dir;
    TamzoProcess tamzo({}, dir.Path(), dir.At("out.txt"), dir.At("err.txt"), c.args);
    EXPECT_EQ(tamzo.Wait(20), 0);
    const std::string out = dir.Read("out.txt");
    EXPECT_EQ(dir.Read("err.txt"), "");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2)
        << "nothing but the two output files";
    if (!c.usage) {
      EXPECT_EQ(out, "tamzo (tamzo) " TAMZO_VERSION "\n");
      continue;
    }
    EXPECT_EQ(out.rfind("Usage: tamzo ", 0), 0u) << out;
    for (const char* named : {"/SEC:", "/SORTCMD:", "/INSTALL", "HELP", "KORVATH_DRIVES",
                              "KORVATH ", "KORVATH_CWD", "KORVATH_THREADS", "man tamzo"}) {
      EXPECT_NE(out.find(named), std::string::npos) << named;
    }
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
  }
}

// Any other command line starts up as usual; without a drive map the first line of the
// screen and of standard error says how to mend that.
TEST(TamzoProcess, WithoutADriveMapTheFirstLineNamesKorvathDrives) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"--help", "/SEC:20"}}) {
    ScratchDir dir;
    TamzoProcess tamzo({}, dir.Path(), dir.At("out.txt"), dir.At("err.txt"), args);
    EXPECT_EQ(tamzo.Wait(20), 68);
    const std::string line = "no DOS drive is mapped: set KORVATH_DRIVES, see man tamzo";
    EXPECT_EQ(dir.Read("out.txt"), line + "\n");
    EXPECT_EQ(dir.Read("err.txt"), "tamzo: " + line + "; exit status 68\n");
  }
}

TEST(TamzoProcess, AWarningAlsoGoesToStandardErrorWhereNoTerminalShowsTheScreen) {
  boardgen::Board board = testing::BoardWithNetworks({"0-9:Local"});
  board.AddConference(0, "Main Board").Messages(0);
  testing::BoardUnderTest written(board);
  ScratchDir dir;
  TamzoProcess tamzo(written.Environment(), written.Host("C:\\PCB").string(), dir.At("out.txt"),
                     dir.At("err.txt"), {"/SEC20"});
  EXPECT_EQ(tamzo.Wait(20), 0);
  const std::string warning = "/SEC20: no level is given (/SEC:level); the generic menu is written";
  EXPECT_EQ(dir.Read("err.txt"), "tamzo: warning: " + warning + "\n");
  EXPECT_NE(dir.Read("out.txt").find("│ " + warning), std::string::npos) << dir.Read("out.txt");
}

std::string AccountName(uid_t uid) {
  const passwd* entry = getpwuid(uid);
  return entry ? entry->pw_name : "uid " + std::to_string(uid);
}

// A directory of the board that the run's user may not write, or a file it may not
// read, is named with its host path, the user and the owner, never by a temporary
// file's name, and a file that is there is not said to be missing. Run as root, the
// test runs tamzo as nobody over a tree that nobody owns but for that directory or
// file; run as another user, it takes the permissions away from its own.
TEST(TamzoProcess, APlaceTheUserMayNotUseIsNamedWithItsOwner) {
  const bool root = geteuid() == 0;
  const uid_t nobody = 65534;
  const struct {
    const char* refused;
    bool directory;
    const char* what;
    const char* chmodMode;
  } cases[] = {
      {"C:\\KORVATH", true, "writable", "w"},
      {"C:\\PCB\\GEN", true, "writable", "w"},
      {"C:\\KORVATH\\Tamzo.cfg", false, "readable or writable", "rw"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused);
    boardgen::Board board = testing::BoardWithNetworks({"0-9:Local"});
    board.AddConference(0, "Main Board").Messages(0);
    testing::BoardUnderTest written(board);
    const std::filesystem::path place = written.Host(c.refused);
    ScratchDir out;
    if (root) {
      ASSERT_EQ(lchown(written.Root().c_str(), nobody, nobody), 0);
      for (const auto& entry : std::filesystem::recursive_directory_iterator(written.Root())) {
        ASSERT_EQ(lchown(entry.path().c_str(), nobody, nobody), 0);
      }
      ASSERT_EQ(chown(place.c_str(), 0, 0), 0);
      if (!c.directory) {
        ASSERT_EQ(chmod(place.c_str(), 0600), 0);
      }
      // The scratch directory that holds the board is made for its owner alone.
      ASSERT_EQ(chmod(written.Root().parent_path().c_str(), 0755), 0);
    } else {
      ASSERT_EQ(chmod(place.c_str(), c.directory ? 0555 : 0), 0);
    }
    TamzoProcess tamzo(written.Environment(), written.Host("C:\\PCB").string(), out.At("out.txt"),
                       out.At("err.txt"), {}, root ? nobody : 0);
    const int status = tamzo.Wait(20);
    chmod(place.c_str(), c.directory ? 0755 : 0644);
    if (status == 126 || status == 127) GTEST_SKIP() << "tamzo cannot be run as uid " << nobody;
    if (status == 0) GTEST_SKIP() << "this user may use any file";
    EXPECT_EQ(status, 75);
    const std::string user = AccountName(root ? nobody : geteuid());
    const std::string owner = AccountName(root ? 0 : geteuid());
    const std::string named = "Permission denied: " + std::string(c.refused) + " (host " +
                              place.string() + ") is not " + c.what + " by user " + user;
    const std::string cause =
        root ? named + "; it belongs to " + owner + ": run tamzo as " + owner
             : named + ", its owner: chmod u+" + c.chmodMode + " " + place.string();
    const std::string err = out.Read("err.txt");
    EXPECT_NE(err.find(" " + cause + "; exit status 75\n"), std::string::npos) << err;
    EXPECT_EQ(err.find(".tamzo-"), std::string::npos) << err;
    EXPECT_NE(testing::ErrorBoxText(out.Read("out.txt")).find(cause), std::string::npos)
        << out.Read("out.txt");
  }
}

TEST(TamzoProcess, WaitsForALockOfAnotherProcessAndGoesOnOnceItIsReleased) {
  ScratchDir dir;
  std::string options(285, '\0');
  options.replace(0, 5, "v1.0 ");
  dir.Write("KORVATH/Korvath.opt", options);

  testing::LockHolder node(dir.At("KORVATH/Korvath.opt"), F_WRLCK);
  ASSERT_TRUE(node.Held());
  {
    // Stopped while it waits to retry, the final screen shows why it waits.
    TamzoProcess tamzo(Environment(dir), dir.Path(), dir.At("stopped.txt"));
    ASSERT_TRUE(AwaitContent(dir, "TAMZO.ERR", 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(tamzo.Running());
    tamzo.Signal(SIGTERM);
    EXPECT_EQ(tamzo.Wait(10), 143);
    std::string shown = dir.Read("stopped.txt");
    EXPECT_NE(shown.find("  Permission denied opening file :"), std::string::npos) << shown;
    EXPECT_NE(shown.find("  C:\\KORVATH\\Korvath.opt"), std::string::npos) << shown;
    EXPECT_NE(shown.find("  ReTry #1 in 5 Seconds"), std::string::npos) << shown;
  }
  std::remove(dir.At("TAMZO.ERR").c_str());

  TamzoProcess tamzo(Environment(dir), dir.Path(), dir.At("out.txt"), dir.At("err.txt"));
  ASSERT_TRUE(AwaitContent(dir, "TAMZO.ERR", 10));
  node.Release();
  EXPECT_EQ(tamzo.Wait(20), 5);
  // The retry came after the five-second wait and found the file free.
  EXPECT_GT(tamzo.Elapsed(), 4.5);
  EXPECT_EQ(dir.Read("out.txt"), kTextFileNotFound);
  std::string log = dir.Read("TAMZO.ERR");
  EXPECT_EQ(log.rfind(" 0 \r\n", 0), 0u) << log;
  EXPECT_NE(log.find(" Korvath v1.0\r\n"), std::string::npos) << log;
  // One failure only: the permission lines are logged from the second on.
  EXPECT_EQ(log.find("Permission denied"), std::string::npos) << log;
}

}  // namespace
}  // namespace tamzo
