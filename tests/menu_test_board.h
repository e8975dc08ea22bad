// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "board_under_test.h"
#include "boardgen/board.h"
#include "boardgen/board_writer.h"
#include "scratch_dir.h"

namespace tamzo::testing {

/// Colour lines that set all twelve colours (the golden files' usual colours).
extern const std::vector<std::string> kUsualColourLines;

/// A board whose Tamzo.cfg holds these network lines, then the usual colour lines.
boardgen::Board BoardWithNetworks(std::vector<std::string> networkLines);

/// The golden file tests/golden/NAME, byte for byte.
std::string Golden(const std::string& name);

/// The display file split into pages (each from its "@X0F@CLS@@POFF@" line), lines
/// without their CR LF.
std::vector<std::vector<std::string>> Pages(const std::string& display);

/// Lines of a CR LF text without their line ends.
std::vector<std::string> Lines(const std::string& text);

}  // namespace tamzo::testing
