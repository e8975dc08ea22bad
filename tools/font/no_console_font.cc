// SPDX-License-Identifier: MIT
// Built when GNU Unifont or zlib was missing: pages fall back to the browser's font.
#include "pcbview/console_font.h"

namespace tamzo::pcbview {

std::string_view ConsoleFontWoffBase64() {
  return {};
}

}  // namespace tamzo::pcbview
