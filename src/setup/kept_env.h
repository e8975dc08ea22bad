// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/env_file.h"

namespace tamzo::setup {

/// The korvath.env that a package directory holds, as tamzo's runs from cron and
/// systemd take it.
struct KeptEnvironment {
  std::string hostFile;  ///< where it was read
  std::vector<EnvSetting> settings;
  /// The value of a setting; nothing when the file does not set it.
  std::optional<std::string> Value(const std::string& name) const;
};

/// Reads korvath.env in a package directory given as a host directory; nothing when
/// there is none. A file that cannot be read, or is no such file, is bad input
/// (*fault says why, naming the file).
std::optional<KeptEnvironment> ReadKeptEnvironment(const std::string& hostDir, std::string* fault);

/// Where a kept korvath.env sets tamzo's settings otherwise than wanted (the drive
/// map's drives, the package directory, the board's directory): one text for each,
/// naming both values; DOS paths compared as DOS compares them, drives by their host
/// directories.
std::vector<std::string> EnvironmentDifferences(const KeptEnvironment& kept,
                                                const std::vector<EnvSetting>& wanted);

}  // namespace tamzo::setup
