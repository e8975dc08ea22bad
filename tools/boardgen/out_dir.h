// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string_view>

namespace tamzo::boardgen {

/// Name of the environment file in the output directory.
inline constexpr std::string_view kEnvFileName = "korvath.env";

/// Makes out an empty place for a board: creates it, or empties a directory that boardgen
/// wrote before (korvath.env and drive directories only); throws BoardError otherwise.
void PrepareOutDir(const std::filesystem::path& out);

}  // namespace tamzo::boardgen
