// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_path_resolver.h"
#include "platform/failure.h"
#include "platform/gathered_file.h"
#include "platform/worker_thread.h"

namespace tamzo {

/// How a file is opened. Every open is deny-none: no lock is taken, but a lock that
/// another process holds against this access refuses the open (permission denied).
enum class OpenMode {
  kRead,       ///< reading; refused while another process holds a write lock
  kReadWrite,  ///< reading and writing; refused while another process holds any lock
  kAppend,     ///< writing at the end; refused like kReadWrite
  /// reading and writing, or reading only where writing is refused (shared program
  /// files on a read-only mount)
  kReadWriteOrRead,
};

/// Whether an open creates a missing file.
enum class Create { kNo, kYes };

/// How a run writes a file, for a check that writes nothing (FileSystem::CheckWritable).
enum class WriteKind {
  kReplace,  ///< a new file made beside it and renamed over it: its directory is written
  kInPlace,  ///< written where it is, or created when missing: the file, or its directory
};

/// A handle of an open file.
using FileId = int;

/// A finished temporary file and the file it is to replace, as host paths.
struct HostReplacement {
  std::string temp;
  std::string final;
  std::string name;     ///< the DOS name, for messages
  unsigned serial = 0;  ///< of the temporary name
  bool synced = false;  ///< made durable already, so the commit need not sync it again
};

/// What is at a name: as lstat tells it for InspectHost (a link is not followed), as
/// stat tells it for StatFile.
struct HostFileInfo {
  enum class Kind { kMissing, kRegular, kOther };  ///< kOther: a link, directory, FIFO...
  Kind kind = Kind::kMissing;
  uint64_t device = 0, inode = 0, size = 0;
  uint64_t links = 0;                     ///< the names the file has
  int64_t modifiedNs = 0, changedNs = 0;  ///< the times of the last change of data and status
};

/// Why the host refused access to a path, as far as it can tell: the file or directory
/// to blame (a name that is not there is its directory's to make), what of it the run's
/// user may not do, and whose it is. host is empty when nothing can be told.
struct RefusedAccess {
  std::string host;
  bool directory = false;
  std::string refused;  ///< "writable", "readable", "readable or writable" or "searchable"
  std::string user;     ///< the run's user: a name, or "uid N"
  std::string owner;    ///< the owner of host, the same way
  bool readOnlyFileSystem = false;  ///< host lies on a file system mounted read-only
};

/// The file operations of the program, on DOS paths. Abstract so that tests can
/// inject failures; RealFileSystem is the implementation on the host, and wrappers
/// (FileSystemWrapper) change a few operations of another file system.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// Opens a file, without waiting (for a FIFO's other end); a missing file is
  /// kFileNotFound unless Create::kYes, and anything but a regular file is refused
  /// (kPathFileAccess, "... is not a regular file (a FIFO)").
  virtual Failure Open(std::string_view dosPath, OpenMode mode, Create create, FileId* id) = 0;
  /// Reads up to n bytes at offset; *got < n only at the end of the file.
  virtual Failure Read(FileId id, uint64_t offset, void* buffer, size_t n, size_t* got) = 0;
  /// Writes all n bytes at offset, in one write call.
  virtual Failure WriteAt(FileId id, uint64_t offset, const void* data, size_t n) = 0;
  /// Writes all n bytes at the end of the file.
  virtual Failure Append(FileId id, const void* data, size_t n) = 0;
  /// The file's length in bytes.
  virtual Failure Length(FileId id, uint64_t* length) = 0;
  /// The length of a file that is not opened: one stat. A lock that a node holds on the
  /// file does not matter, since a size can be read under any lock.
  virtual Failure Size(std::string_view dosPath, uint64_t* size) = 0;
  /// Closes one file; unknown handles are ignored.
  virtual void Close(FileId id) = 0;
  /// Closes every open file (temporary outputs are closed but kept until discarded).
  virtual void CloseAll() = 0;
  /// True when the file can be opened for reading: not a directory, not missing,
  /// not held under a write lock by another process.
  virtual bool Exists(std::string_view dosPath) = 0;
  /// Deletes a file.
  virtual Failure Remove(std::string_view dosPath) = 0;

  /// Starts a replacement for dosPath: a temporary file in the same directory.
  virtual Failure CreateTemp(std::string_view dosPath, FileId* id) = 0;
  /// Closes a finished temporary file and gives its paths for the commit.
  virtual HostReplacement FinishTemp(FileId id) = 0;
  /// Removes a temporary file that was not put in place; after the commit put it in
  /// place, only forgets it.
  virtual void DiscardTemp(FileId id) = 0;

  // The host primitives that the commit (FileCommit) is made of, on host paths that the
  // commit derived itself: each is one step of it, so that the fault seam can reach
  // every step.
  /// Makes a file's contents durable.
  virtual Failure SyncHostFile(const std::string& host) = 0;
  /// Makes a directory's entries durable, as far as the host can.
  virtual void SyncHostDirectory(const std::string& hostDir) = 0;
  /// Gives a file a second name; never replaces an existing name.
  virtual Failure LinkHost(const std::string& from, const std::string& to) = 0;
  /// Renames a file over whatever has the new name.
  virtual Failure RenameHost(const std::string& from, const std::string& to) = 0;
  /// Removes a name.
  virtual Failure UnlinkHost(const std::string& host) = 0;
  /// What is at a name, without following a link.
  virtual Failure InspectHost(const std::string& host, HostFileInfo* info) = 0;
  /// Up to limit bytes of a file, opened without following a link and without waiting
  /// (for a FIFO's writer); *info tells what the name is, and only a regular file is read.
  /// A missing file is kFileNotFound.
  virtual Failure ReadHostFile(const std::string& host, size_t limit, std::string* bytes,
                               HostFileInfo* info) = 0;
  /// Creates a file that did not exist, holding bytes, synced.
  virtual Failure WriteNewHostFile(const std::string& host, std::string_view bytes) = 0;
  /// The names in a host directory.
  virtual Failure ListHostDirectory(const std::string& hostDir,
                                    std::vector<std::string>* names) = 0;

  /// Starts a worker thread that runs body with every signal blocked (StartWorker);
  /// kOutOfMemory when the system cannot start one. Here so that the fault seam can
  /// refuse a start.
  virtual Failure StartThread(std::function<void()> body, WorkerThread* thread) = 0;

  /// Takes a file's size (sizeOnly) or up to maxBytes of its bytes from offset, and its
  /// length, as Open for reading and Read would, lock check included, without keeping
  /// it open and without waiting (a FIFO is not read, and a measured name that is no
  /// regular file is refused as Open refuses it; telling a device from a file that is
  /// read would cost every file a call, so one that reads like a file is read). The
  /// bytes go into out's buffer, whose room is kept. What GatheringFileSystem is made
  /// of: the one operation that is safe to call from several threads at once. A thread
  /// that gathers many files may keep a memo of the last one's directory
  /// (DosPathResolver::TryExisting); null: none.
  virtual Failure Gather(std::string_view dosPath, bool sizeOnly, uint64_t offset, size_t maxBytes,
                         GatheredFile* out, DosPathResolver::Memo* memo) = 0;
  /// Opens for reading the host file that Gather found, as it is now; as with Open,
  /// anything but a regular file is refused.
  virtual Failure OpenGathered(const GatheredFile& file, FileId* id) = 0;

  /// The host path of a DOS path, for libraries that open files themselves.
  virtual Failure HostPath(std::string_view dosPath, PathPurpose purpose, std::string* host) = 0;

  /// Whether this process could write dosPath as a run does, writing nothing: the path
  /// resolves for a new file, the file (kInPlace, when it exists) or its directory is
  /// writable by this user (else the system's refusal on that host path, which
  /// WhyRefused explains), and no other process holds a lock on a file written in place
  /// (kPermissionDenied).
  virtual Failure CheckWritable(std::string_view dosPath, WriteKind kind) = 0;

  /// Whether files can be opened shared with the board's nodes (the DOS file-sharing
  /// service); always so on this system.
  virtual bool ShareInstalled() const { return true; }

  /// What is at a DOS path, a link followed (VersionOf): one stat when the name as
  /// spelled exists.
  virtual Failure StatFile(std::string_view dosPath, HostFileInfo* info) = 0;

  /// Makes a directory (its parent must exist); one that exists already is no failure.
  virtual Failure MakeDirectory(std::string_view dosDir) = 0;

  /// Makes a DOS directory the current one that relative paths start from
  /// (DosPathResolver::SetCurrentDirectory).
  virtual Failure SetCurrentDirectory(std::string_view dosDir) = 0;
  /// The names of the files of a DOS directory, as the host spells them.
  virtual Failure ListFiles(std::string_view dosDir, std::vector<std::string>* names) = 0;
  /// The names of the directories in a DOS directory, as the host spells them.
  virtual Failure ListDirectories(std::string_view dosDir, std::vector<std::string>* names) = 0;

  /// Why a host path that was refused (EACCES, EPERM, EROFS) was, for the message.
  virtual RefusedAccess WhyRefused(const std::string& host) = 0;

  /// The path resolver, for the drive facts that messages need.
  virtual const DosPathResolver& Paths() const = 0;
};

}  // namespace tamzo
