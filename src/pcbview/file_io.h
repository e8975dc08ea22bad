// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "pcbview/output.h"

namespace tamzo::pcbview {

/// A file that could not be read or written; the message names it and the reason.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The next bytes of a file, read into buffer: how many, 0 at its end; throws FileError.
using ByteSource = std::function<std::size_t(std::span<char> buffer)>;

/// Reads a file, or standard input for "-", piece by piece; throws FileError.
ByteSource OpenInput(const std::string& path);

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

/// Where a form is written: standard output for "-"; otherwise a temporary file beside
/// the named one that Commit puts in its place, so that a display that fails half-way
/// leaves the old file as it was (a device or a FIFO is written to directly). Throws
/// FileError.
class OutputFile : public Output {
 public:
  explicit OutputFile(const std::string& path);
  /// Removes the temporary file when it was not put in place.
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::string_view text) override;
  /// Writes out what is buffered and puts the file in place.
  void Commit();

 private:
  std::string path_;       // as messages name it
  std::string target_;     // the file that the temporary one replaces
  std::string temporary_;  // empty when writing to the file itself
  std::FILE* file_ = nullptr;
  bool own_ = false;  // file_ is ours to close
};

}  // namespace tamzo::pcbview
