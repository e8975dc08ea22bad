// SPDX-License-Identifier: MIT
#include "common/context.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gathering_file_system.h"

namespace tamzo {
namespace {

// More than any board could use; a setting above it is taken as this.
constexpr long kThreadLimit = 256;

}  // namespace

Gathering Context::ScanGathering() const {
  if (!gathering) return Gathering::kNone;
  return gathering == &fs ? Gathering::kFinished : Gathering::kOffered;
}

int16_t PackageSettings::BeepFrequency() const {
  if (optionsRecord.size() < 27) return 0;
  auto low = static_cast<uint8_t>(optionsRecord[25]);
  auto high = static_cast<uint8_t>(optionsRecord[26]);
  return static_cast<int16_t>(low | (high << 8));
}

int GatherThreadsSetting(const char* setting) {
  if (!setting || !*setting) return 0;
  char* end = nullptr;
  long value = std::strtol(setting, &end, 10);
  if (*end != '\0' || value < 1) return 0;
  return static_cast<int>(std::min(value, kThreadLimit));
}

}  // namespace tamzo
