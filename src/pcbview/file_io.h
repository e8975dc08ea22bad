#pragma once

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

/// Replaces a file with the bytes; throws FileError.
void WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace tamzo::pcbview
