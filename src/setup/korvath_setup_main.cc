// SPDX-License-Identifier: MIT
// Entry of korvath-setup: the process's arguments, environment and location.
#include <unistd.h>

#include <climits>
#include <iostream>
#include <string>
#include <vector>

#include "platform/dos_path.h"
#include "setup/setup_command.h"

extern char** environ;

namespace {

std::string ProgramDirectory(const char* argv0) {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return tamzo::SplitHostPath(n > 0 ? std::string(buffer, static_cast<size_t>(n)) : argv0).first;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  char cwd[PATH_MAX];
  const std::string workingDir = getcwd(cwd, sizeof cwd) ? cwd : "/";
  return tamzo::setup::RunKorvathSetup(arguments, environment, ProgramDirectory(argv[0]),
                                       workingDir, std::cout, std::cerr);
}
