// SPDX-License-Identifier: MIT
// Entry of tamzo: builds the real file system, console and clock from the process's
// environment and runs the program.
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <thread>

#include "common/context.h"
#include "platform/clock.h"
#include "platform/gathering_file_system.h"
#include "platform/plain_console.h"
#include "platform/program_end.h"
#include "platform/real_file_system.h"
#include "platform/terminal_console.h"
#include "run/run_tamzo.h"
#include "startup/usage.h"

extern char** environ;

namespace {

void OnSignal(int signal) {
  tamzo::NoteInterrupt(signal == SIGINT   ? tamzo::kStatusSigint
                       : signal == SIGHUP ? tamzo::kStatusSighup
                                          : tamzo::kStatusSigterm);
}

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  // The console looks at the window's size again at its next drawing or wait.
  struct sigaction resize {};
  resize.sa_handler = [](int) { tamzo::NoteWindowResized(); };
  resize.sa_flags = SA_RESTART;
  sigemptyset(&resize.sa_mask);
  sigaction(SIGWINCH, &resize, nullptr);
  // A write past a file-size limit then fails with EFBIG, which is reported as a full
  // disk naming the file, instead of killing the run without a word.
  signal(SIGXFSZ, SIG_IGN);
}

std::string WorkingDirectory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) ? buffer : ".";
}

int Run(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // Before anything is set up or read, so that it works on a machine without a board.
  if (std::optional<std::string> text = tamzo::OptionOnlyOutput(arguments)) {
    std::fwrite(text->data(), 1, text->size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  InstallSignalHandlers();
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
  const char* drives = std::getenv("KORVATH_DRIVES");
  tamzo::RealFileSystem real(tamzo::DriveMap::Parse(drives ? drives : ""), WorkingDirectory());
  tamzo::GatheringFileSystem fs(real);
  std::unique_ptr<tamzo::Console> console;
  if (isatty(STDOUT_FILENO)) {
    console = std::make_unique<tamzo::TerminalConsole>(STDIN_FILENO, STDOUT_FILENO);
  } else {
    console = std::make_unique<tamzo::PlainConsole>(stdout, stderr);
  }
  tamzo::RealClock clock;
  tamzo::Context ctx(fs, *console, clock, std::move(environment), std::move(arguments));
  ctx.gathering = &fs;
  ctx.threadsSetting = tamzo::GatherThreadsSetting(std::getenv("KORVATH_THREADS"));
  ctx.hardwareThreads = std::thread::hardware_concurrency();
  try {
    return tamzo::RunTamzo(ctx);
  } catch (...) {
    // An unexpected exception still ends as a crash, but with the terminal given back.
    console.reset();
    throw;
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    // Too little memory to set the run up, or to report its end (a run's own shortage
    // is reported by the run): the status still says so.
    std::fputs("tamzo: Out of memory; exit status 7\n", stderr);
    return tamzo::kOutOfMemory;
  }
}
