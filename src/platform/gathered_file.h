// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace tamzo {

/// What was found of a file ahead of the operation that needs it (FileSystem::Gather).
struct GatheredFile {
  std::string dosPath;    ///< the name the operation will use
  bool sizeOnly = false;  ///< only the size was taken (Size), else the first bytes (Open)
  uint64_t size = 0;      ///< the file's length
  std::string bytes;      ///< its first bytes; all of them when complete
  bool complete = false;  ///< bytes holds the whole file
  bool sizeKnown = true;  ///< size was taken (a read that filled maxBytes does not take it)
  std::string hostPath;   ///< where it was found
  /// How long the host's calls took (names tried included), the close apart, and how
  /// many there were for the name found; the close of a file only read asks a server
  /// nothing, so what the others take beyond it is their round trips.
  uint64_t callsNs = 0;
  int calls = 0;
  uint64_t closeNs = 0;  ///< 0: nothing was opened
};

}  // namespace tamzo
