// SPDX-License-Identifier: MIT
#include "board_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

namespace tamzo::bench {

namespace fs = std::filesystem;

// Appending to the string rather than joining with / puts the file beside the directory: /b/one
// gives /b/one.info. A trailing slash would give /b/one/.info instead.
fs::path InfoPath(const fs::path& boardDir) {
  return boardDir.string() + ".info";
}

fs::path RowsPath(const fs::path& boardDir) {
  return boardDir.string() + ".rows";
}

std::string Slurp(const fs::path& path) {
  std::string bytes;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  struct stat info {};
  if (fstat(fd, &info) == 0) bytes.resize(static_cast<size_t>(info.st_size));
  size_t have = 0;
  // A read may return fewer bytes than asked, so this continues until the buffer is full, the file
  // ends or a read fails.
  for (ssize_t got; have < bytes.size() &&
                    (got = read(fd, bytes.data() + have, bytes.size() - have)) > 0;) {
    have += static_cast<size_t>(got);
  }
  bytes.resize(have);
  close(fd);
  return bytes;
}

BoardInfo ReadBoardInfo(const fs::path& boardDir, bool withFiles) {
  const std::string bytes = Slurp(InfoPath(boardDir));
  std::string_view rest = bytes;
  // Cuts the next field off the front of rest: "a\nb" yields "a" and leaves "b". Without the
  // delimiter it takes everything left, and later calls yield empty strings.
  auto field = [&](char end) {
    size_t at = rest.find(end);
    std::string_view value = rest.substr(0, at);
    rest.remove_prefix(at == std::string_view::npos ? rest.size() : at + 1);
    return std::string(value);
  };
  BoardInfo board;
  board.korvath = field('\n');
  board.drives = field('\n');
  board.menu = field('\n');
  board.database = field('\n');
  board.root = field('\n');
  if (!withFiles) return board;
  // The count line sizes the list before it is filled; std::stoul throws if that line is empty or
  // not numeric.
  board.boardInputs.resize(std::stoul(field('\n')));
  for (std::string& input : board.boardInputs) input = field('\n');
  board.conferences.resize(std::stoul(field('\n')));
  for (ConferenceFiles& files : board.conferences) {
    files.messageBase = field('\t');
    files.bulletins = field('\t');
    files.doors = field('\t');
    files.directories = field('\n');
  }
  return board;
}

}  // namespace tamzo::bench
