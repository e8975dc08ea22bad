// SPDX-License-Identifier: MIT
#include "pcbview/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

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

// A deleter type rather than a function pointer, so FilePtr is no bigger than a plain pointer;
// unique_ptr never calls it on null.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Takes the reason from errno, so it has to be called before anything else can change that value.
[[noreturn]] void Fail(std::string_view what, const std::string& path) {
  throw FileError(std::string(what) + " " + path + ": " + std::strerror(errno));
}

std::string ReadAll(std::FILE* file, const std::string& path) {
  std::string bytes;
  char buffer[8192];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  // fread returns 0 both at the end and on an error; only ferror tells them apart.
  if (std::ferror(file)) Fail("cannot read", path);
  return bytes;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter: tolower is undefined for negative values, which bytes from 0x80 up become
    // where char is signed.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// An existing file keeps its mode; a new one gets what the umask leaves.
mode_t ModeFor(bool exists, const struct stat& info) {
  // Drops the file type bits and keeps the rest, so 0100644 gives 0644.
  if (exists) return info.st_mode & 07777;
  // umask can only be read by setting it, so it is put back at once. A mask of 022 gives 0666 &
  // ~022 = 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

ByteSource OpenInput(const std::string& path) {
  // Shared because std::function copies its callable: the file stays open until the last copy of
  // the source is gone.
  std::shared_ptr<std::FILE> file;
  if (path == "-") {
    // The empty deleter leaves stdin open when the source goes away.
    file.reset(stdin, [](std::FILE*) {});
  } else {
    std::FILE* opened = std::fopen(path.c_str(), "rb");
    if (!opened) Fail("cannot read", path);
    file.reset(opened, FileCloser());
  }
  const std::string name = path == "-" ? "standard input" : path;
  return [file, name](std::span<char> buffer) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
    // A read that fails after some bytes still hands those over; the exception comes with a call
    // that gets none.
    if (got == 0 && std::ferror(file.get())) Fail("cannot read", name);
    return got;
  };
}

std::string ReadWholeFile(const std::string& path) {
  if (path == "-") return ReadAll(stdin, "standard input");
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) Fail("cannot read", path);
  return ReadAll(file.get(), path);
}

std::string ReadBoardFile(const std::string& path, std::size_t most, std::string_view what) {
  // O_NOCTTY keeps a terminal named here from becoming the controlling one. The later checks use
  // this descriptor, not the path, so they describe the very file that is read.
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
  // A file already known to be too big skips the loop and is refused below. With most = 1024 the
  // buffer holds 1025 bytes, and filling it proves the file too long.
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
  // Cuts off the unused zero bytes, as the buffer started at its full size.
  bytes.resize(got);
  return bytes;
}

std::optional<std::string> FindIncludedFile(std::string_view name, const std::string& dir) {
  std::string path(name);
  for (char& c : path) {
    // Lets the path functions split a DOS name: C:\PCB\GEN\BLT1 becomes C:/PCB/GEN/BLT1, whose
    // file name is BLT1.
    if (c == '\\') c = '/';
  }
  std::error_code error;
  // The name as written is resolved against the working directory, not dir.
  if (!path.empty() && std::filesystem::is_regular_file(path, error)) return path;
  const std::string base = std::filesystem::path(path).filename().string();
  if (base.empty()) return std::nullopt;
  const std::filesystem::path where = dir.empty() ? "." : dir;
  // With the error code, a directory that cannot be opened gives an empty range, so the answer is
  // nothing instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(where, error)) {
    if (entry.is_regular_file(error) && SameIgnoringCase(entry.path().filename().string(), base)) {
      return entry.path().string();
    }
  }
  return std::nullopt;
}

OutputFile::OutputFile(const std::string& path) : path_(path) {
  if (path == "-") {
    // own_ stays false here, so neither Commit nor the destructor closes stdout.
    file_ = stdout;
    path_ = "standard output";
    return;
  }
  struct stat info {};
  const bool exists = stat(path.c_str(), &info) == 0;
  own_ = true;
  // Renaming over a device or FIFO would replace the node itself, so it is opened directly;
  // temporary_ stays empty, which tells Commit to skip the rename.
  if (exists && !S_ISREG(info.st_mode)) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) Fail("cannot write", path);
    return;
  }
  // Beside the file a link names, so that the link stays.
  std::filesystem::path target = path;
  std::error_code error;
  if (std::filesystem::path real = std::filesystem::canonical(path, error); exists && !error) {
    target = real;
  }
  target_ = target.string();
  // The same directory keeps both names on one file system, which rename needs. For out.html the
  // pattern is .out.html.pcbview-XXXXXX, and mkstemp overwrites the X's in name.
  std::string name =
      (target.parent_path() / ("." + target.filename().string() + ".pcbview-XXXXXX")).string();
  const int fd = mkstemp(name.data());
  if (fd < 0) Fail("cannot write", path);
  // mkstemp creates the file with mode 0600, so the mode is set before the file takes its final
  // name.
  if (fchmod(fd, ModeFor(exists, info)) != 0 || !(file_ = fdopen(fd, "wb"))) {
    // The destructor does not run when a constructor throws, so the cleanup is done here; errno is
    // saved because close and unlink may change it before Fail reads it.
    const int failed = errno;
    close(fd);
    unlink(name.c_str());
    errno = failed;
    Fail("cannot write", path);
  }
  temporary_ = name;
}

OutputFile::~OutputFile() {
  if (own_ && file_) std::fclose(file_);
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

void OutputFile::Write(std::string_view text) {
  // The stream buffers, so a full disk may show only in Commit.
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) Fail("cannot write", path_);
}

void OutputFile::Commit() {
  if (std::fflush(file_) != 0) Fail("cannot write", path_);
  if (!own_) return;
  // fclose gives up the stream even when it fails, so file_ is cleared first to keep the
  // destructor from closing it again.
  const int closed = std::fclose(std::exchange(file_, nullptr));
  if (closed != 0) Fail("cannot write", path_);
  if (temporary_.empty()) return;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) Fail("cannot write", path_);
  // From here the destructor has nothing to remove; a failure above leaves the name set, and the
  // temporary file is deleted.
  temporary_.clear();
}

}  // namespace tamzo::pcbview
