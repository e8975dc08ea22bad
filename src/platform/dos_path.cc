#include "platform/dos_path.h"

#include <dirent.h>

namespace tamzo {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDriveLetter(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

std::vector<std::string_view> Components(std::string_view rest) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || IsSeparator(rest[i])) {
      if (i > start) parts.push_back(rest.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::string ParentOf(const std::string& dir) {
  size_t slash = dir.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return dir.substr(0, slash);
}

std::pair<std::string, std::string> SplitHost(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return {".", hostPath};
  return {slash == 0 ? "/" : hostPath.substr(0, slash), hostPath.substr(slash + 1)};
}

}  // namespace

std::string DosUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string JoinHost(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

DosPathResolver::DosPathResolver(DriveMap drives, std::string hostCwd)
    : drives_(std::move(drives)), cwd_(std::move(hostCwd)) {}

char DosPathResolver::CurrentDrive() const {
  if (std::optional<char> drive = drives_.DriveOfHostPath(cwd_)) return *drive;
  return drives_.FirstDrive();
}

char DosPathResolver::DriveOf(std::string_view dosPath) const {
  if (HasDriveLetter(dosPath)) return DosUpper(dosPath.substr(0, 1))[0];
  if (!dosPath.empty() && IsSeparator(dosPath[0])) return CurrentDrive();
  return 0;
}

bool DosPathResolver::NamesUnmappedDrive(std::string_view dosPath) const {
  bool rooted = HasDriveLetter(dosPath) || (!dosPath.empty() && IsSeparator(dosPath[0]));
  if (!rooted) return false;
  if (!drives_.Error().empty()) return true;
  char drive = DriveOf(dosPath);
  return drive == 0 || drives_.Root(drive).empty();
}

Failure DosPathResolver::BaseOf(std::string_view& rest, std::string* base) const {
  char drive = 0;
  if (HasDriveLetter(rest)) {
    drive = rest[0];
    rest.remove_prefix(2);
  } else if (!rest.empty() && IsSeparator(rest[0])) {
    drive = CurrentDrive();
    if (drive == 0 && drives_.Error().empty()) {
      return {kDeviceUnavailable,
              "No drive is mapped for paths without a drive letter; set KORVATH_DRIVES"};
    }
  } else {
    *base = cwd_;
    return {};
  }
  if (!drives_.Error().empty()) return {kDeviceUnavailable, drives_.Error()};
  const std::string& root = drives_.Root(drive);
  if (root.empty()) return {kDeviceUnavailable, UnmappedDriveMessage(drive)};
  *base = root;
  return {};
}

const DosPathResolver::Listing& DosPathResolver::ListingOf(const std::string& hostDir) {
  auto found = cache_.find(hostDir);
  if (found != cache_.end()) return *found->second;
  auto listing = std::make_unique<Listing>();
  if (DIR* dir = opendir(hostDir.c_str())) {
    listing->exists = true;
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      listing->byUpper.emplace(DosUpper(name), name);
      listing->names.insert(std::move(name));
    }
    closedir(dir);
  }
  return *cache_.emplace(hostDir, std::move(listing)).first->second;
}

Failure DosPathResolver::Resolve(std::string_view dosPath, PathPurpose purpose,
                                 std::string* hostPath) {
  std::string_view rest = dosPath;
  std::string current;
  if (Failure failure = BaseOf(rest, &current)) return failure;
  std::vector<std::string_view> parts = Components(rest);
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    bool last = i + 1 == parts.size();
    if (part == ".") continue;
    if (part == "..") {
      current = ParentOf(current);
      continue;
    }
    const Listing& listing = ListingOf(current);
    if (!listing.exists) return {kPathNotFound, ""};
    std::string name(part);
    if (!listing.names.count(name)) {
      auto folded = listing.byUpper.find(DosUpper(part));
      if (folded != listing.byUpper.end()) {
        name = folded->second;
      } else if (!last) {
        return {kPathNotFound, ""};
      } else if (purpose == PathPurpose::kExisting) {
        return {kFileNotFound, ""};
      }
    }
    current = JoinHost(current, name);
  }
  *hostPath = current;
  return {};
}

void DosPathResolver::NoteCreated(const std::string& hostPath) {
  auto [dir, name] = SplitHost(hostPath);
  auto found = cache_.find(dir);
  if (found == cache_.end()) return;
  found->second->byUpper.emplace(DosUpper(name), name);
  found->second->names.insert(name);
}

void DosPathResolver::NoteRemoved(const std::string& hostPath) {
  auto [dir, name] = SplitHost(hostPath);
  auto found = cache_.find(dir);
  if (found == cache_.end()) return;
  Listing& listing = *found->second;
  listing.names.erase(name);
  auto byUpper = listing.byUpper.find(DosUpper(name));
  if (byUpper != listing.byUpper.end() && byUpper->second == name) {
    listing.byUpper.erase(byUpper);
    for (const std::string& other : listing.names) {
      if (DosUpper(other) == DosUpper(name)) listing.byUpper.emplace(DosUpper(other), other);
    }
  }
}

}  // namespace tamzo
