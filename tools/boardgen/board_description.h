// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string_view>

#include "boardgen/board.h"

namespace tamzo::boardgen {

/// Parses a board description (format in tools/boardgen/README.md); a bad line throws
/// BoardError "<source>:<line>: <reason>".
Board ParseBoardDescription(std::string_view text, std::string_view source = "description");

/// Reads and parses a board description file.
Board ReadBoardDescription(const std::filesystem::path& file);

}  // namespace tamzo::boardgen
