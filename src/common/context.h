#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/text_windows.h"

namespace tamzo {

/// Which error handler failures go to.
enum class HandlerKind { kStartUp = 0, kCollection = 1 };

/// Length of the package options file and of one package configuration record.
inline constexpr size_t kOptionsRecordSize = 285;
inline constexpr size_t kConfigRecordSize = 87;

/// The state of one run: the services it works through and the program-wide
/// settings. Passed to every operation that needs it, so a whole run can execute
/// inside a test, many times.
struct Context {
  Context(FileSystem& fileSystem, Console& theConsole, Clock& theClock,
          std::vector<std::string> env, std::vector<std::string> args)
      : fs(fileSystem),
        console(theConsole),
        clock(theClock),
        windows(theConsole),
        environment(std::move(env)),
        arguments(std::move(args)) {}

  FileSystem& fs;
  Console& console;
  Clock& clock;
  TextWindows windows;
  std::vector<std::string> environment;  ///< "NAME=value" entries, in order
  std::vector<std::string> arguments;    ///< the command-line arguments

  std::string programDir;     ///< package directory, upper case, ending in "\", or empty
  bool soundEnabled = false;  ///< the attention beep sounds
  std::string optionsRecord;  ///< Korvath.opt as last read, zero-filled to its size
  std::string configRecord = std::string(kConfigRecordSize, ' ');  ///< Korvath.cfg record 1
  std::string currentFileName;  ///< the file about to be opened, for the error handler
  int16_t errorLocation = 0;    ///< code of the start-up routine that ran last
  HandlerKind handler = HandlerKind::kStartUp;
  int16_t retryCount[2] = {0, 0};  ///< permission-denied retries per handler, never reset
  bool shareInstalled = true;      ///< files can always be shared on this system; tests turn it off
  bool utilityHandlerArmed = false;
  bool inHandler = false;
  FileId textFile = 0;        ///< the open package text file, 0 when closed
  std::string failureReport;  ///< what ended a failed run, for its line on standard error

  /// The PCBoard directory of the package configuration record, as stored.
  std::string PcbDir() const { return configRecord.substr(4, 50); }
  /// The beep frequency of the package options.
  int16_t BeepFrequency() const;
};

}  // namespace tamzo
