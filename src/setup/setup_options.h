// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tamzo::setup {

/// What korvath-setup was asked to do.
enum class SetupMode { kWrite, kCheck, kHelp, kVersion };

/// The command line of korvath-setup.
struct SetupOptions {
  SetupMode mode = SetupMode::kWrite;
  std::string drives;      ///< the drive map, as KORVATH_DRIVES takes it
  std::string package;     ///< the package directory, DOS or host form
  std::string pcb;         ///< the PCBoard directory, DOS or host form
  std::string node;        ///< --node: the directory the board runs in, DOS or host form
  std::string cwdSetting;  ///< KORVATH_CWD of the environment (what --check reads without --node)
  std::string threads;     ///< KORVATH_THREADS of the environment, for --check's run
  bool korvathVariables = false;  ///< KORVATH, KORVATH_DRIVES or KORVATH_CWD is set
  bool install = false;           ///< --check: also the command lists of an /INSTALL run
  std::string network = "Local";
  std::string datFile;  ///< host path of the package texts to copy; empty: the shipped copy
  bool force = false;   ///< replace files that exist
  bool sound = false;
  int beepHz = 800;
};

/// Parses the arguments; on a usage error gives nothing and sets *error. Drives and
/// package default to KORVATH_DRIVES and KORVATH from the environment; KORVATH_CWD is
/// kept for --check.
std::optional<SetupOptions> ParseSetupOptions(const std::vector<std::string>& args,
                                              const std::vector<std::string>& environment,
                                              std::string* error);

/// The help text.
std::string SetupHelp();

}  // namespace tamzo::setup
