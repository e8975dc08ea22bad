// SPDX-License-Identifier: MIT
#include "common/context.h"

#include "platform/gathering_file_system.h"

#include <optional>

#include <algorithm>
#include <cstdlib>

namespace tamzo {
namespace {

constexpr int kThreadCap = 16;
// Where the lists' operations are slow (a network share), each thread mostly waits for a
// round trip; this many keep a scan fed on a share with a round trip of half a
// millisecond or so.
constexpr int kSlowShareThreads = 64;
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

namespace {

// KORVATH_THREADS when it is a number from 1, at most kThreadLimit.
std::optional<int> ThreadsSetting(const char* setting) {
  if (!setting || !*setting) return std::nullopt;
  char* end = nullptr;
  long value = std::strtol(setting, &end, 10);
  if (*end != '\0' || value < 1) return std::nullopt;
  return static_cast<int>(std::min(value, kThreadLimit));
}

}  // namespace

int GatherThreadsFor(const char* setting, unsigned hardware) {
  return ThreadsSetting(setting).value_or(std::clamp(static_cast<int>(hardware), 1, kThreadCap));
}

int GatherThreadsMost(const char* setting, int threads) {
  return ThreadsSetting(setting) ? threads : std::max(threads, kSlowShareThreads);
}

}  // namespace tamzo
