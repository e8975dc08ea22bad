// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tamzo {

/// What tamzo prints for a command line of "--help", "-h" or "--version" alone: the
/// usage or the version line, to be shown without reading anything (it works before
/// any set-up). Nothing for every other command line, which runs as usual.
std::optional<std::string> OptionOnlyOutput(const std::vector<std::string>& arguments);

}  // namespace tamzo
