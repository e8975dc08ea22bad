// SPDX-License-Identifier: MIT
#include "platform/dos_path.h"

#include <algorithm>
#include <iterator>

namespace tamzo {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// Applies components to a stack of names: "." stays, ".." goes up but never above
// the top, as DOS treats "C:\..". Names already on the stack past its end keep their
// room for the next.
template <typename Separator>
void Apply(std::string_view rest, Separator isSeparator, std::vector<std::string>* stack) {
  size_t start = 0;
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i < rest.size() && !isSeparator(rest[i])) continue;
    const std::string_view part = rest.substr(start, i - start);
    start = i + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!stack->empty()) stack->pop_back();
      continue;
    }
    stack->emplace_back(part);
  }
}

unsigned char FoldByte(char c) {
  return FoldAscii(static_cast<unsigned char>(c));
}

}  // namespace

bool HasDriveLetter(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

bool IsRooted(std::string_view path) {
  return !path.empty() && IsSeparator(path[0]);
}

bool DosLess(std::string_view a, std::string_view b) {
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    unsigned char x = FoldByte(a[i]), y = FoldByte(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

std::string NormalHostPath(std::string_view hostPath) {
  if (hostPath.empty() || hostPath[0] != '/') return "";
  std::vector<std::string> parts;
  Apply(
      hostPath, [](char c) { return c == '/'; }, &parts);
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

bool IsInsideHost(std::string_view path, std::string_view root) {
  if (root.empty()) return false;
  if (root == "/") return !path.empty() && path.front() == '/';
  if (path.substr(0, root.size()) != root) return false;
  return path.size() == root.size() || path[root.size()] == '/';
}

Failure ParseAbsolute(std::string_view dos, AbsoluteDosPath* out) {
  if (!HasDriveLetter(dos)) return {kBadFileName, ""};
  out->drive = static_cast<char>(FoldByte(dos[0]));
  out->parts.clear();
  Apply(dos.substr(2), IsSeparator, &out->parts);
  return {};
}

bool IsDosDeviceName(std::string_view name) {
  std::string base = DosUpper(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static const char* const kDevices[] = {"CON",  "NUL",  "PRN",  "AUX",  "COM1", "COM2",
                                         "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  return std::any_of(std::begin(kDevices), std::end(kDevices),
                     [&base](const char* device) { return base == device; });
}

std::string DosNameFault(std::string_view path) {
  static constexpr std::string_view kRefused = "\"*+,:;<=>?[]|";
  for (size_t i = 0; i < path.size(); ++i) {
    auto c = static_cast<unsigned char>(path[i]);
    if (c == ' ') return "DOS names hold no blanks";
    if (c < 0x20 || c == 0x7F) return "DOS names hold no control characters";
    if (c == ':' && i == 1 && HasDriveLetter(path)) continue;
    if (kRefused.find(static_cast<char>(c)) != std::string_view::npos) {
      return std::string("DOS names hold no ") + static_cast<char>(c);
    }
  }
  return "";
}

std::string AbsoluteDosPath::Text() const {
  std::string text = std::string(1, drive) + ":";
  for (const std::string& part : parts) text += "\\" + part;
  if (parts.empty()) text += "\\";
  return text;
}

std::string JoinHost(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

std::pair<std::string, std::string> SplitDosPath(std::string_view dosPath) {
  size_t cut = dosPath.find_last_of("\\/");
  if (cut == std::string_view::npos && HasDriveLetter(dosPath)) cut = 1;
  if (cut == std::string_view::npos) return {".", std::string(dosPath)};
  return {std::string(dosPath.substr(0, cut + 1)), std::string(dosPath.substr(cut + 1))};
}

std::string JoinDosPath(std::string_view directory, std::string_view name) {
  return (directory == "." ? "" : std::string(directory)) + std::string(name);
}

std::pair<std::string, std::string> SplitHostPath(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return {".", hostPath};
  return {slash == 0 ? "/" : hostPath.substr(0, slash), hostPath.substr(slash + 1)};
}

Failure MakeAbsolute(const AbsoluteDosPath& cwd, const DriveMap& drives, std::string_view dosPath,
                     AbsoluteDosPath* absolute) {
  // DOS has no empty file name and no NUL inside one; a NUL would also cut the host
  // path short.
  if (dosPath.empty() || dosPath.find('\0') != std::string_view::npos) return {kBadFileName, ""};
  std::string_view rest = dosPath;
  char drive = cwd.drive;
  bool fromCwd = !IsRooted(rest);
  if (HasDriveLetter(rest)) {
    drive = static_cast<char>(FoldByte(rest[0]));
    rest.remove_prefix(2);
    // "C:NAME" is relative to the current directory of that drive.
    fromCwd = !IsRooted(rest) && drive == cwd.drive;
  }
  if (!drives.Error().empty()) return {kDeviceUnavailable, drives.Error()};
  if (drive == 0) {
    return {kDeviceUnavailable,
            "No drive is mapped for paths without a drive letter; set KORVATH_DRIVES"};
  }
  if (drives.Root(drive).empty()) return {kDeviceUnavailable, UnmappedDriveMessage(drive)};
  // Built in place: a caller that makes many paths absolute keeps the room of the last.
  absolute->drive = drive;
  if (!fromCwd) {
    absolute->parts.clear();
  } else if (absolute != &cwd) {
    absolute->parts = cwd.parts;
  }
  Apply(rest, IsSeparator, &absolute->parts);
  return {};
}

bool NamesDirectory(std::string_view dosPath, const AbsoluteDosPath& path) {
  size_t cut = dosPath.find_last_of("\\/");
  std::string_view last = dosPath.substr(cut == std::string_view::npos ? 0 : cut + 1);
  if (HasDriveLetter(last)) last.remove_prefix(2);
  return last.empty() || last == "." || last == ".." || path.parts.empty();
}

}  // namespace tamzo
