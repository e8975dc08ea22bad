// SPDX-License-Identifier: MIT
#include "platform/env_file.h"

namespace tamzo {
namespace {

// Whether text is well-formed UTF-8: systemd refuses an environment file that is not.
bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80           ? 1
                    : (lead >> 5) == 0x6  ? 2
                    : (lead >> 4) == 0xE  ? 3
                    : (lead >> 3) == 0x1E ? 4
                                          : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// A value as both a shell and systemd take it: single-quoted verbatim, or a bare word
// that neither reads apart.
std::optional<std::string> EnvValueOf(std::string_view text) {
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
    text = text.substr(1, text.size() - 2);
    if (text.find('\'') != std::string_view::npos) return std::nullopt;
    return std::string(text);
  }
  if (text.find_first_of(" \t\"'\\$`;&|<>()*?[]#~") != std::string_view::npos) return std::nullopt;
  return std::string(text);
}

bool IsEnvName(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name) {
    const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!word && c != '_') return false;
  }
  return true;
}

}  // namespace

std::string EnvValueFault(std::string_view value) {
  if (value.find('\'') != std::string_view::npos) return "holds a single quote";
  if (value.find_first_of("\r\n") != std::string_view::npos) return "holds a line end";
  if (value.find('\0') != std::string_view::npos) return "holds a NUL byte";
  if (!IsUtf8(value)) return "is not UTF-8 text";
  return "";
}

std::string EnvFileText(const std::vector<EnvSetting>& settings) {
  std::string text =
      "# tamzo's environment. Shell and cron: set -a; . THIS-FILE; set +a\n"
      "# systemd: EnvironmentFile=THIS-FILE\n";
  for (const EnvSetting& setting : settings) {
    text += setting.name + "='" + setting.value + "'\n";
  }
  return text;
}

std::optional<std::vector<EnvSetting>> ReadEnvFileText(std::string_view text, std::string* fault) {
  std::vector<EnvSetting> settings;
  size_t number = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const size_t equals = line.find('=');
    std::optional<std::string> value;
    if (equals != std::string_view::npos && IsEnvName(line.substr(0, equals))) {
      value = EnvValueOf(line.substr(equals + 1));
    }
    if (!value) {
      *fault = "line " + std::to_string(number) + " is no NAME='value' line";
      return std::nullopt;
    }
    settings.push_back({std::string(line.substr(0, equals)), std::move(*value)});
  }
  return settings;
}

}  // namespace tamzo
