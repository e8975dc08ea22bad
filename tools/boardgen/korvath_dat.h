// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace tamzo::boardgen {

/// The bytes of the package text file Korvath.dat shipped with the repository.
std::string_view PackageTextFile();

}  // namespace tamzo::boardgen
