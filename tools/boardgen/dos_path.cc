// SPDX-License-Identifier: MIT
#include "boardgen/dos_path.h"

#include "boardgen/board_error.h"

namespace tamzo::boardgen {

namespace {

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

void AppendComponents(std::string_view text, std::vector<std::string>& components,
                      std::string_view whole) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\\', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    if (part == "..") {
      if (!components.empty()) components.pop_back();
    } else if (!part.empty() && part != ".") {
      if (part.find('/') != std::string_view::npos || part.find('\0') != std::string_view::npos) {
        throw BoardError("DOS path \"" + std::string(whole) +
                         "\" holds a character a host name cannot");
      }
      components.emplace_back(part);
    }
    start = end + 1;
  }
}

}  // namespace

DosPath ResolveDosPath(std::string_view path, std::string_view currentDir) {
  if (path.empty()) throw BoardError("empty DOS path");
  const bool hasDrive = path.size() >= 2 && path[1] == ':';
  if (hasDrive && !IsDriveLetter(path[0])) {
    throw BoardError("DOS path \"" + std::string(path) + "\" has no valid drive letter");
  }
  DosPath resolved;
  const std::string_view rest = hasDrive ? path.substr(2) : path;
  const bool rooted = rest.starts_with('\\');
  if (!hasDrive || !rooted) {
    if (currentDir.size() < 3 || currentDir[1] != ':' || currentDir[2] != '\\') {
      throw BoardError("directory \"" + std::string(currentDir) + "\" is not an absolute DOS path");
    }
    resolved = ResolveDosPath(currentDir, {});
  }
  if (hasDrive && UpperAscii(path[0]) != resolved.drive) {
    resolved.components.clear();
  }
  if (hasDrive) resolved.drive = UpperAscii(path[0]);
  if (rooted) resolved.components.clear();
  AppendComponents(rest, resolved.components, path);
  return resolved;
}

std::string DosKey(char drive, const std::vector<std::string>& components, std::size_t count) {
  std::string key{drive, ':'};
  for (std::size_t i = 0; i < count && i < components.size(); ++i) {
    key += '\\';
    key += DosUpper(components[i]);
  }
  return key;
}

std::string DosUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperAscii(c);
  return upper;
}

}  // namespace tamzo::boardgen
