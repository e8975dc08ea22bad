// SPDX-License-Identifier: MIT
// Runs the built tamzo, for what only a process shows: the plain backend's output, the
// exit status and a lock held by another process.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "lock_holder.h"
#include "run_harness.h"

namespace tamzo {
namespace {

using Seconds = std::chrono::duration<double>;
using testing::TempDir;

// tamzo started with its standard output in a file (so the plain backend is used) and
// its standard error in the same file or another.
class TamzoProcess {
 public:
  TamzoProcess(const std::vector<std::string>& env, const std::string& cwd,
               const std::string& outPath, const std::string& errPath = "",
               const std::vector<std::string>& args = {})
      : started_(std::chrono::steady_clock::now()) {
    std::string binary = std::string(TAMZO_BINARY_DIR) + "/tamzo";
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
      if (out < 0 || err < 0 || in < 0 || chdir(cwd.c_str()) != 0) _exit(126);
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
bool AwaitContent(const TempDir& dir, const std::string& relative, double timeout) {
  auto deadline = std::chrono::steady_clock::now() + Seconds(timeout);
  while (dir.Read(relative).empty()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::vector<std::string> Environment(const TempDir& dir) {
  return {"KORVATH=C:\\KORVATH", "KORVATH_DRIVES=C=" + dir.Path(), "PATH=/usr/bin:/bin"};
}

const char kTextFileNotFound[] =
    "Korvath Text File Not Found!\n"
    "File name : C:\\KORVATH\\Korvath.dat\n"
    "Exiting\n";

TEST(TamzoProcess, PrintsTheFinalScreenAsPlainTextAndTheFailureOnStandardError) {
  TempDir dir;
  dir.MakeDir("KORVATH");
  TamzoProcess tamzo(Environment(dir), dir.Path(), dir.At("out.txt"), dir.At("err.txt"));
  EXPECT_EQ(tamzo.Wait(20), 5);
  EXPECT_EQ(dir.Read("out.txt"), kTextFileNotFound);
  EXPECT_EQ(dir.Read("err.txt"), "tamzo: Required file not found: C:\\KORVATH\\Korvath.dat; host " +
                                     dir.At("KORVATH/Korvath.dat") +
                                     ": No such file or directory; exit status 5\n");
}

TEST(TamzoProcess, WithoutATerminalPrintsBothHelpPagesAtOnce) {
  TempDir dir;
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

TEST(TamzoProcess, WaitsForALockOfAnotherProcessAndGoesOnOnceItIsReleased) {
  TempDir dir;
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
