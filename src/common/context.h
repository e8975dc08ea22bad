// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_commit.h"
#include "platform/file_system.h"
#include "platform/text_windows.h"

namespace tamzo {

class GatheringFileSystem;
struct RunCheck;

/// Which error handler failures go to.
enum class HandlerKind { kStartUp = 0, kCollection = 1 };

/// Length of the package options file and of one package configuration record.
inline constexpr size_t kOptionsRecordSize = 285;
inline constexpr size_t kConfigRecordSize = 87;

/// The package directory and its settings: found and read at start-up, read again by
/// the collection.
struct PackageSettings {
  std::string programDir;     ///< package directory, upper case, ending in "\", or empty
  bool soundEnabled = false;  ///< the attention beep sounds
  std::string optionsRecord;  ///< Korvath.opt as last read, zero-filled to its size
  std::string configRecord = std::string(kConfigRecordSize, ' ');  ///< Korvath.cfg record 1
  FileId textFile = 0;  ///< the open package text file, 0 when closed

  /// The PCBoard directory of the package configuration record, as stored.
  std::string PcbDir() const { return configRecord.substr(4, 50); }
  /// The beep frequency of the package options.
  int16_t BeepFrequency() const;
};

/// Location codes of the start-up routines, which the error handler reports as
/// "Error Code 0:n": the one that ran last. Collection and output set none of their own.
inline constexpr int16_t kLocationStartUp = 66;
inline constexpr int16_t kLocationPackageCheck = 1;
inline constexpr int16_t kLocationPackageMismatch = 2;
inline constexpr int16_t kLocationAttentionBeep = 5;
inline constexpr int16_t kLocationHelpScreen = 8;

/// What the error handlers keep for the whole run.
struct ErrorState {
  std::string currentFileName;  ///< the file about to be opened, for the error handler
  int16_t errorLocation = 0;    ///< kLocation... of the start-up routine that ran last
  HandlerKind handler = HandlerKind::kStartUp;
  int16_t retryCount[2] = {0, 0};    ///< permission-denied retries per handler, never reset
  bool utilityHandlerArmed = false;  ///< the text utilities' own handler is in force
  bool inHandler = false;            ///< a handler is at work; a failure now is not handled
  std::string failureReport;         ///< what ended a failed run, for its line on standard error
};

/// What the status panel was handed while the console would not show a drawing at once,
/// kept until anything else draws or shows the screen (common/screens).
struct PanelPutOff {
  bool fields = false;    ///< a conference's fields wait
  std::string field[5];   ///< number, name, network, security, private
  bool progress = false;  ///< a list's progress line waits
  std::string label, list;
};

/// How much a warning matters: those that change what callers see (a file that hides
/// the menu, conferences left out, a menu not written as asked) come before typos in
/// switches that change nothing, where not all can be shown.
enum class WarningWeight { kCallersSee = 0, kSwitchTypo = 1 };

/// Something a run went past that the sysop should know; reported at its end.
struct Warning {
  std::string subject;  ///< what it concerns: a switch, a file and its line, a conference
  std::string text;     ///< what is doubtful and what the run did about it
  WarningWeight weight = WarningWeight::kCallersSee;
  bool operator==(const Warning&) const = default;
};

/// How the scan gathers the conferences' lists ahead (Context::ScanGathering).
enum class Gathering {
  kNone,      ///< not at all: the scan reads them itself
  kOffered,   ///< what was gathered is offered to the scan's own operations
  kFinished,  ///< the workers' counts stand for the scan's own operations
};

/// The state of one run, grouped by lifetime: the services it works through (given by
/// main or a test), the package settings and the error handlers' state (filled as the
/// run goes). Passed to every operation that needs it, so a whole run can execute
/// inside a test, many times.
struct Context {
  Context(FileSystem& fileSystem, Console& theConsole, Clock& theClock,
          std::vector<std::string> env, std::vector<std::string> args)
      : fs(fileSystem),
        commit(fileSystem),
        console(theConsole),
        clock(theClock),
        windows(theConsole),
        environment(std::move(env)),
        arguments(std::move(args)) {}

  FileSystem& fs;
  FileCommit commit;  ///< puts the run's files in place, over fs
  Console& console;
  Clock& clock;
  TextWindows windows;
  std::vector<std::string> environment;  ///< "NAME=value" entries, in order
  std::vector<std::string> arguments;    ///< the command-line arguments
  /// The thread setting (KORVATH_THREADS, GatherThreadsSetting): how many threads
  /// gather the scan's list files ahead; 0: not set, the pool's own choice.
  int threadsSetting = 0;
  /// The machine's processors, which the pool's choice starts from; 0: not known, and
  /// then without a setting nothing is gathered ahead.
  unsigned hardwareThreads = 0;
  /// Where the threads gather: the wrapper under fs that serves what they took; none: the
  /// scan reads without gathering.
  GatheringFileSystem* gathering = nullptr;
  /// How the scan gathers: finished counts only where the gathering wrapper is fs
  /// itself, since a wrapper above it (the fault seam) must see every operation.
  Gathering ScanGathering() const;

  /// Set for a check of the run (RunCheck): the run writes nothing, notes where it
  /// would stop and goes on where it can.
  RunCheck* check = nullptr;

  PackageSettings package;
  ErrorState errors;
  PanelPutOff panelPutOff;
  std::vector<Warning> warnings;  ///< in the order given, each once
};

/// KORVATH_THREADS as Context::threadsSetting takes it: a number from 1, at most 256;
/// anything else (none, 0, not a number) is 0, not set.
int GatherThreadsSetting(const char* setting);

}  // namespace tamzo
