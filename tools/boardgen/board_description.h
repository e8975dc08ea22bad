#pragma once

#include <filesystem>
#include <string_view>

#include "boardgen/board_spec.h"

namespace tamzo::boardgen {

/// Parses a board description (format in tools/boardgen/README.md); a bad line throws
/// BoardError "<source>:<line>: <reason>".
BoardSpec ParseBoardDescription(std::string_view text, std::string_view source = "description");

/// Reads and parses a board description file.
BoardSpec ReadBoardDescription(const std::filesystem::path& file);

}  // namespace tamzo::boardgen
