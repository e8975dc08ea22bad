// SPDX-License-Identifier: MIT
#include "platform/dos_path.h"

#include "platform/ascii.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>

namespace tamzo {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool HasDriveLetter(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

bool IsRooted(std::string_view path) {
  return !path.empty() && IsSeparator(path[0]);
}

template <typename Separator>
std::vector<std::string_view> Split(std::string_view rest, Separator isSeparator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || isSeparator(rest[i])) {
      if (i > start) parts.push_back(rest.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Applies components to a stack of names: "." stays, ".." goes up but never above
// the top, as DOS treats "C:\..".
template <typename Separator>
void Apply(std::string_view rest, Separator isSeparator, std::vector<std::string>* stack) {
  for (std::string_view part : Split(rest, isSeparator)) {
    if (part == ".") continue;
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

// Orders names as DOS sees them: letter case does not count.
bool DosLess(std::string_view a, std::string_view b) {
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    unsigned char x = FoldByte(a[i]), y = FoldByte(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// The host path with "." and ".." applied and repeated slashes dropped; empty for a
// relative path.
std::string NormalHostPath(std::string_view hostPath) {
  if (hostPath.empty() || hostPath[0] != '/') return "";
  std::vector<std::string> parts;
  Apply(
      hostPath, [](char c) { return c == '/'; }, &parts);
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

std::string RealPathOf(const std::string& hostPath) {
  char buffer[PATH_MAX];
  return realpath(hostPath.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool IsInside(std::string_view path, std::string_view root) {
  if (root.empty()) return false;
  if (root == "/") return !path.empty() && path.front() == '/';
  if (path.substr(0, root.size()) != root) return false;
  return path.size() == root.size() || path[root.size()] == '/';
}

Failure ParseDos(std::string_view dos, AbsoluteDosPath* out) {
  if (!HasDriveLetter(dos)) return {kBadFileName, ""};
  out->drive = static_cast<char>(FoldByte(dos[0]));
  out->parts.clear();
  Apply(dos.substr(2), IsSeparator, &out->parts);
  return {};
}

}  // namespace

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

std::pair<std::string, std::string> SplitHostPath(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return {".", hostPath};
  return {slash == 0 ? "/" : hostPath.substr(0, slash), hostPath.substr(slash + 1)};
}

DosPathResolver::DosPathResolver(DriveMap drives, std::string hostCwd)
    : drives_(std::move(drives)), cwd_(std::move(hostCwd)) {
  std::optional<std::string> dos = DosOfHost(cwd_);
  if (!dos) dos = DosOfHost(RealPathOf(cwd_));
  if (dos) {
    ParseDos(*dos, &cwdDos_);
  } else {
    // Outside every drive, the current directory is the root of the current drive.
    cwdDos_.drive = drives_.Error().empty() ? drives_.FirstDrive() : 0;
  }
}

std::optional<std::string> DosPathResolver::DosOfHost(std::string_view hostPath) const {
  std::string normal = NormalHostPath(hostPath);
  if (normal.empty()) return std::nullopt;
  if (std::optional<std::string> dos = drives_.ToDos(normal)) return dos;
  // A drive given through a symbolic link holds the real path of the same directory.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string& root = drives_.Root(letter);
    if (root.empty()) continue;
    std::string real = RealPathOf(root);
    if (real.empty() || real == root || !IsInside(normal, real)) continue;
    return drives_.ToDos(root + normal.substr(real == "/" ? 0 : real.size()));
  }
  return std::nullopt;
}

Failure DosPathResolver::SetCurrentDirectory(std::string_view dosDir) {
  const std::string given(dosDir);
  if (!HasDriveLetter(dosDir) || !IsRooted(dosDir.substr(2))) {
    return {kBadFileName, given + " is no DOS directory with its drive (C:\\PCB\\NODE1)"};
  }
  AbsoluteDosPath path;
  if (Failure failure = Absolute(dosDir, &path)) return failure;
  std::string host;
  EntryKind kind = EntryKind::kUnknown;
  Failure failure = Resolve(path.Text(), PathPurpose::kExisting, &host, &kind);
  struct stat info {};
  if (!failure && kind != EntryKind::kDirectory &&
      (stat(host.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
    failure = HostFailure(ENOTDIR, host);
  }
  if (failure) {
    failure.code = kPathNotFound;
    failure.detail = "Directory not found: " + path.Text();
    return failure;
  }
  cwdDos_ = std::move(path);
  cwdSet_ = true;
  return {};
}

Failure DosPathResolver::ListFiles(std::string_view dosDir, std::vector<std::string>* names) {
  names->clear();
  AbsoluteDosPath path;
  if (Failure failure = Absolute(dosDir, &path)) return failure;
  std::string host;
  if (Failure failure = Resolve(path.Text(), PathPurpose::kExisting, &host)) return failure;
  const Listing* listing = nullptr;
  if (Failure failure = ListingOf(host, &listing)) return failure;
  listings_.Read(host, [&](const std::unique_ptr<Listing>*) {
    for (const Entry& entry : listing->entries) {
      if (entry.kind != EntryKind::kDirectory) names->push_back(entry.name);
    }
    return 0;
  });
  return {};
}

char DosPathResolver::CurrentDrive() const {
  return cwdDos_.drive;
}

char DosPathResolver::DriveOf(std::string_view dosPath) const {
  if (HasDriveLetter(dosPath)) return static_cast<char>(FoldByte(dosPath[0]));
  if (IsRooted(dosPath)) return CurrentDrive();
  return 0;
}

bool DosPathResolver::NamesUnmappedDrive(std::string_view dosPath) const {
  if (!HasDriveLetter(dosPath) && !IsRooted(dosPath)) return false;
  if (!drives_.Error().empty()) return true;
  char drive = DriveOf(dosPath);
  return drive == 0 || drives_.Root(drive).empty();
}

std::string DosPathResolver::DriveProblem(std::string_view dosPath) const {
  const char drive = DriveOf(dosPath);
  if (NamesUnmappedDrive(dosPath)) {
    if (!drives_.Error().empty()) return drives_.Error();
    return drive != 0 ? UnmappedDriveMessage(drive) : "No drive is mapped; set KORVATH_DRIVES";
  }
  if (drive == 0) return "";
  const std::string& root = drives_.Root(drive);
  struct stat info {};
  if (stat(root.c_str(), &info) != 0) return DriveRootMessage(drive, root, errno);
  return S_ISDIR(info.st_mode) ? "" : DriveRootMessage(drive, root, ENOTDIR);
}

Failure DosPathResolver::Absolute(std::string_view dosPath, AbsoluteDosPath* absolute) const {
  return AbsoluteIn(cwdDos_, dosPath, absolute);
}

Failure DosPathResolver::AbsoluteFrom(std::string_view dosDir, std::string_view dosPath,
                                      AbsoluteDosPath* absolute) const {
  AbsoluteDosPath from;
  if (!HasDriveLetter(dosDir) || !IsRooted(dosDir.substr(2))) {
    return {kBadFileName, std::string(dosDir) + " is no DOS directory with its drive"};
  }
  if (Failure failure = AbsoluteIn(cwdDos_, dosDir, &from)) return failure;
  return AbsoluteIn(from, dosPath, absolute);
}

Failure DosPathResolver::AbsoluteIn(const AbsoluteDosPath& cwd, std::string_view dosPath,
                                    AbsoluteDosPath* absolute) const {
  // DOS has no empty file name and no NUL inside one; a NUL would also cut the host
  // path short.
  if (dosPath.empty() || dosPath.find('\0') != std::string_view::npos) return {kBadFileName, ""};
  std::string_view rest = dosPath;
  AbsoluteDosPath path;
  if (HasDriveLetter(rest)) {
    path.drive = static_cast<char>(FoldByte(rest[0]));
    rest.remove_prefix(2);
    // "C:NAME" is relative to the current directory of that drive.
    if (!IsRooted(rest) && path.drive == cwd.drive) path.parts = cwd.parts;
  } else {
    path.drive = cwd.drive;
    if (!IsRooted(rest)) path.parts = cwd.parts;
  }
  if (!drives_.Error().empty()) return {kDeviceUnavailable, drives_.Error()};
  if (path.drive == 0) {
    return {kDeviceUnavailable,
            "No drive is mapped for paths without a drive letter; set KORVATH_DRIVES"};
  }
  if (drives_.Root(path.drive).empty()) {
    return {kDeviceUnavailable, UnmappedDriveMessage(path.drive)};
  }
  Apply(rest, IsSeparator, &path.parts);
  *absolute = std::move(path);
  return {};
}

const DosPathResolver::Entry* DosPathResolver::Listing::Find(std::string_view name) const {
  auto first =
      std::lower_bound(entries.begin(), entries.end(), name,
                       [](const Entry& e, std::string_view n) { return DosLess(e.name, n); });
  const std::string upperName = DosUpper(name);
  const Entry* upper = nullptr;
  const Entry* folded = nullptr;
  for (auto it = first; it != entries.end() && !DosLess(name, it->name); ++it) {
    if (it->name == name) return &*it;
    if (!upper && it->name == upperName) upper = &*it;
    if (!folded) folded = &*it;
  }
  return upper ? upper : folded;
}

Failure DosPathResolver::ListingOf(const std::string& hostDir, const Listing** listing) {
  *listing = listings_.Read(hostDir, [](const std::unique_ptr<Listing>* cached) {
    return cached ? cached->get() : nullptr;
  });
  if (*listing) return {};
  Observe(hostDir);
  auto fresh = std::make_unique<Listing>();
  if (DIR* dir = opendir(hostDir.c_str())) {
    fresh->exists = true;
    errno = 0;
    while (dirent* entry = readdir(dir)) {
      std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      EntryKind kind = entry->d_type == DT_DIR   ? EntryKind::kDirectory
                       : entry->d_type == DT_REG ? EntryKind::kFile
                                                 : EntryKind::kUnknown;
      fresh->entries.push_back({std::string(name), kind});
    }
    int err = errno;
    closedir(dir);
    if (err != 0) return HostFailure(err, hostDir);
    std::stable_sort(fresh->entries.begin(), fresh->entries.end(),
                     [](const Entry& a, const Entry& b) { return DosLess(a.name, b.name); });
  } else if (errno != ENOENT && errno != ENOTDIR) {
    // Only a missing directory is known not to exist; running out of handles or a
    // refused listing fails this lookup and is not remembered.
    return HostFailure(errno, hostDir);
  }
  // Another thread may have listed the same directory meanwhile; either listing serves.
  *listing = listings_.Add(hostDir, std::move(fresh))->get();
  return {};
}

Failure DosPathResolver::FindEntry(const std::string& hostDir, std::string_view name,
                                   const Probe& probe, const std::string& tried,
                                   FoundEntry* found) {
  *found = {};
  auto fromListing = [&](const Listing& listing) {
    found->directoryExists = listing.exists;
    if (const Entry* entry = listing.Find(name)) {
      found->found = true;
      found->name = entry->name;
      found->kind = entry->kind;
    }
  };
  const bool listed = listings_.Read(hostDir, [&](const std::unique_ptr<Listing>* listing) {
    if (listing) fromListing(**listing);
    return listing != nullptr;
  });
  if (listed) return {};
  // The exact spelling, then the upper-case one that DOS writes: a directory that holds
  // the name so is not listed (a board directory holds thousands of names). The caller
  // may have tried one of them already.
  const std::string upper = DosUpper(name);
  const std::string_view spellings[] = {name, upper};
  for (size_t i = 0; i < (upper == name ? 1 : 2); ++i) {
    const std::string_view spelling = spellings[i];
    const std::string host = JoinHost(hostDir, spelling);
    if (host == tried) continue;
    Observe(host);
    const int err = probe.attempt(host);
    if (err == 0) {
      found->found = found->directoryExists = found->probed = true;
      found->name = std::string(spelling);
      found->kind = probe.kind ? *probe.kind : EntryKind::kUnknown;
      return {};
    }
    if (err != ENOENT && !(err == ENOTDIR && probe.notDirectoryIsMissing)) {
      return HostFailure(err, host);
    }
  }
  const Listing* listing = nullptr;
  if (Failure failure = ListingOf(hostDir, &listing)) return failure;
  listings_.Read(hostDir, [&](const std::unique_ptr<Listing>*) {
    fromListing(*listing);
    return 0;
  });
  return {};
}

namespace {

// The key of a directory: its drive and its first depth components, upper-cased.
std::string DirectoryKey(const AbsoluteDosPath& path, size_t depth) {
  std::string key(1, path.drive);
  for (size_t i = 0; i < depth; ++i) {
    key += '\\';
    key += DosUpper(path.parts[i]);
  }
  return key;
}

// Whether a path ends in a separator, "." or "..", or is a drive's root: it names a
// directory.
bool NamesDirectory(std::string_view dosPath, const AbsoluteDosPath& path) {
  size_t cut = dosPath.find_last_of("\\/");
  std::string_view last = dosPath.substr(cut == std::string_view::npos ? 0 : cut + 1);
  if (HasDriveLetter(last)) last.remove_prefix(2);
  return last.empty() || last == "." || last == ".." || path.parts.empty();
}

// Looks at a name with stat, as a directory's components are looked up.
struct StatProbe {
  EntryKind kind = EntryKind::kUnknown;
  int operator()(const std::string& host) {
    struct stat info {};
    if (stat(host.c_str(), &info) != 0) return errno;
    kind = S_ISDIR(info.st_mode)   ? EntryKind::kDirectory
           : S_ISREG(info.st_mode) ? EntryKind::kFile
                                   : EntryKind::kUnknown;
    return 0;
  }
};

}  // namespace

Failure DosPathResolver::MissingRoot(char drive) const {
  const std::string& root = drives_.Root(drive);
  Failure failure = HostFailure(ENOENT, root);
  failure.code = kPathNotFound;
  failure.detail = DriveRootMessage(drive, root, ENOENT);
  return failure;
}

const DosPathResolver::Directory* DosPathResolver::CachedDirectory(const AbsoluteDosPath& path,
                                                                   size_t depth) const {
  return directories_.Read(DirectoryKey(path, depth), [](const Directory* dir) { return dir; });
}

Failure DosPathResolver::DirectoryOf(const AbsoluteDosPath& path, size_t depth,
                                     const Directory** out) {
  if ((*out = CachedDirectory(path, depth))) return {};
  // From the deepest directory above that was found; one that was missing is looked
  // for again.
  size_t known = depth;
  const Directory* above = nullptr;
  while (known > 0 && !above) {
    above = CachedDirectory(path, --known);
    if (above && above->failure) above = nullptr;
  }
  std::string host = above ? above->host : drives_.Root(path.drive);
  for (size_t i = known; i < depth; ++i) {
    StatProbe stat;
    FoundEntry entry;
    if (Failure failure = FindEntry(host, path.parts[i], {stat, true, &stat.kind}, "", &entry)) {
      return failure;
    }
    if (!entry.found) {
      AbsoluteDosPath missing{path.drive, {path.parts.begin(), path.parts.begin() + i + 1}};
      Directory dir;
      dir.failure = HostFailure(ENOENT, JoinHost(host, path.parts[i]));
      dir.failure.code = kPathNotFound;
      dir.failure.detail = "Directory not found: " + missing.Text();
      if (!entry.directoryExists && i == 0) dir.failure = MissingRoot(path.drive);
      *out = directories_.Add(DirectoryKey(path, depth), std::move(dir));
      return {};
    }
    host = JoinHost(host, entry.name);
    // Another thread may have found the same directory meanwhile: one answer for all.
    const Directory* kept = directories_.Add(DirectoryKey(path, i + 1), Directory{{}, host});
    if (!kept->failure) host = kept->host;
  }
  *out = directories_.Add(DirectoryKey(path, depth), Directory{{}, host});
  return {};
}

Failure DosPathResolver::Resolve(std::string_view dosPath, PathPurpose purpose,
                                 std::string* hostPath, EntryKind* kind) {
  if (kind) *kind = EntryKind::kUnknown;
  AbsoluteDosPath path;
  if (Failure failure = Absolute(dosPath, &path)) return failure;
  const bool namesDirectory = NamesDirectory(dosPath, path);
  const Directory* dir = nullptr;
  size_t depth = namesDirectory ? path.parts.size() : path.parts.size() - 1;
  if (Failure failure = DirectoryOf(path, depth, &dir)) return failure;
  if (dir->failure) return dir->failure;
  // A directory cannot be created as a file: say so now, not when a replacement built
  // beside it is renamed over it.
  if (namesDirectory && purpose == PathPurpose::kCreate) return HostFailure(EISDIR, dir->host);
  if (namesDirectory) {
    *hostPath = dir->host;
    if (kind) *kind = EntryKind::kDirectory;
    Observe(*hostPath);
    return {};
  }
  const std::string& name = path.parts.back();
  if (purpose == PathPurpose::kCreate && IsDosDeviceName(name)) {
    return {kBadFileName, name + " is a DOS device name, not a file"};
  }
  StatProbe stat;
  FoundEntry entry;
  if (Failure failure = FindEntry(dir->host, name, {stat, true, &stat.kind}, "", &entry)) {
    return failure;
  }
  if (!entry.directoryExists) {
    if (path.parts.size() == 1) return MissingRoot(path.drive);
    Failure failure = HostFailure(ENOENT, dir->host);
    failure.code = kPathNotFound;
    return failure;
  }
  if (!entry.found && purpose == PathPurpose::kExisting) {
    return HostFailure(ENOENT, JoinHost(dir->host, name));
  }
  if (entry.found && entry.kind == EntryKind::kDirectory && purpose == PathPurpose::kCreate) {
    return HostFailure(EISDIR, JoinHost(dir->host, entry.name));
  }
  if (kind) *kind = entry.found ? entry.kind : EntryKind::kNew;
  *hostPath = JoinHost(dir->host, entry.found ? entry.name : name);
  Observe(*hostPath);
  return {};
}

Failure DosPathResolver::TryExisting(std::string_view dosPath, Attempt attempt) {
  AbsoluteDosPath path;
  if (Failure failure = Absolute(dosPath, &path)) return failure;
  if (NamesDirectory(dosPath, path)) {
    std::string host;
    if (Failure failure = Resolve(dosPath, PathPurpose::kExisting, &host)) return failure;
    return HostFailure(EISDIR, host);
  }
  const size_t depth = path.parts.size() - 1;
  const std::string& name = path.parts.back();
  std::string tried;
  int triedErr = 0;
  const Directory* dir = CachedDirectory(path, depth);
  if (!dir) {
    // Its directory is not known yet: the whole path as spelled, from the deepest
    // directory above that is known, is one call where the names are spelled as on the
    // host; the components are looked up only when it fails.
    size_t known = depth;
    const Directory* above = nullptr;
    while (known > 0 && !above) {
      above = CachedDirectory(path, --known);
      if (above && above->failure) above = nullptr;
    }
    tried = above ? above->host : drives_.Root(path.drive);
    for (size_t i = known; i < path.parts.size(); ++i) tried = JoinHost(tried, path.parts[i]);
    Observe(tried);
    triedErr = attempt(tried);
    if (triedErr == 0) return {};
    if (triedErr != ENOENT && triedErr != ENOTDIR) return HostFailure(triedErr, tried);
    if (Failure failure = DirectoryOf(path, depth, &dir)) return failure;
  }
  if (dir->failure) return dir->failure;
  const std::string exact = JoinHost(dir->host, name);
  if (exact == tried && triedErr != ENOENT) return HostFailure(triedErr, exact);
  FoundEntry entry;
  if (Failure failure = FindEntry(dir->host, name, {attempt, false}, tried, &entry)) {
    return failure;
  }
  if (entry.probed) return {};
  if (!entry.directoryExists) {
    if (path.parts.size() == 1) return MissingRoot(path.drive);
    Failure failure = HostFailure(ENOENT, dir->host);
    failure.code = kPathNotFound;
    return failure;
  }
  if (!entry.found) return HostFailure(ENOENT, exact);
  const std::string host = JoinHost(dir->host, entry.name);
  if (entry.kind == EntryKind::kDirectory) return HostFailure(EISDIR, host);
  Observe(host);
  const int err = attempt(host);
  return err == 0 ? Failure{} : HostFailure(err, host);
}

void DosPathResolver::NoteCreated(const std::string& hostPath, EntryKind kind) {
  // Not a structured binding: clang before 16 cannot capture one in a lambda.
  const auto split = SplitHostPath(hostPath);
  const auto& dir = split.first;
  const auto& name = split.second;
  listings_.Write(dir, [&name, kind](std::unique_ptr<Listing>* listing) {
    if (!listing) return 0;
    std::vector<Entry>& entries = (*listing)->entries;
    auto it =
        std::lower_bound(entries.begin(), entries.end(), name,
                         [](const Entry& e, const std::string& n) { return DosLess(e.name, n); });
    for (; it != entries.end() && !DosLess(name, it->name); ++it) {
      if (it->name == name) {
        it->kind = kind;
        return 0;
      }
    }
    entries.insert(it, {name, kind});
    return 0;
  });
}

void DosPathResolver::NoteRemoved(const std::string& hostPath) {
  const auto split = SplitHostPath(hostPath);
  const auto& dir = split.first;
  const auto& name = split.second;
  listings_.Write(dir, [&name](std::unique_ptr<Listing>* listing) {
    if (listing) std::erase_if((*listing)->entries, [&](const Entry& e) { return e.name == name; });
    return 0;
  });
}

}  // namespace tamzo
