#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
std::string DosUpper(std::string_view text);

/// Turns DOS paths into host paths: drives through the drive map, every component
/// matched without regard to letter case (the exact spelling first), directory
/// listings cached for the run.
class DosPathResolver {
 public:
  DosPathResolver(DriveMap drives, std::string hostCwd);

  /// Resolves a DOS path; on success *hostPath is the host file to use.
  Failure Resolve(std::string_view dosPath, PathPurpose purpose, std::string* hostPath,
                  EntryKind* kind = nullptr);
  /// The drive of paths without a letter: the one holding the working directory,
  /// else the first listed; 0 when no drive is mapped.
  char CurrentDrive() const;
  /// The drive a DOS path names (its letter or the current drive), 0 for a relative path.
  char DriveOf(std::string_view dosPath) const;
  /// Whether a DOS path names a drive that is not mapped (or the map is malformed).
  bool NamesUnmappedDrive(std::string_view dosPath) const;
  /// Keeps the cached listings true after the program creates or removes a file.
  void NoteCreated(const std::string& hostPath);
  void NoteRemoved(const std::string& hostPath);
  /// The drive map in use.
  const DriveMap& Drives() const { return drives_; }
  /// The working directory that relative paths start from.
  const std::string& HostCwd() const { return cwd_; }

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
    const Listing* listing = nullptr;  // of host, once looked at
  };
  const Listing& ListingOf(const std::string& hostDir);
  Failure BaseOf(std::string_view& rest, std::string* base) const;
  Directory& DirectoryOf(std::string_view dirPart);

  // Resolved directories by their upper-cased DOS spelling: a board of thousands of
  // conferences keeps its lists in a few hundred directories.
  std::unordered_map<std::string, Directory> directories_;

  DriveMap drives_;
  std::string cwd_;
  std::unordered_map<std::string, std::unique_ptr<Listing>> cache_;
};

/// Joins a host directory and a name.
std::string JoinHost(const std::string& dir, std::string_view name);

}  // namespace tamzo
