// SPDX-License-Identifier: MIT
#include "pcbview/file_io.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace tamzo::pcbview {
namespace {

// Reads and writes whole files as raw bytes, and finds the host file that a display file names by
// a DOS path. A failed read or write ends in Fail, which builds the FileError from errno and so
// must run before another call can change it. Opened files sit in a FilePtr, which closes them
// when an exception leaves the function.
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
  // fread returns 0 both at the end and on an error; ferror tells the two apart.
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

std::optional<std::string> FindIncludedFile(std::string_view name, const std::string& dir) {
  std::string path(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  std::error_code error;
  if (!path.empty() && std::filesystem::is_regular_file(path, error)) return path;
  // C:\PCB\GEN\BLT1 has become C:/PCB/GEN/BLT1, whose last part BLT1 also matches a file blt1 in
  // dir.
  const std::string base = std::filesystem::path(path).filename().string();
  if (base.empty()) return std::nullopt;
  const std::filesystem::path where = dir.empty() ? "." : dir;
  // With the error argument, a directory that cannot be opened gives an empty loop, hence nothing,
  // not an exception.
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
  // Buffered bytes may be written only now, so a full disk can first show as a failed close;
  // release keeps FilePtr from closing twice.
  if (std::fclose(file.release()) != 0) Fail("cannot write", path);
}

}  // namespace tamzo::pcbview
