// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "pcbview/file_io.h"

namespace tamzo::pcbview {

/// One read of the board's: a line's text, or a piece of a long line.
struct BoardRead {
  std::string_view text;  ///< Valid until the next read.
  bool ended = false;     ///< The read ended the line: the board sends a line end after it.
};

/// Reads a display file the way the board does, keeping only a few kilobytes of it.
class BoardReader {
 public:
  /// Reads from source; with lfAsNewline a lone LF ends a line as CR LF does.
  BoardReader(const ByteSource& source, bool lfAsNewline);

  /// The next read; false at the end of the file (its first Ctrl-Z).
  bool Next(BoardRead& read);
  /// Whether the file, as far as it was read, has LF line ends and no CR at all.
  bool BareLfLineEnds() const { return sawLf_ && !sawCr_; }

 private:
  std::size_t Available() const { return buffer_.size() - next_; }
  void Fill(std::size_t wanted);
  void Append(std::string_view raw);

  const ByteSource& source_;
  bool lfAsNewline_;
  std::string buffer_;  // what was read and not yet used, from next_ on
  std::size_t next_ = 0;
  bool atEnd_ = false;
  char last_ = '\0';  // the last byte of the file appended
  bool sawCr_ = false;
  bool sawLf_ = false;
};

}  // namespace tamzo::pcbview
