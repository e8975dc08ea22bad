// SPDX-License-Identifier: MIT
#include "common/context.h"

namespace tamzo {

int16_t PackageSettings::BeepFrequency() const {
  if (optionsRecord.size() < 27) return 0;
  auto low = static_cast<uint8_t>(optionsRecord[25]);
  auto high = static_cast<uint8_t>(optionsRecord[26]);
  return static_cast<int16_t>(low | (high << 8));
}

}  // namespace tamzo
