// SPDX-License-Identifier: MIT
#include "platform/real_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/commit_journal.h"
#include "platform/host_calls.h"
#include "platform/program_end.h"
#include "platform/worker_thread.h"

namespace tamzo {
namespace {

Failure FromErrno(int err, const std::string& hostPath) {
  return HostFailure(err, hostPath);
}

// Every open is without waiting: a FIFO would wait in open for its other end.
int OpenFlags(OpenMode mode, Create create) {
  int flags = O_CLOEXEC | O_NONBLOCK;
  switch (mode) {
    case OpenMode::kRead:
      flags |= O_RDONLY;
      break;
    case OpenMode::kReadWrite:
    case OpenMode::kReadWriteOrRead:
      flags |= O_RDWR;
      break;
    case OpenMode::kAppend:
      flags |= O_WRONLY | O_APPEND;
      break;
  }
  if (create == Create::kYes) flags |= O_CREAT;
  return flags;
}

// What an open file is, in *info; anything but a regular file is refused: a FIFO or a
// device would stall the run or feed it without end.
Failure RegularFile(int fd, std::string_view dosPath, const std::string& host, struct stat* info) {
  if (fstat(fd, info) != 0) return FromErrno(errno, host);
  if (S_ISDIR(info->st_mode)) return FromErrno(EISDIR, host);
  if (const char* other = OtherKindOf(info->st_mode)) return NotRegularFile(dosPath, other, host);
  return {};
}

// An open refused for writing to a FIFO without a reader (or a device not there) says
// what the name is.
Failure OpenFailure(std::string_view dosPath, int err, const std::string& host) {
  struct stat info {};
  if (err == ENXIO && stat(host.c_str(), &info) == 0) {
    if (const char* other = OtherKindOf(info.st_mode)) return NotRegularFile(dosPath, other, host);
  }
  return FromErrno(err, host);
}

std::string DirectoryOf(const std::string& hostPath) {
  return SplitHostPath(hostPath).first;
}

std::string NameOf(const std::string& hostPath) {
  return SplitHostPath(hostPath).second;
}

}  // namespace

RealFileSystem::RealFileSystem(DriveMap drives, std::string hostCwd)
    : paths_(std::move(drives), std::move(hostCwd)), pid_(getpid()) {}

RealFileSystem::~RealFileSystem() {
  for (auto& [id, file] : files_) {
    if (file.fd >= 0) close(file.fd);
    if (!file.tempPath.empty()) {
      // A killed run leaves its files; the next run's sweep removes them.
      if (!abandoned_) unlink(file.tempPath.c_str());
      NoteTempGone(file.tempPath);
    }
  }
}

void RealFileSystem::Unlink(const std::string& hostPath) {
  NoteTempGone(hostPath);
  if (abandoned_) return;  // a killed run removes nothing
  if (unlink(hostPath.c_str()) == 0) paths_.NoteRemoved(hostPath);
}

FileId RealFileSystem::Remember(OpenFile file) {
  FileId id = next_++;
  files_.emplace(id, std::move(file));
  return id;
}

Failure RealFileSystem::Lookup(FileId id, OpenFile** file) {
  auto found = files_.find(id);
  if (found == files_.end() || found->second.fd < 0) {
    return {kBadFileNameOrNumber, ""};
  }
  *file = &found->second;
  return {};
}

Failure RealFileSystem::Open(std::string_view dosPath, OpenMode mode, Create create, FileId* id) {
  ThrowIfInterrupted();
  std::string host;
  EntryKind kind = EntryKind::kUnknown;
  PathPurpose purpose = create == Create::kYes ? PathPurpose::kCreate : PathPurpose::kExisting;
  if (Failure failure = paths_.Resolve(dosPath, purpose, &host, &kind)) return failure;
  if (kind == EntryKind::kDirectory) return FromErrno(EISDIR, host);
  int fd;
  do {
    fd = open(host.c_str(), OpenFlags(mode, create), 0666);
  } while (fd < 0 && Interrupted(errno));
  if (fd < 0 && mode == OpenMode::kReadWriteOrRead &&
      (errno == EACCES || errno == EPERM || errno == EROFS)) {
    mode = OpenMode::kRead;
    fd = open(host.c_str(), OpenFlags(mode, create), 0666);
  }
  if (fd < 0) return OpenFailure(dosPath, errno, host);
  OpenFile file;
  file.fd = fd;
  file.hostPath = host;
  file.readOnly = mode == OpenMode::kRead;
  // The listing already tells regular files; only names it could not type are looked
  // at once more.
  if (kind == EntryKind::kUnknown) {
    struct stat info {};
    if (Failure failure = RegularFile(fd, dosPath, host, &info)) {
      close(fd);
      return failure;
    }
    file.lengthKnown = true;
    file.length = static_cast<uint64_t>(info.st_size);
  }
  if (LockConflicts(fd, mode)) {
    close(fd);
    return {kPermissionDenied, "", host, 0};
  }
  if (kind == EntryKind::kNew) paths_.NoteCreated(host);
  *id = Remember(std::move(file));
  return {};
}

Failure RealFileSystem::Read(FileId id, uint64_t offset, void* buffer, size_t n, size_t* got) {
  ThrowIfInterrupted();
  OpenFile* file = nullptr;
  if (Failure failure = Lookup(id, &file)) return failure;
  size_t total = 0;
  char* out = static_cast<char*>(buffer);
  while (total < n) {
    ssize_t r = pread(file->fd, out + total, n - total, static_cast<off_t>(offset + total));
    if (r < 0) {
      if (Interrupted(errno)) continue;
      return FromErrno(errno, file->hostPath);
    }
    total += static_cast<size_t>(r);
    // A regular file comes back short only at its end.
    if (r == 0 || total < n) break;
  }
  *got = total;
  return {};
}

Failure RealFileSystem::WriteAt(FileId id, uint64_t offset, const void* data, size_t n) {
  ThrowIfInterrupted();
  OpenFile* file = nullptr;
  if (Failure failure = Lookup(id, &file)) return failure;
  ssize_t w;
  do {
    w = pwrite(file->fd, data, n, static_cast<off_t>(offset));
  } while (w < 0 && Interrupted(errno));
  if (w < 0) return FromErrno(errno, file->hostPath);
  if (static_cast<size_t>(w) != n) return FromErrno(ENOSPC, file->hostPath);
  return {};
}

Failure RealFileSystem::Append(FileId id, const void* data, size_t n) {
  ThrowIfInterrupted();
  OpenFile* file = nullptr;
  if (Failure failure = Lookup(id, &file)) return failure;
  const char* in = static_cast<const char*>(data);
  size_t total = 0;
  while (total < n) {
    ssize_t w = write(file->fd, in + total, n - total);
    if (w < 0) {
      if (Interrupted(errno)) continue;
      return FromErrno(errno, file->hostPath);
    }
    total += static_cast<size_t>(w);
  }
  return {};
}

Failure RealFileSystem::Length(FileId id, uint64_t* length) {
  OpenFile* file = nullptr;
  if (Failure failure = Lookup(id, &file)) return failure;
  // A file opened for reading is measured once.
  if (file->readOnly && file->lengthKnown) {
    *length = file->length;
    return {};
  }
  struct stat info {};
  if (fstat(file->fd, &info) != 0) return FromErrno(errno, file->hostPath);
  file->lengthKnown = true;
  file->length = static_cast<uint64_t>(info.st_size);
  *length = static_cast<uint64_t>(info.st_size);
  return {};
}

Failure RealFileSystem::Size(std::string_view dosPath, uint64_t* size) {
  ThrowIfInterrupted();
  GatheredFile file;
  if (Failure failure = Gather(dosPath, true, 0, 0, &file, nullptr)) return failure;
  *size = file.size;
  return {};
}

namespace {

// Empties out for a file gathered afresh, keeping the room of its texts.
void ResetGathered(std::string_view dosPath, bool sizeOnly, GatheredFile* out) {
  out->dosPath.assign(dosPath);
  out->sizeOnly = sizeOnly;
  out->size = 0;
  out->bytes.clear();
  out->complete = false;
  out->sizeKnown = true;
  out->hostPath.clear();
  out->callsNs = 0;
  out->calls = 0;
  out->closeNs = 0;
}

}  // namespace

Failure RealFileSystem::Gather(std::string_view dosPath, bool sizeOnly, uint64_t offset,
                               size_t maxBytes, GatheredFile* out, DosPathResolver::Memo* memo) {
  ResetGathered(dosPath, sizeOnly, out);
  return sizeOnly ? GatherSize(dosPath, out, memo)
                  : GatherBytes(dosPath, offset, maxBytes, out, memo);
}

Failure RealFileSystem::GatherSize(std::string_view dosPath, GatheredFile* out,
                                   DosPathResolver::Memo* memo) {
  const uint64_t started = MonotonicNs();
  const char* other = nullptr;  // what the name is, when it is no file
  Failure failure = paths_.TryExisting(
      dosPath,
      [&](const std::string& host) {
        struct stat info {};
        if (stat(host.c_str(), &info) != 0) return errno;
        if (S_ISDIR(info.st_mode)) return EISDIR;
        other = OtherKindOf(info.st_mode);
        out->hostPath.assign(host);
        out->size = static_cast<uint64_t>(info.st_size);
        return 0;
      },
      memo);
  out->callsNs = MonotonicNs() - started;
  out->calls = 1;
  // The stat tells for nothing: a FIFO or a device measured is named as one opened.
  if (!failure && other) return NotRegularFile(dosPath, other, out->hostPath);
  return failure;
}

Failure RealFileSystem::GatherBytes(std::string_view dosPath, uint64_t offset, size_t maxBytes,
                                    GatheredFile* out, DosPathResolver::Memo* memo) {
  const uint64_t started = MonotonicNs();
  bool locked = false;
  uint64_t closeNs = 0;
  // Opened without waiting: a FIFO's open would wait for a writer, and its pread then
  // fails, so it is not gathered and the scan's own open names it. Telling a device
  // from a file here would cost every file a call; one that reads like a file
  // (/dev/zero through a link) is read as one.
  auto attempt = [&](const std::string& host) {
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    out->hostPath.assign(host);
    int err = 0;
    if (LockConflicts(fd, OpenMode::kRead)) {
      locked = true;
    } else {
      err = ReadUpTo(fd, offset, maxBytes, &out->bytes);
    }
    const uint64_t read = MonotonicNs();
    close(fd);
    closeNs = MonotonicNs() - read;
    return err;
  };
  Failure failure = paths_.TryExisting(dosPath, attempt, memo);
  out->closeNs = closeNs;
  out->callsNs = MonotonicNs() - started - closeNs;
  out->calls = closeNs ? 3 : 1;  // the open, the lock check and the read
  if (locked) return {kPermissionDenied, "", out->hostPath, 0};
  if (failure) return failure;
  // A read that comes back short shows the end, and so the length; when the bytes asked
  // for are all there, the length is taken only if someone asks.
  if (out->bytes.size() < maxBytes) {
    out->size = offset + out->bytes.size();
    out->complete = offset == 0;
  } else {
    out->sizeKnown = false;
  }
  return {};
}

// Only a file read past what was gathered is opened again: there the one call that
// tells a device is worth it.
Failure RealFileSystem::OpenGathered(const GatheredFile& gathered, FileId* id) {
  const std::string& hostPath = gathered.hostPath;
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return FromErrno(errno, hostPath);
  struct stat info {};
  if (Failure failure = RegularFile(fd, gathered.dosPath, hostPath, &info)) {
    close(fd);
    return failure;
  }
  OpenFile file;
  file.fd = fd;
  file.hostPath = hostPath;
  file.readOnly = true;
  *id = Remember(std::move(file));
  return {};
}

Failure RealFileSystem::StatFile(std::string_view dosPath, HostFileInfo* info) {
  return paths_.TryExisting(dosPath, [&](const std::string& host) {
    struct stat found {};
    if (stat(host.c_str(), &found) != 0) return errno;
    *info = InfoOf(found);
    return 0;
  });
}

void RealFileSystem::Close(FileId id) {
  auto found = files_.find(id);
  if (found == files_.end()) return;
  if (found->second.fd >= 0) close(found->second.fd);
  found->second.fd = -1;
  if (found->second.tempPath.empty()) files_.erase(found);
}

void RealFileSystem::CloseAll() {
  for (auto it = files_.begin(); it != files_.end();) {
    if (it->second.fd >= 0) close(it->second.fd);
    it->second.fd = -1;
    it = it->second.tempPath.empty() ? files_.erase(it) : std::next(it);
  }
}

bool RealFileSystem::Exists(std::string_view dosPath) {
  std::string host;
  if (paths_.Resolve(dosPath, PathPurpose::kExisting, &host)) return false;
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode) && !LockConflicts(fd, OpenMode::kRead);
  close(fd);
  return ok;
}

Failure RealFileSystem::Remove(std::string_view dosPath) {
  ThrowIfInterrupted();
  std::string host;
  if (Failure failure = paths_.Resolve(dosPath, PathPurpose::kExisting, &host)) return failure;
  if (unlink(host.c_str()) != 0) return FromErrno(errno, host);
  paths_.NoteRemoved(host);
  return {};
}

Failure RealFileSystem::CreateTemp(std::string_view dosPath, FileId* id) {
  ThrowIfInterrupted();
  std::string final;
  if (Failure failure = paths_.Resolve(dosPath, PathPurpose::kCreate, &final)) return failure;
  unsigned serial = NextTempSerial();
  std::string temp = JoinHost(DirectoryOf(final), TempNameFor(NameOf(final), pid_, serial));
  int fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return FromErrno(errno, temp);
  NoteLiveTemp(temp);
  // The replacement keeps the permissions of the file it replaces, so the board can
  // still read the new menu.
  struct stat old {};
  if (stat(final.c_str(), &old) == 0) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Only the owner's group can be kept by an ordinary user; the mode still is.
    }
    fchmod(fd, old.st_mode & 07777);
  }
  OpenFile file;
  file.fd = fd;
  file.tempPath = temp;
  file.hostPath = temp;
  file.finalPath = final;
  file.serial = serial;
  *id = Remember(std::move(file));
  return {};
}

HostReplacement RealFileSystem::FinishTemp(FileId id) {
  auto found = files_.find(id);
  if (found == files_.end()) return {};
  OpenFile& file = found->second;
  if (file.fd >= 0) {
    // The disk starts writing it now, while the run goes on, so that the commit's fsync
    // mostly finds it written. Only a hint: the fsync still decides.
    sync_file_range(file.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    close(file.fd);
  }
  file.fd = -1;
  return {file.tempPath, file.finalPath, "", file.serial};
}

void RealFileSystem::DiscardTemp(FileId id) {
  auto found = files_.find(id);
  if (found == files_.end()) return;
  if (found->second.fd >= 0) close(found->second.fd);
  // A temporary file that was put in place no longer has its temporary name.
  if (!found->second.tempPath.empty()) Unlink(found->second.tempPath);
  files_.erase(found);
}

Failure RealFileSystem::HostPath(std::string_view dosPath, PathPurpose purpose, std::string* host) {
  return paths_.Resolve(dosPath, purpose, host);
}

Failure RealFileSystem::StartThread(std::function<void()> body, WorkerThread* thread) {
  return StartWorker(std::move(body), thread);
}

}  // namespace tamzo
