// SPDX-License-Identifier: MIT
#include "pcbview/board_reader.h"

#include <array>

namespace tamzo::pcbview {
namespace {

constexpr char kEndOfFile = '\x1A';  // DOS editors end text files with Ctrl-Z
// The board reads a line in pieces of at most this many bytes.
constexpr std::size_t kReadSize = 2047;
// What the host is asked for at a time.
constexpr std::size_t kChunk = 16 * 1024;

}  // namespace

BoardReader::BoardReader(const ByteSource& source, bool lfAsNewline)
    : source_(source), lfAsNewline_(lfAsNewline) {}

// The board reads up to a CR and drops an LF right after it, and one LF at the start of
// each read, so CR LF LF ends one line. Any other LF goes to the caller as it is. A read
// stops after kReadSize bytes; when a CR comes right after them, the board takes the read
// for a whole line and the CR for an empty one. A NUL ends a read's text.
bool BoardReader::Next(BoardRead& read) {
  Fill(kReadSize + 2);
  if (Available() > 0 && buffer_[next_] == '\n') ++next_;
  if (Available() == 0) return false;
  const std::string_view rest = std::string_view(buffer_).substr(next_);
  const std::size_t cr = rest.substr(0, kReadSize).find('\r');
  read.ended = cr != std::string_view::npos;
  std::string_view text = rest.substr(0, read.ended ? cr : kReadSize);
  std::size_t used = read.ended ? cr + 1 : text.size();
  if (read.ended && used < rest.size() && rest[used] == '\n') ++used;
  if (!read.ended && text.size() == kReadSize && used < rest.size() && rest[used] == '\r') {
    read.ended = true;
  }
  read.text = text.substr(0, text.find('\0'));
  next_ += used;
  return true;
}

// The used bytes are dropped first, so the buffer stays a little over kReadSize + kChunk.
void BoardReader::Fill(std::size_t wanted) {
  if (Available() >= wanted || atEnd_) return;
  buffer_.erase(0, next_);
  next_ = 0;
  std::array<char, kChunk> chunk;
  while (Available() < wanted && !atEnd_) {
    const std::size_t got = source_(chunk);
    if (got == 0) atEnd_ = true;
    Append(std::string_view(chunk.data(), got));
  }
}

// Nothing after the first Ctrl-Z is the file's (e.g. SAUCE).
void BoardReader::Append(std::string_view raw) {
  if (const std::size_t end = raw.find(kEndOfFile); end != std::string_view::npos) {
    raw = raw.substr(0, end);
    atEnd_ = true;
  }
  sawCr_ = sawCr_ || raw.find('\r') != std::string_view::npos;
  sawLf_ = sawLf_ || raw.find('\n') != std::string_view::npos;
  if (!lfAsNewline_) {
    buffer_ += raw;
  } else {
    for (const char c : raw) {
      if (c == '\n' && last_ != '\r') buffer_ += '\r';
      buffer_ += c;
      last_ = c;
    }
  }
  if (!raw.empty()) last_ = raw.back();
}

}  // namespace tamzo::pcbview
