// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace tamzo::testing {

/// A file of the source tree, by its path there ("data/Korvath.dat", "sample/board.txt").
inline std::string DataFile(const std::string& relative) {
  return std::string(TAMZO_SOURCE_DIR) + "/" + relative;
}

/// A program of the build ("tamzo", "pcbview").
inline std::string BuiltProgram(const std::string& name) {
  return std::string(TAMZO_BINARY_DIR) + "/" + name;
}

}  // namespace tamzo::testing
