// SPDX-License-Identifier: MIT
#include "platform/dos_path_resolver.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace tamzo {
namespace {

// Maps DOS paths to host files where letter case counts, and remembers what it looked up. Resolve
// makes a path absolute, walks its directories through DirectoryOf and finds the last name with
// FindEntry; TryExisting can attempt the path as spelled first and take that walk only after a
// miss. A lookup prefers the exact spelling, then upper case, then another that differs only in
// case. listings_ holds directory contents and directories_ the walked directories; Memo keeps
// pointers into the latter, so entries must stay where they are. NoteCreated and NoteRemoved carry
// changes into listings already read.
std::string RealPathOf(const std::string& hostPath) {
  char buffer[PATH_MAX];
  return realpath(hostPath.c_str(), buffer) ? std::string(buffer) : std::string();
}

}  // namespace

DosPathResolver::DosPathResolver(DriveMap drives, std::string hostCwd)
    : drives_(std::move(drives)), cwd_(std::move(hostCwd)) {
  std::optional<std::string> dos = DosOfHost(cwd_);
  // A working directory reached through a symbolic link may lie on a drive only under its real
  // path, so that is tried second.
  if (!dos) dos = DosOfHost(RealPathOf(cwd_));
  if (dos) {
    ParseAbsolute(*dos, &cwdDos_);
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
    if (real.empty() || real == root || !IsInsideHost(normal, real)) continue;
    // With root "/srv/pcb" linking to "/mnt/pcb", "/mnt/pcb/GEN" becomes "/srv/pcb/GEN" before it
    // is mapped. For a real path of "/" nothing is cut, or the leading slash would be lost.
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
  // Except for a root, the normalised text has no trailing separator, so the last name goes
  // through FindEntry and its kind is learnt, instead of being taken for a directory on its
  // spelling alone.
  Failure failure = Resolve(path.Text(), PathPurpose::kExisting, &host, &kind);
  struct stat info {};
  // A listing reports a symbolic link as kUnknown; stat follows it and decides.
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
  return ListEntries(dosDir, false, names);
}

Failure DosPathResolver::ListDirectories(std::string_view dosDir, std::vector<std::string>* names) {
  return ListEntries(dosDir, true, names);
}

Failure DosPathResolver::ListEntries(std::string_view dosDir, bool directories,
                                     std::vector<std::string>* names) {
  names->clear();
  AbsoluteDosPath path;
  if (Failure failure = Absolute(dosDir, &path)) return failure;
  std::string host;
  if (Failure failure = Resolve(path.Text(), PathPurpose::kExisting, &host)) return failure;
  const Listing* listing = nullptr;
  if (Failure failure = ListingOf(host, &listing)) return failure;
  // The entries are walked inside Read because NoteCreated and NoteRemoved change them inside
  // Write; the callback's own argument is not needed, as listing already points to the entries.
  listings_.Read(host, [&](const std::unique_ptr<Listing>*) {
    for (const Entry& entry : listing->entries) {
      if ((entry.kind == EntryKind::kDirectory) == directories) names->push_back(entry.name);
    }
    return 0;
  });
  return {};
}

char DosPathResolver::CurrentDrive() const {
  return cwdDos_.drive;
}

char DosPathResolver::DriveOf(std::string_view dosPath) const {
  if (HasDriveLetter(dosPath)) {
    return static_cast<char>(FoldAscii(static_cast<unsigned char>(dosPath[0])));
  }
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
  return MakeAbsolute(cwdDos_, drives_, dosPath, absolute);
}

Failure DosPathResolver::AbsoluteFrom(std::string_view dosDir, std::string_view dosPath,
                                      AbsoluteDosPath* absolute) const {
  AbsoluteDosPath from;
  // dosDir must stand on its own, or the result would depend on cwdDos_. From "C:\PCB\NODE1",
  // "..\GEN" gives "C:\PCB\GEN".
  if (!HasDriveLetter(dosDir) || !IsRooted(dosDir.substr(2))) {
    return {kBadFileName, std::string(dosDir) + " is no DOS directory with its drive"};
  }
  if (Failure failure = MakeAbsolute(cwdDos_, drives_, dosDir, &from)) return failure;
  return MakeAbsolute(from, drives_, dosPath, absolute);
}

const DosPathResolver::Entry* DosPathResolver::Listing::Find(std::string_view name) const {
  // entries is sorted by DosLess, so names equal but for case stand side by side and the loop
  // visits just that run.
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
  // Asked for "Cnfn" where "cnfn" and "CNFN" exist, this gives "CNFN"; with neither the exact nor
  // the upper-case name, the first of the run.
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
    // readdir returns null both at the end and on an error; only errno tells them apart, so it
    // must start at 0.
    errno = 0;
    while (dirent* entry = readdir(dir)) {
      std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      EntryKind kind = entry->d_type == DT_DIR   ? EntryKind::kDirectory
                       : entry->d_type == DT_REG ? EntryKind::kFile
                                                 : EntryKind::kUnknown;
      fresh->entries.push_back({std::string(name), kind});
    }
    // Saved before closedir can change it. After an error the partial listing is dropped, not
    // remembered, as names it lacks would look missing.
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

// Looks for name in hostDir and reports what it saw through found; a returned failure means that
// the lookup gave no answer. A cached listing answers alone, without probing the disk. Otherwise
// up to two spellings are probed, and only then is the whole directory read. probed says that
// probe.attempt has already succeeded, so the caller need not attempt again; from a listing it
// stays false.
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
    // Only a missing name moves on to the next spelling. ENOTDIR counts as missing when the caller
    // asks for it; anything else, such as a refused access, ends the lookup.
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
  // Depth 2 of "C:\pcb\gen\X" gives "C\PCB\GEN", depth 0 just "C". Spellings that differ only in
  // case share a key, and depth may not exceed the number of parts.
  std::string key(1, path.drive);
  for (size_t i = 0; i < depth; ++i) {
    key += '\\';
    key += DosUpper(path.parts[i]);
  }
  return key;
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

const DosPathResolver::Directory* DosPathResolver::DeepestKnown(const AbsoluteDosPath& path,
                                                                size_t* depth) const {
  // One that was missing is looked for again.
  const Directory* above = nullptr;
  // Searches upwards from one level above *depth. It ends with the level that was found, or with
  // null and 0, where the caller starts at the drive's root.
  while (*depth > 0 && !above) {
    above = CachedDirectory(path, --*depth);
    if (above && above->failure) above = nullptr;
  }
  return above;
}

// Finds the host directory for the first depth components, going down from the deepest one
// remembered. There are two ways to fail: a returned failure means that the lookup itself broke
// and no answer is remembered for that component, while a missing directory returns success with
// the failure inside *out, and is remembered. Callers must check both.
Failure DosPathResolver::DirectoryOf(const AbsoluteDosPath& path, size_t depth,
                                     const Directory** out) {
  if ((*out = CachedDirectory(path, depth))) return {};
  size_t known = depth;
  const Directory* above = DeepestKnown(path, &known);
  std::string host = above ? above->host : drives_.Root(path.drive);
  for (size_t i = known; i < depth; ++i) {
    StatProbe stat;
    FoundEntry entry;
    if (Failure failure = FindEntry(host, path.parts[i], {stat, true, &stat.kind}, "", &entry)) {
      return failure;
    }
    if (!entry.found) {
      // Names the path up to the component that failed: for "C:\PCB\GEN\SUB" without GEN, the
      // message says "C:\PCB\GEN".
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

// Gives the host path for a DOS path. purpose decides what may be absent: kExisting needs the last
// name to exist, while kCreate also accepts a new name in a directory that exists. *hostPath is
// written only on success; *kind is reset first.
Failure DosPathResolver::Resolve(std::string_view dosPath, PathPurpose purpose,
                                 std::string* hostPath, EntryKind* kind) {
  if (kind) *kind = EntryKind::kUnknown;
  AbsoluteDosPath path;
  if (Failure failure = Absolute(dosPath, &path)) return failure;
  const bool namesDirectory = NamesDirectory(dosPath, path);
  const Directory* dir = nullptr;
  // parts is not empty in the second case, as NamesDirectory is true for a root, so the
  // subtraction cannot wrap.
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
  // DirectoryOf may answer from memory, so a directory that is gone can show up only here. With a
  // single component that directory is the drive's root.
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
  // An existing file keeps its spelling: creating "cnfn" where only "CNFN" exists gives the path
  // of "CNFN". Only a new file gets the name as written.
  if (kind) *kind = entry.found ? entry.kind : EntryKind::kNew;
  *hostPath = JoinHost(dir->host, entry.found ? entry.name : name);
  Observe(*hostPath);
  return {};
}

namespace {

// Where an absolute DOS path's name starts (after its last separator); npos for one
// without its drive and root, whose meaning depends on the current directory.
size_t NameStart(std::string_view dosPath) {
  if (!HasDriveLetter(dosPath) || !IsRooted(dosPath.substr(2))) return std::string_view::npos;
  return dosPath.find_last_of("\\/") + 1;
}

}  // namespace

std::string_view DosPathResolver::Memo::NameIn(std::string_view dosPath) const {
  // The comparison is by exact bytes, so "c:\pcb\X" does not match a remembered "C:\PCB\" and
  // takes the full way. The <= leaves out the bare directory, which has no name after it.
  if (dosDir.empty() || dosPath.size() <= dosDir.size() ||
      dosPath.compare(0, dosDir.size(), dosDir) != 0) {
    return {};
  }
  // A name as MakeAbsolute keeps it: one component, neither "." nor "..", no NUL; and
  // none that NamesDirectory reads as a drive.
  const std::string_view name = dosPath.substr(dosDir.size());
  if (name.find_first_of(std::string_view("\\/\0", 3)) != std::string_view::npos || name == "." ||
      name == ".." || HasDriveLetter(name)) {
    return {};
  }
  return name;
}

// Runs attempt on an existing file, by the shortest way that can answer: a remembered directory
// first, then one attempt on the path as spelled, then the lookup without regard to case. attempt
// returns 0 or an errno value and may be called for several spellings, so it must bear being
// called again after a failure.
Failure DosPathResolver::TryExisting(std::string_view dosPath, Attempt attempt, Memo* memo) {
  if (memo) {
    if (const std::string_view name = memo->NameIn(dosPath); !name.empty()) {
      return TryRemembered(*memo, name, attempt);
    }
    memo->Forget();
  }
  AbsoluteDosPath own;
  AbsoluteDosPath& path = memo ? memo->path : own;
  if (Failure failure = Absolute(dosPath, &path)) return failure;
  if (NamesDirectory(dosPath, path)) {
    std::string host;
    // Resolve comes first so that its own failure, such as a missing directory, is reported;
    // EISDIR is for one that was resolved.
    if (Failure failure = Resolve(dosPath, PathPurpose::kExisting, &host)) return failure;
    return HostFailure(EISDIR, host);
  }
  std::string ownTried;
  std::string& tried = memo ? memo->host : ownTried;
  const Directory* dir = CachedDirectory(path, path.parts.size() - 1);
  Failure failure;
  if (dir) {
    failure = dir->failure ? dir->failure : TryInDirectory(*dir, path, attempt, "", 0);
  } else if (const int err = TryAsSpelled(path, attempt, &tried); err != 0) {
    failure = TryAfterSpelled(path, attempt, tried, err, &dir);
  }
  const size_t nameStart = NameStart(dosPath);
  // The directory counts as found even when the file was not there: a known dir without a failure
  // is enough. Without dir, only a successful attempt proves it.
  const bool found = dir ? !dir->failure : !failure;
  if (memo && found && nameStart != std::string_view::npos) {
    memo->dosDir.assign(dosPath.substr(0, nameStart));
    memo->directory = dir;
    // Cuts the last name off and keeps the slash: "/srv/pcb/GEN/CNFN" less 4 characters is
    // "/srv/pcb/GEN/".
    if (!dir) memo->hostDir.assign(tried, 0, tried.size() - path.parts.back().size());
  }
  return failure;
}

// Builds the whole host path without checking its directories, below the deepest remembered one or
// the drive's root, and attempts it once. A file spelled as on disk thus needs no directory walk;
// the caller must still handle a miss that is due to case.
int DosPathResolver::TryAsSpelled(const AbsoluteDosPath& path, Attempt attempt,
                                  std::string* tried) {
  size_t known = path.parts.size() - 1;
  const Directory* above = DeepestKnown(path, &known);
  // Built in place: JoinHost's way, without a string for each component.
  tried->assign(above ? above->host : drives_.Root(path.drive));
  for (size_t i = known; i < path.parts.size(); ++i) {
    if (!tried->empty() && tried->back() != '/') *tried += '/';
    *tried += path.parts[i];
  }
  Observe(*tried);
  return attempt(*tried);
}

Failure DosPathResolver::TryAfterSpelled(const AbsoluteDosPath& path, Attempt attempt,
                                         const std::string& tried, int triedErr,
                                         const Directory** found) {
  // Only these two errors can mean that a part of the path is spelled otherwise on disk; others
  // are final.
  if (triedErr != ENOENT && triedErr != ENOTDIR) return HostFailure(triedErr, tried);
  if (Failure failure = DirectoryOf(path, path.parts.size() - 1, found)) return failure;
  if ((*found)->failure) return (*found)->failure;
  return TryInDirectory(**found, path, attempt, tried, triedErr);
}

Failure DosPathResolver::TryRemembered(Memo& memo, std::string_view name, Attempt attempt) {
  memo.path.parts.back().assign(name);
  if (memo.directory) return TryInDirectory(*memo.directory, memo.path, attempt, "", 0);
  memo.host.assign(memo.hostDir);
  memo.host += name;
  Observe(memo.host);
  const int err = attempt(memo.host);
  if (err == 0) return {};
  const Directory* dir = nullptr;
  Failure failure = TryAfterSpelled(memo.path, attempt, memo.host, err, &dir);
  // Where the directory was looked up, the next file takes it from there.
  if (dir && !dir->failure) {
    memo.directory = dir;
  } else if (!dir) {
    // dir stays null when the failure came before a directory was settled, so the next call starts
    // afresh.
    memo.Forget();
  }
  return failure;
}

Failure DosPathResolver::TryInDirectory(const Directory& dir, const AbsoluteDosPath& path,
                                        Attempt attempt, const std::string& tried,
                                        int triedErr) {
  const std::string& name = path.parts.back();
  const std::string exact = JoinHost(dir.host, name);
  // Only ENOTDIR can arrive here from TryAfterSpelled, which has already returned the other
  // errors, and the same path is not attempted again. Callers that attempted nothing pass an empty
  // tried, which matches no path.
  if (exact == tried && triedErr != ENOENT) return HostFailure(triedErr, exact);
  FoundEntry entry;
  if (Failure failure = FindEntry(dir.host, name, {attempt, false}, tried, &entry)) {
    return failure;
  }
  if (entry.probed) return {};
  if (!entry.directoryExists) {
    if (path.parts.size() == 1) return MissingRoot(path.drive);
    Failure failure = HostFailure(ENOENT, dir.host);
    failure.code = kPathNotFound;
    return failure;
  }
  if (!entry.found) return HostFailure(ENOENT, exact);
  const std::string host = JoinHost(dir.host, entry.name);
  if (entry.kind == EntryKind::kDirectory) return HostFailure(EISDIR, host);
  Observe(host);
  const int err = attempt(host);
  return err == 0 ? Failure{} : HostFailure(err, host);
}

// Adds an entry to the listing of its directory if that was read before; otherwise there is
// nothing to update. hostPath must spell the directory as the lookup did, because that text is the
// key.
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
    // it stands after the names that differ only in case, so the order that Find relies on holds.
    entries.insert(it, {name, kind});
    return 0;
  });
}

void DosPathResolver::NoteRemoved(const std::string& hostPath) {
  const auto split = SplitHostPath(hostPath);
  const auto& dir = split.first;
  const auto& name = split.second;
  listings_.Write(dir, [&name](std::unique_ptr<Listing>* listing) {
    // Only the exact spelling goes; a "cnfn" beside a removed "CNFN" stays.
    if (listing) std::erase_if((*listing)->entries, [&](const Entry& e) { return e.name == name; });
    return 0;
  });
}

}  // namespace tamzo
