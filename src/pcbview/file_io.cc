// SPDX-License-Identifier: MIT
#include "pcbview/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace tamzo::pcbview {
namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void Fail(std::string_view what, const std::string& path) {
  throw FileError(std::string(what) + " " + path + ": " + std::strerror(errno));
}

std::string ReadAll(std::FILE* file, const std::string& path) {
  std::string bytes;
  char buffer[8192];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  if (std::ferror(file)) Fail("cannot read", path);
  return bytes;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  if (path == "-") return ReadAll(stdin, "standard input");
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) Fail("cannot read", path);
  return ReadAll(file.get(), path);
}

std::string ReadBoardFile(const std::string& path, std::size_t most, std::string_view what) {
  const Descriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) Fail("cannot read", path);
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) Fail("cannot read", path);
  const std::string should = "; " + std::string(what) + " is a regular file of at most " +
                             std::to_string(most / 1024) + " KiB";
  if (!S_ISREG(info.st_mode)) throw FileError(path + " is not a regular file" + should);
  // Read one byte more than allowed: a file that grows while it is read is refused too.
  std::string bytes(most + 1, '\0');
  std::size_t got = 0;
  while (static_cast<std::size_t>(info.st_size) <= most && got < bytes.size()) {
    const ssize_t n = read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("cannot read", path);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (static_cast<std::size_t>(info.st_size) > most || got > most) {
    throw FileError(path + " is too large" + should);
  }
  bytes.resize(got);
  return bytes;
}

std::optional<std::string> FindIncludedFile(std::string_view name, const std::string& dir) {
  std::string path(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  std::error_code error;
  if (!path.empty() && std::filesystem::is_regular_file(path, error)) return path;
  const std::string base = std::filesystem::path(path).filename().string();
  if (base.empty()) return std::nullopt;
  const std::filesystem::path where = dir.empty() ? "." : dir;
  for (const auto& entry : std::filesystem::directory_iterator(where, error)) {
    if (entry.is_regular_file(error) && SameIgnoringCase(entry.path().filename().string(), base)) {
      return entry.path().string();
    }
  }
  return std::nullopt;
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  FilePtr file(std::fopen(path.c_str(), "wb"));
  if (!file) Fail("cannot write", path);
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    Fail("cannot write", path);
  }
  if (std::fclose(file.release()) != 0) Fail("cannot write", path);
}

}  // namespace tamzo::pcbview
