// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/dos_path.h"
#include "platform/drive_map.h"
#include "platform/failure.h"
#include "platform/mutex.h"
#include "platform/sharded_map.h"

namespace tamzo {

/// What a DOS path is resolved for.
enum class PathPurpose {
  kExisting,  ///< every component must exist
  kCreate,    ///< the directories must exist; the file may be new
};

/// What the directory listing says a resolved name is.
enum class EntryKind { kUnknown, kFile, kDirectory, kNew };

/// Turns DOS paths into host paths: drives through the drive map, every component
/// matched without regard to letter case (the exact spelling first, then the
/// upper-case one, a listing only when both are missing), directories and listings
/// cached for the run. A path never leaves its drive: ".." at the root stays
/// there, and a relative path starts at the current DOS directory, which is the
/// working directory only when that lies inside a mapped drive.
class DosPathResolver {
 public:
  DosPathResolver(DriveMap drives, std::string hostCwd);

  /// Resolves a DOS path; on success *hostPath is the host file to use.
  Failure Resolve(std::string_view dosPath, PathPurpose purpose, std::string* hostPath,
                  EntryKind* kind = nullptr);
  /// What the caller does with a host path: 0 when done, else the errno.
  class Attempt {
   public:
    // Refers to f, which outlives the call it is passed to.
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Attempt>>>
    Attempt(F&& f)  // NOLINT(google-explicit-constructor): a callable passed on
        : target_(const_cast<void*>(static_cast<const void*>(&f))),
          call_([](void* target, const std::string& host) {
            return (*static_cast<std::remove_reference_t<F>*>(target))(host);
          }) {}
    int operator()(const std::string& host) const { return call_(target_, host); }

   private:
    void* target_;
    int (*call_)(void*, const std::string&);
  };
  class Memo;
  /// Does attempt on an existing file, where Resolve would find it, trying each host path
  /// once with the call that needs it: the exact spelling (the whole path where its
  /// directory is not known yet), then the upper-case one, and only then what the
  /// directory's listing holds. A path that names a directory fails with EISDIR. With a
  /// memo, a path in the directory of the last one, spelled the same, takes that
  /// directory as it was found and tries the same host paths.
  Failure TryExisting(std::string_view dosPath, Attempt attempt, Memo* memo = nullptr);
  /// The absolute form of a DOS path, resolved against the current DOS directory.
  Failure Absolute(std::string_view dosPath, AbsoluteDosPath* absolute) const;
  /// The same as a run whose current DOS directory is dosDir (given with its drive,
  /// "C:\PCB\NODE1") resolves it.
  Failure AbsoluteFrom(std::string_view dosDir, std::string_view dosPath,
                       AbsoluteDosPath* absolute) const;
  /// The drive of paths without a letter: the one holding the working directory,
  /// else the first listed; 0 when no drive is mapped.
  char CurrentDrive() const;
  /// The drive a DOS path names (its letter or the current drive), 0 for a relative path.
  char DriveOf(std::string_view dosPath) const;
  /// Whether a DOS path names a drive that is not mapped (or the map is malformed).
  bool NamesUnmappedDrive(std::string_view dosPath) const;
  /// What is wrong with the drive of a DOS path, as the sysop mends it: a drive that
  /// is not mapped, or one whose host directory is missing; empty when nothing is.
  std::string DriveProblem(std::string_view dosPath) const;
  /// The DOS form of an absolute host path inside a mapped drive ("." and ".." applied
  /// to the host path first, so that it cannot climb out of the drive).
  std::optional<std::string> DosOfHost(std::string_view hostPath) const;
  /// Keeps the cached listings true after the program creates or removes a file.
  void NoteCreated(const std::string& hostPath, EntryKind kind = EntryKind::kFile);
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
  /// The names of the directories in a DOS directory, as the host spells them.
  Failure ListDirectories(std::string_view dosDir, std::vector<std::string>* names);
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
    /// The entry for a name: the exact spelling first, then the upper-case one, else one
    /// of another case.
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
    bool probed = false;  // the probe itself succeeded on it
  };
  // How a name is looked up in a directory that was not listed: each spelling is tried
  // with probe (0, or the errno), and an error other than those that say "not there"
  // ends the lookup.
  struct Probe {
    Attempt attempt;
    bool notDirectoryIsMissing;  // ENOTDIR says "not there" too
    EntryKind* kind = nullptr;   // what the probe found, when it can tell
  };
  Failure FindEntry(const std::string& hostDir, std::string_view name, const Probe& probe,
                    const std::string& tried, FoundEntry* found);
  Failure ListingOf(const std::string& hostDir, const Listing** listing);
  // The names of a directory's entries that are directories, or those that are not.
  Failure ListEntries(std::string_view dosDir, bool directories, std::vector<std::string>* names);
  Failure DirectoryOf(const AbsoluteDosPath& path, size_t depth, const Directory** out);
  // The failure of a path on a drive whose host directory is missing.
  Failure MissingRoot(char drive) const;
  // The cached directory of the first depth components, or null.
  const Directory* CachedDirectory(const AbsoluteDosPath& path, size_t depth) const;
  // The deepest directory found above the first *depth components (null: none, from
  // the drive's root), *depth becoming its own.
  const Directory* DeepestKnown(const AbsoluteDosPath& path, size_t* depth) const;
  // TryExisting where the file's directory is not known yet: the whole path as
  // spelled, from the deepest directory above that is known, is one call where the
  // names are spelled as on the host. Gives what attempt gave, *tried the path.
  int TryAsSpelled(const AbsoluteDosPath& path, Attempt attempt, std::string* tried);
  // TryExisting in the file's directory, found: a host path already tried is not
  // tried again.
  Failure TryInDirectory(const Directory& dir, const AbsoluteDosPath& path, Attempt attempt,
                         const std::string& tried, int triedErr);
  // TryExisting once the first try of path, as spelled, at tried failed with triedErr.
  Failure TryAfterSpelled(const AbsoluteDosPath& path, Attempt attempt, const std::string& tried,
                          int triedErr, const Directory** found);
  // TryExisting of the name in the directory that memo holds.
  Failure TryRemembered(Memo& memo, std::string_view name, Attempt attempt);
  bool Listed(const std::string& hostDir) const {
    return listings_.Read(hostDir, [](const auto* listing) { return listing != nullptr; });
  }
  void Observe(const std::string& hostPath) const {
    if (!observer_) return;
    MutexLock lock(observerMutex_);
    observer_(hostPath);
  }

  // Resolved directories by their upper-cased absolute DOS spelling: a board of
  // thousands of conferences keeps its lists in a few hundred directories.
  ShardedMap<Directory> directories_;
  // Directory listings by host path; their entries change under the shard's lock.
  ShardedMap<std::unique_ptr<Listing>> listings_;

  DriveMap drives_;
  std::string cwd_;
  AbsoluteDosPath cwdDos_;  // the current DOS directory
  bool cwdSet_ = false;     // cwdDos_ was given, not derived from cwd_
  std::function<void(const std::string&)> observer_;
  mutable Mutex observerMutex_;  // one call of the observer at a time
};

/// What a thread that tries many files keeps of the last one's directory for
/// TryExisting, so that the next file in it, spelled the same (a conference's lists), is
/// neither made absolute nor looked up again, and its host path is built in room kept
/// from the last one. Only absolute DOS directories ("C:\PCB\CONF1\") are kept.
class DosPathResolver::Memo {
 public:
  Memo() = default;

 private:
  friend class DosPathResolver;
  // The name in dosPath when its directory is the one held, else empty.
  std::string_view NameIn(std::string_view dosPath) const;
  void Forget() { dosDir.clear(); }

  std::string dosDir;    // the directory as spelled, to its last separator; empty: none held
  AbsoluteDosPath path;  // the last file's, absolute
  const Directory* directory = nullptr;  // the directory, where it was looked up
  std::string hostDir;                   // else where the file was found as spelled
  std::string host;                      // the host path tried last
};

}  // namespace tamzo
