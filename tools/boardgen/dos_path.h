// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tamzo::boardgen {

/// An absolute DOS path taken apart: the drive letter (upper case) and its components.
struct DosPath {
  /// Drive letter, 'A' to 'Z'.
  char drive = 'C';
  /// Components below the root, as spelled; no ".", ".." or empty ones.
  std::vector<std::string> components;
};

/// Resolves a DOS path (absolute, rooted on the current drive, or relative) from a directory
/// that is itself absolute; throws BoardError on a malformed path.
DosPath ResolveDosPath(std::string_view path, std::string_view currentDir);

/// The key that identifies a path on DOS, where letter case does not matter.
std::string DosKey(char drive, const std::vector<std::string>& components, std::size_t count);

/// ASCII upper case, as DOS folds names.
std::string DosUpper(std::string_view text);

}  // namespace tamzo::boardgen
