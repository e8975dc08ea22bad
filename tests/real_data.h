// SPDX-License-Identifier: MIT
#pragma once

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "source_tree.h"

namespace tamzo::testing {

/// The real board files beside the project: third-party, so the project holds no copies.
inline const std::string kRealDataDir = DataFile("../shared/realdata/");

/// A real file's bytes, or nothing when it is absent.
inline std::optional<std::string> ReadRealFile(const std::string& relative) {
  std::ifstream in(kRealDataDir + relative, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

/// Why a test that needs a real file was skipped.
inline std::string RealFileAbsent(const std::string& relative) {
  return kRealDataDir + relative + " absent";
}

}  // namespace tamzo::testing
