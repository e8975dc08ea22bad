// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tamzo::pcbview {

/// A file that could not be read or written; the message names it and the reason.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// All bytes of a file, or of standard input for "-"; throws FileError.
std::string ReadWholeFile(const std::string& path);

/// All bytes of a regular file of at most `most` bytes that a board keeps, opened without
/// waiting, so that a FIFO, a device or a huge file is refused at once; throws FileError
/// naming what the file should be.
std::string ReadBoardFile(const std::string& path, std::size_t most, std::string_view what);

/// The host path of a file that a display file names (a DOS path such as
/// C:\PCB\GEN\BLT1), found as written or by its name, in any case, beside the display
/// file in dir; nothing when it is not there.
std::optional<std::string> FindIncludedFile(std::string_view name, const std::string& dir);

/// Replaces a file with the bytes; throws FileError.
void WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace tamzo::pcbview
