// SPDX-License-Identifier: MIT
#pragma once

#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "source_tree.h"

namespace tamzo::testing {

/// Starts the built tamzo in cwd with these environment entries added and these
/// arguments, standard streams on /dev/null (so the plain backend is used);
/// inChild runs in the child just before the program (to set a limit).
inline pid_t StartTamzo(const std::string& cwd, const std::vector<std::string>& env,
                        const std::vector<std::string>& args,
                        const std::function<void()>& inChild = {}) {
  const std::string binary = BuiltProgram("tamzo");
  pid_t child = fork();
  if (child != 0) return child;
  if (chdir(cwd.c_str()) != 0) _exit(99);
  for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
  if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "r", stdin) ||
      !freopen("/dev/null", "w", stderr)) {
    _exit(97);
  }
  if (inChild) inChild();
  std::vector<char*> argv{const_cast<char*>(binary.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(binary.c_str(), argv.data());
  _exit(98);
}

/// What AwaitExit gives for a process still running at the deadline (it is killed).
inline constexpr int kStillRunning = -1000;

/// The exit status of a started process, 128 + the signal when a signal killed it, or
/// kStillRunning when it had not ended by the deadline: a check for a hang, not a timing.
inline int AwaitExit(pid_t child, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int raw = 0;
  while (waitpid(child, &raw, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &raw, 0);
      return kStillRunning;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

}  // namespace tamzo::testing
