// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace tamzo {

/// The ANSI select-graphic-rendition sequence that shows a PC text attribute (blink bit,
/// background 0-7, foreground 0-15) on a terminal.
std::string AnsiColour(std::uint8_t attribute);

}  // namespace tamzo
