// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/ascii.h"
#include "platform/drive_map.h"
#include "platform/failure.h"
#include "platform/mutex.h"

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
  /// Does attempt on an existing file, where Resolve would find it, trying each host path
  /// once with the call that needs it: the exact spelling (the whole path where its
  /// directory is not known yet), then the upper-case one, and only then what the
  /// directory's listing holds. A path that names a directory fails with EISDIR.
  Failure TryExisting(std::string_view dosPath, Attempt attempt);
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
  // A map that the gathering threads share: the keys are spread over shards of their
  // own lock, so that lookups of different names do not wait for each other. Values are
  // never removed, so a pointer to one stays good.
  template <class Value>
  class Shards {
   public:
    // The value for key, or null; with a reader lock held on its shard while f runs.
    template <class F>
    auto Read(const std::string& key, F f) const {
      const Shard& shard = Of(key);
      ReaderLock lock(shard.mutex);
      auto found = shard.map.find(key);
      return f(found == shard.map.end() ? nullptr : &found->second);
    }
    // The same with the writer's lock.
    template <class F>
    auto Write(const std::string& key, F f) {
      Shard& shard = Of(key);
      WriterLock lock(shard.mutex);
      auto found = shard.map.find(key);
      return f(found == shard.map.end() ? nullptr : &found->second);
    }
    // Adds a value unless another thread added one meanwhile; gives the one kept.
    Value* Add(std::string key, Value value) {
      Shard& shard = Of(key);
      WriterLock lock(shard.mutex);
      return &shard.map.try_emplace(std::move(key), std::move(value)).first->second;
    }

   private:
    struct Shard {
      mutable SharedMutex mutex;
      std::unordered_map<std::string, Value> map TAMZO_GUARDED_BY(mutex);
    };
    static constexpr size_t kShards = 64;
    Shard& Of(const std::string& key) { return shards_[std::hash<std::string>{}(key) % kShards]; }
    const Shard& Of(const std::string& key) const {
      return shards_[std::hash<std::string>{}(key) % kShards];
    }
    std::array<Shard, kShards> shards_;
  };
  // How a name is looked up in a directory that was not listed: each spelling is tried
  // with probe (0, or the errno), and an error other than those that say "not there"
  // ends the lookup.
  struct Probe {
    Attempt attempt;
    bool notDirectoryIsMissing;  // ENOTDIR says "not there" too
    EntryKind* kind = nullptr;   // what the probe found, when it can tell
  };
  Failure AbsoluteIn(const AbsoluteDosPath& cwd, std::string_view dosPath,
                     AbsoluteDosPath* absolute) const;
  Failure FindEntry(const std::string& hostDir, std::string_view name, const Probe& probe,
                    const std::string& tried, FoundEntry* found);
  Failure ListingOf(const std::string& hostDir, const Listing** listing);
  Failure DirectoryOf(const AbsoluteDosPath& path, size_t depth, const Directory** out);
  // The cached directory of the first depth components, or null.
  const Directory* CachedDirectory(const AbsoluteDosPath& path, size_t depth) const;
  /// The failure of a path on a drive whose host directory is missing.
  Failure MissingRoot(char drive) const;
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
  Shards<Directory> directories_;
  // Directory listings by host path; their entries change under the shard's lock.
  Shards<std::unique_ptr<Listing>> listings_;

  DriveMap drives_;
  std::string cwd_;
  AbsoluteDosPath cwdDos_;  // the current DOS directory
  bool cwdSet_ = false;     // cwdDos_ was given, not derived from cwd_
  std::function<void(const std::string&)> observer_;
  mutable Mutex observerMutex_;  // one call of the observer at a time
};

/// Splits a DOS path before its last name: the directory as written, separator
/// included ("C:\\PCB\\", "C:\\", "C:"; "." for a bare name), and the name.
std::pair<std::string, std::string> SplitDosPath(std::string_view dosPath);

/// Joins a host directory and a name.
std::string JoinHost(const std::string& dir, std::string_view name);

/// Splits a host path into its directory and its last name.
std::pair<std::string, std::string> SplitHostPath(const std::string& hostPath);

}  // namespace tamzo
