// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/faulty_file_system.h"
#include "platform/test_console.h"
#include "scratch_dir.h"

namespace tamzo::testing {

/// How an in-process run is set up.
struct RunSetup {
  std::string drives;             ///< KORVATH_DRIVES
  std::vector<std::string> env;   ///< further environment entries
  std::vector<std::string> args;  ///< command-line arguments
  std::string cwd = "/";          ///< working directory
  bool shareInstalled = true;
  std::function<void(TestConsole&)> script;       ///< keys and mouse
  std::function<void(FaultyFileSystem&)> faults;  ///< failures to inject
  DateTime now{1994, 12, 21, 10, 5};
  /// Also keep a snapshot at every refresh, for what the program shows only in passing.
  bool snapshotEveryRefresh = false;
  /// Threads that gather the scan's list files ahead (1: none, as KORVATH_THREADS=1).
  int gatherThreads = 3;
  /// Stops the run at this step of its commit as a killed run would (0: never).
  int abandonCommitAtStep = 0;
  /// Told every host path that the run's path resolver lists or hands out.
  std::function<void(const std::string&)> hostPaths;
  /// Runs as without a terminal: waits that only give time to read are skipped.
  bool interactive = true;
};

/// What an in-process run left.
struct RunResult {
  int status = -1;
  std::string screen;                  ///< the final screen as text
  std::vector<std::string> snapshots;  ///< screens shown before waits
  std::vector<ToneEvent> tones;
  double waited = 0;  ///< ticks waited
  bool faultFired = false;
  int faultCalls = 0;
  bool abandoned = false;             ///< stopped inside its commit (abandonCommitAtStep)
  int commitSteps = 0;                ///< steps its commit took
  std::vector<std::string> errors;    ///< the failure's line meant for standard error
  std::vector<std::string> warnings;  ///< the warnings' lines meant for standard error
  int shownForReading = 0;            ///< screens shown without a wait (not interactive)
  /// Whether some snapshot (or the final screen) contains the text.
  bool Showed(const std::string& text) const;
};

/// Runs the whole program in this process with the test console and clock.
RunResult RunInProcess(const RunSetup& setup);

/// A package directory that passes the start-up checks: Korvath.opt (sound off),
/// Korvath.cfg naming pcbDir, and the shipped Korvath.dat.
void WritePackage(const ScratchDir& dir, const std::string& relative, const std::string& pcbDir);

/// CP437 text with CR LF line ends from lines.
std::string DosLines(const std::vector<std::string>& lines);

}  // namespace tamzo::testing
