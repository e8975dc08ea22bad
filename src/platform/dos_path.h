// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ascii.h"
#include "platform/drive_map.h"
#include "platform/failure.h"

namespace tamzo {

/// What a DOS path is resolved for.
enum class PathPurpose {
  kExisting,  ///< every component must exist
  kCreate,    ///< the directories must exist; the file may be new
};

/// What the directory listing says a resolved name is.
enum class EntryKind { kUnknown, kFile, kDirectory, kNew };

/// Upper-cases the ASCII letters a-z only, as DOS folds names.
inline std::string DosUpper(std::string_view text) {
  return UpperAscii(text);
}

/// Whether a file name (with or without an extension) is one of the DOS device names
/// (CON, NUL, PRN, AUX, COM1-COM4, LPT1-LPT3, CLOCK$), which no node could open as a file.
bool IsDosDeviceName(std::string_view name);

/// Why a DOS path could not be a DOS file name, or empty when it could: DOS refuses
/// blanks, control characters and " * + , : ; < = > ? [ ] | in names ("\" and "/"
/// separate them, ":" follows a drive letter). Long names and several dots pass, as
/// boards on setups with long file names use them.
std::string DosNameFault(std::string_view path);

/// A DOS path made absolute: its drive and its components, "." dropped and ".."
/// applied, never above the drive's root.
struct AbsoluteDosPath {
  char drive = 0;
  std::vector<std::string> parts;
  /// The path as text: "C:\PCB\GEN\CNFN", "C:\" for the root.
  std::string Text() const;
};

/// Turns DOS paths into host paths: drives through the drive map, every component
/// matched without regard to letter case (the exact spelling first), directory
/// listings cached for the run. A path never leaves its drive: ".." at the root stays
/// there, and a relative path starts at the current DOS directory, which is the
/// working directory only when that lies inside a mapped drive.
class DosPathResolver {
 public:
  DosPathResolver(DriveMap drives, std::string hostCwd);

  /// Resolves a DOS path; on success *hostPath is the host file to use.
  Failure Resolve(std::string_view dosPath, PathPurpose purpose, std::string* hostPath,
                  EntryKind* kind = nullptr);
  /// The host path that a file of the exact spelling would have, found without looking
  /// at the file itself: false when its directory is missing or was listed (Resolve
  /// then knows more). The caller tries the file there and resolves fully only when it
  /// is missing, so a file of another letter case is still found.
  bool ExactCandidate(std::string_view dosPath, std::string* hostPath);
  /// The absolute form of a DOS path, resolved against the current DOS directory.
  Failure Absolute(std::string_view dosPath, AbsoluteDosPath* absolute) const;
  /// The drive of paths without a letter: the one holding the working directory,
  /// else the first listed; 0 when no drive is mapped.
  char CurrentDrive() const;
  /// The drive a DOS path names (its letter or the current drive), 0 for a relative path.
  char DriveOf(std::string_view dosPath) const;
  /// Whether a DOS path names a drive that is not mapped (or the map is malformed).
  bool NamesUnmappedDrive(std::string_view dosPath) const;
  /// The DOS form of an absolute host path inside a mapped drive ("." and ".." applied
  /// to the host path first, so that it cannot climb out of the drive).
  std::optional<std::string> DosOfHost(std::string_view hostPath) const;
  /// Keeps the cached listings true after the program creates or removes a file.
  void NoteCreated(const std::string& hostPath);
  void NoteRemoved(const std::string& hostPath);
  /// The drive map in use.
  const DriveMap& Drives() const { return drives_; }
  /// The working directory of the process, as a host path.
  const std::string& HostCwd() const { return cwd_; }
  /// Makes a DOS directory, given with its drive ("C:\PCB\NODE1"), the current one that
  /// relative paths start from, in place of the working directory. Nothing changes on
  /// failure (not such a path, an unmapped drive, no such directory).
  Failure SetCurrentDirectory(std::string_view dosDir);
  /// The current DOS directory ("C:\PCB").
  std::string CurrentDirectory() const { return cwdDos_.Text(); }
  /// Whether the current DOS directory was set, not taken from the working directory.
  bool CurrentDirectorySet() const { return cwdSet_; }
  /// The names of the entries of a DOS directory that are not directories, as the
  /// host spells them.
  Failure ListFiles(std::string_view dosDir, std::vector<std::string>* names);
  /// Tells every host path that the resolver lists or hands out (tests check that
  /// none lies outside the drives).
  void ObserveHostPaths(std::function<void(const std::string&)> observer) {
    observer_ = std::move(observer);
  }

 private:
  // One directory's entries, sorted by their DOS (upper-case) spelling: compact
  // enough for boards of a quarter of a million list files.
  struct Entry {
    std::string name;
    EntryKind kind;
  };
  struct Listing {
    bool exists = false;
    std::vector<Entry> entries;
    /// The entry for a name: the exact spelling first, else one of another case.
    const Entry* Find(std::string_view name) const;
  };
  struct Directory {
    Failure failure;
    std::string host;
  };
  // A name looked up in a directory.
  struct FoundEntry {
    bool found = false;
    bool directoryExists = false;
    std::string name;  // as the host spells it
    EntryKind kind = EntryKind::kUnknown;
  };
  Failure FindEntry(const std::string& hostDir, std::string_view name, FoundEntry* found);
  Failure ListingOf(const std::string& hostDir, const Listing** listing);
  Failure DirectoryOf(const AbsoluteDosPath& path, size_t depth, Directory** out);
  void Observe(const std::string& hostPath) const {
    if (!observer_) return;
    std::lock_guard<std::mutex> lock(observerMutex_);
    observer_(hostPath);
  }

  // Resolved directories by their upper-cased absolute DOS spelling: a board of
  // thousands of conferences keeps its lists in a few hundred directories.
  std::unordered_map<std::string, Directory> directories_;

  DriveMap drives_;
  std::string cwd_;
  AbsoluteDosPath cwdDos_;  // the current DOS directory
  bool cwdSet_ = false;     // cwdDos_ was given, not derived from cwd_
  std::unordered_map<std::string, std::unique_ptr<Listing>> cache_;
  std::function<void(const std::string&)> observer_;
  // Resolution may run on the scan's gathering threads: the caches are shared, the
  // file-system calls are made outside the lock.
  mutable std::shared_mutex mutex_;
  mutable std::mutex observerMutex_;
};

/// Splits a DOS path before its last name: the directory as written, separator
/// included ("C:\\PCB\\", "C:\\", "C:"; "." for a bare name), and the name.
std::pair<std::string, std::string> SplitDosPath(std::string_view dosPath);

/// Joins a host directory and a name.
std::string JoinHost(const std::string& dir, std::string_view name);

/// Splits a host path into its directory and its last name.
std::pair<std::string, std::string> SplitHostPath(const std::string& hostPath);

}  // namespace tamzo
