// SPDX-License-Identifier: MIT
#include "platform/drive_map.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tamzo {
namespace {

int LetterIndex(char c) {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return c - 'A';
  return -1;
}

std::string WithoutTrailingSlashes(std::string_view dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
  return std::string(dir);
}

// True when host path lies at or below root, a directory given without trailing slash.
bool IsInside(std::string_view path, const std::string& root) {
  if (root == "/") return !path.empty() && path.front() == '/';
  if (path.substr(0, root.size()) != root) return false;
  return path.size() == root.size() || path[root.size()] == '/';
}

}  // namespace

DriveMap DriveMap::Parse(std::string_view value) {
  DriveMap map;
  while (!value.empty()) {
    size_t end = value.find(';');
    std::string_view entry = value.substr(0, end);
    value = end == std::string_view::npos ? std::string_view() : value.substr(end + 1);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    if (entry.empty()) continue;
    int index = LetterIndex(entry[0]);
    if (entry.size() < 3 || index < 0 || entry[1] != '=' || entry[2] != '/') {
      map.error_ = "KORVATH_DRIVES entry \"" + std::string(entry) +
                   "\" is not of the form C=/absolute/host/dir";
      map.roots_ = {};
      map.first_ = 0;
      return map;
    }
    map.roots_[index] = WithoutTrailingSlashes(entry.substr(2));
    if (map.first_ == 0) map.first_ = static_cast<char>('A' + index);
  }
  return map;
}

const std::string& DriveMap::Root(char letter) const {
  static const std::string kNone;
  int index = LetterIndex(letter);
  return index < 0 ? kNone : roots_[index];
}

std::optional<char> DriveMap::DriveOfHostPath(std::string_view hostPath) const {
  std::optional<char> best;
  size_t bestLength = 0;
  for (int i = 0; i < 26; ++i) {
    const std::string& root = roots_[i];
    if (root.empty() || !IsInside(hostPath, root)) continue;
    if (!best || root.size() > bestLength) {
      best = static_cast<char>('A' + i);
      bestLength = root.size();
    }
  }
  return best;
}

std::optional<std::string> DriveMap::ToDos(std::string_view hostPath) const {
  std::optional<char> drive = DriveOfHostPath(hostPath);
  if (!drive) return std::nullopt;
  const std::string& root = Root(*drive);
  std::string_view rest = hostPath.substr(root == "/" ? 0 : root.size());
  std::string dos = std::string(1, *drive) + ":";
  for (char c : rest) dos += c == '/' ? '\\' : c;
  if (dos.size() == 2) dos += '\\';
  return dos;
}

std::string UnmappedDriveMessage(char letter) {
  char upper = static_cast<char>(LetterIndex(letter) >= 0 ? 'A' + LetterIndex(letter) : letter);
  return std::string("Drive ") + upper + ": is not mapped; add " + upper +
         "=/host/dir to KORVATH_DRIVES";
}

std::string DriveRootMessage(char letter, const std::string& root, int err) {
  const std::string why = err == ENOENT    ? "which does not exist"
                          : err == ENOTDIR ? "which is not a directory"
                                           : std::string("which cannot be used: ") + std::strerror(err);
  const char upper = static_cast<char>('A' + std::max(LetterIndex(letter), 0));
  return std::string("KORVATH_DRIVES maps ") + upper + ": to " + root + ", " + why;
}

}  // namespace tamzo
