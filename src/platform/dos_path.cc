#include "platform/dos_path.h"

#include <dirent.h>

#include <algorithm>

namespace tamzo {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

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

unsigned char FoldByte(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

// Orders names as DOS sees them: letter case does not count.
bool DosLess(std::string_view a, std::string_view b) {
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    unsigned char x = FoldByte(a[i]), y = FoldByte(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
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

const DosPathResolver::Entry* DosPathResolver::Listing::Find(std::string_view name) const {
  auto first =
      std::lower_bound(entries.begin(), entries.end(), name,
                       [](const Entry& e, std::string_view n) { return DosLess(e.name, n); });
  const Entry* folded = nullptr;
  for (auto it = first; it != entries.end() && !DosLess(name, it->name); ++it) {
    if (it->name == name) return &*it;
    if (!folded) folded = &*it;
  }
  return folded;
}

const DosPathResolver::Listing& DosPathResolver::ListingOf(const std::string& hostDir) {
  auto found = cache_.find(hostDir);
  if (found != cache_.end()) return *found->second;
  auto listing = std::make_unique<Listing>();
  if (DIR* dir = opendir(hostDir.c_str())) {
    listing->exists = true;
    while (dirent* entry = readdir(dir)) {
      std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      EntryKind kind = entry->d_type == DT_DIR   ? EntryKind::kDirectory
                       : entry->d_type == DT_REG ? EntryKind::kFile
                                                 : EntryKind::kUnknown;
      listing->entries.push_back({std::string(name), kind});
    }
    closedir(dir);
    std::stable_sort(listing->entries.begin(), listing->entries.end(),
                     [](const Entry& a, const Entry& b) { return DosLess(a.name, b.name); });
  }
  return *cache_.emplace(hostDir, std::move(listing)).first->second;
}

DosPathResolver::Directory& DosPathResolver::DirectoryOf(std::string_view dirPart) {
  std::string key = DosUpper(dirPart);
  auto found = directories_.find(key);
  if (found != directories_.end()) return found->second;
  Directory dir;
  std::string_view rest = dirPart;
  dir.failure = BaseOf(rest, &dir.host);
  for (std::string_view part : Components(rest)) {
    if (dir.failure) break;
    if (part == ".") continue;
    if (part == "..") {
      dir.host = ParentOf(dir.host);
      continue;
    }
    const Entry* entry = ListingOf(dir.host).Find(part);
    if (!entry) {
      dir.failure = {kPathNotFound, ""};
      break;
    }
    const std::string& name = entry->name;
    dir.host = JoinHost(dir.host, name);
  }
  return directories_.emplace(std::move(key), std::move(dir)).first->second;
}

Failure DosPathResolver::Resolve(std::string_view dosPath, PathPurpose purpose,
                                 std::string* hostPath, EntryKind* kind) {
  if (kind) *kind = EntryKind::kUnknown;
  // DOS has no empty file name; taken as a directory path, it would name a directory
  // and fail only when that is used as a file.
  if (dosPath.empty()) return {kBadFileName, ""};
  size_t cut = dosPath.find_last_of("\\/");
  size_t nameStart = cut != std::string_view::npos ? cut + 1 : HasDriveLetter(dosPath) ? 2 : 0;
  std::string_view name = dosPath.substr(nameStart);
  // A path ending in "." or ".." names a directory, which the directory walk resolves.
  bool namesDirectory = name.empty() || name == "." || name == "..";
  Directory& dir = namesDirectory ? DirectoryOf(std::string(dosPath) + "\\")
                                  : DirectoryOf(dosPath.substr(0, nameStart));
  if (dir.failure) return dir.failure;
  // A directory cannot be created as a file: say so now, not when a replacement built
  // beside it is renamed over it.
  if (namesDirectory && purpose == PathPurpose::kCreate) return {kPathFileAccess, ""};
  if (namesDirectory) {
    *hostPath = dir.host;
    if (kind) *kind = EntryKind::kDirectory;
    return {};
  }
  if (!dir.listing) dir.listing = &ListingOf(dir.host);
  const Listing& listing = *dir.listing;
  if (!listing.exists) return {kPathNotFound, ""};
  const Entry* entry = listing.Find(name);
  if (!entry && purpose == PathPurpose::kExisting) return {kFileNotFound, ""};
  if (entry && entry->kind == EntryKind::kDirectory && purpose == PathPurpose::kCreate) {
    return {kPathFileAccess, ""};
  }
  std::string_view actual = entry ? std::string_view(entry->name) : name;
  if (kind) *kind = entry ? entry->kind : EntryKind::kNew;
  *hostPath = JoinHost(dir.host, actual);
  return {};
}

void DosPathResolver::NoteCreated(const std::string& hostPath) {
  auto [dir, name] = SplitHost(hostPath);
  auto found = cache_.find(dir);
  if (found == cache_.end()) return;
  std::vector<Entry>& entries = found->second->entries;
  auto it =
      std::lower_bound(entries.begin(), entries.end(), name,
                       [](const Entry& e, const std::string& n) { return DosLess(e.name, n); });
  for (; it != entries.end() && !DosLess(name, it->name); ++it) {
    if (it->name == name) {
      it->kind = EntryKind::kFile;  // what the program writes is a file
      return;
    }
  }
  entries.insert(it, {name, EntryKind::kFile});
}

void DosPathResolver::NoteRemoved(const std::string& hostPath) {
  std::pair<std::string, std::string> split = SplitHost(hostPath);
  const std::string& name = split.second;
  auto found = cache_.find(split.first);
  if (found == cache_.end()) return;
  std::vector<Entry>& entries = found->second->entries;
  std::erase_if(entries, [&name](const Entry& e) { return e.name == name; });
}

}  // namespace tamzo
