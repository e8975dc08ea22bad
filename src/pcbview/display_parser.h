// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pcbview/macro_values.h"
#include "pcbview/virtual_screen.h"

namespace tamzo::pcbview {

/// The contents of a file that a "%file" line names, or nothing when it is missing.
using IncludeReader = std::function<std::optional<std::string>(std::string_view name)>;

/// The default sample values on a board named "PCBoard" at 1 January 1993, 13:05.
const MacroValues& SampleValues();

/// Shows the CP437 bytes of a display file on the screen as the board does, filling the
/// value codes from values and reading "%file" lines through include (may be empty).
void ShowDisplayFile(std::string_view bytes, VirtualScreen& screen,
                     const MacroValues& values = SampleValues(), const IncludeReader& include = {});

/// The screen a caller sees for a whole display file, with SampleValues() and no files
/// to include.
VirtualScreen ParseDisplayFile(std::string_view bytes);

}  // namespace tamzo::pcbview
