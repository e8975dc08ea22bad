#include "pcbview/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tamzo::pcbview {
namespace {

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

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  if (path == "-") return ReadAll(stdin, "standard input");
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) Fail("cannot read", path);
  return ReadAll(file.get(), path);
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
