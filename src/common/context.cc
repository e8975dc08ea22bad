// SPDX-License-Identifier: MIT
#include "common/context.h"

#include <algorithm>
#include <cstdlib>

namespace tamzo {
namespace {

constexpr int kThreadCap = 16;
constexpr long kThreadLimit = 256;

}  // namespace

int16_t PackageSettings::BeepFrequency() const {
  if (optionsRecord.size() < 27) return 0;
  auto low = static_cast<uint8_t>(optionsRecord[25]);
  auto high = static_cast<uint8_t>(optionsRecord[26]);
  return static_cast<int16_t>(low | (high << 8));
}

int GatherThreadsFor(const char* setting, unsigned hardware) {
  if (setting && *setting) {
    char* end = nullptr;
    long value = std::strtol(setting, &end, 10);
    if (*end == '\0' && value >= 1) return static_cast<int>(std::min(value, kThreadLimit));
  }
  return std::clamp(static_cast<int>(hardware), 1, kThreadCap);
}

}  // namespace tamzo
