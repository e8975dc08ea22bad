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

}  // namespace tamzo
