// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamzo {

/// One setting of an environment file.
struct EnvSetting {
  std::string name;
  std::string value;
};

/// Why a value cannot be written into an environment file, or empty when it can: it
/// holds a single quote, a line end or a NUL, or is not UTF-8.
std::string EnvValueFault(std::string_view value);

/// korvath.env: a comment, then one NAME='value' line per setting. The same text is
/// read alike by a POSIX shell (`set -a; . FILE; set +a`, also from a crontab line) and
/// by a systemd EnvironmentFile=: both take a single-quoted value verbatim, backslashes
/// included. Every value must pass EnvValueFault.
std::string EnvFileText(const std::vector<EnvSetting>& settings);

/// The settings of such a file: NAME='value' lines (a value without blanks or the
/// characters a shell treats apart may stand unquoted), blank lines and # comments
/// skipped. On any other line, nothing, and *fault names the line.
std::optional<std::vector<EnvSetting>> ReadEnvFileText(std::string_view text, std::string* fault);

}  // namespace tamzo
