#include "platform/real_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/program_end.h"

namespace tamzo {
namespace {

Failure FromErrno(int err) {
  return {FailureCodeForErrno(err), ""};
}

int OpenFlags(OpenMode mode, Create create) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::kRead:
      flags |= O_RDONLY;
      break;
    case OpenMode::kReadWrite:
      flags |= O_RDWR;
      break;
    case OpenMode::kAppend:
      flags |= O_WRONLY | O_APPEND;
      break;
  }
  if (create == Create::kYes) flags |= O_CREAT;
  return flags;
}

std::string DirectoryOf(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

std::string NameOf(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

void SyncDirectory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

bool LockConflicts(int fd, OpenMode mode) {
  struct flock lock {};
  lock.l_type = mode == OpenMode::kRead ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  if (fcntl(fd, F_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

RealFileSystem::RealFileSystem(DriveMap drives, std::string hostCwd)
    : paths_(std::move(drives), std::move(hostCwd)) {}

RealFileSystem::~RealFileSystem() {
  for (auto& [id, file] : files_) {
    if (file.fd >= 0) close(file.fd);
    if (!file.tempPath.empty()) unlink(file.tempPath.c_str());
  }
}

FileId RealFileSystem::Remember(OpenFile file) {
  FileId id = next_++;
  files_.emplace(id, std::move(file));
  return id;
}

Failure RealFileSystem::Lookup(FileId id, OpenFile** file) {
  auto found = files_.find(id);
  if (found == files_.end() || found->second.fd < 0) return {kBadFileNameOrNumber, ""};
  *file = &found->second;
  return {};
}

Failure RealFileSystem::Open(std::string_view dosPath, OpenMode mode, Create create, FileId* id) {
  ThrowIfInterrupted();
  std::string host;
  EntryKind kind = EntryKind::kUnknown;
  PathPurpose purpose = create == Create::kYes ? PathPurpose::kCreate : PathPurpose::kExisting;
  if (Failure failure = paths_.Resolve(dosPath, purpose, &host, &kind)) return failure;
  if (kind == EntryKind::kDirectory) return {kPathFileAccess, ""};
  int fd = open(host.c_str(), OpenFlags(mode, create), 0666);
  if (fd < 0) return FromErrno(errno);
  OpenFile file;
  file.fd = fd;
  file.readOnly = mode == OpenMode::kRead;
  // The listing already tells files from directories; only names it could not type
  // are looked at once more.
  if (kind == EntryKind::kUnknown) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
      int err = S_ISDIR(info.st_mode) ? EISDIR : errno;
      close(fd);
      return FromErrno(err);
    }
    file.lengthKnown = true;
    file.length = static_cast<uint64_t>(info.st_size);
  }
  if (LockConflicts(fd, mode)) {
    close(fd);
    return {kPermissionDenied, ""};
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
      if (errno == EINTR) continue;
      return FromErrno(errno);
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
  } while (w < 0 && errno == EINTR);
  if (w < 0) return FromErrno(errno);
  if (static_cast<size_t>(w) != n) return {kDiskFull, ""};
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
      if (errno == EINTR) continue;
      return FromErrno(errno);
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
  if (fstat(file->fd, &info) != 0) return FromErrno(errno);
  file->lengthKnown = true;
  file->length = static_cast<uint64_t>(info.st_size);
  *length = static_cast<uint64_t>(info.st_size);
  return {};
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
  if (unlink(host.c_str()) != 0) return FromErrno(errno);
  paths_.NoteRemoved(host);
  return {};
}

Failure RealFileSystem::CreateTemp(std::string_view dosPath, FileId* id) {
  ThrowIfInterrupted();
  std::string final;
  if (Failure failure = paths_.Resolve(dosPath, PathPurpose::kCreate, &final)) return failure;
  std::string temp =
      JoinHost(DirectoryOf(final), "." + NameOf(final) + ".tamzo-" + std::to_string(getpid()) +
                                       "-" + std::to_string(++tempSerial_));
  int fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return FromErrno(errno);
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
  file.finalPath = final;
  *id = Remember(std::move(file));
  return {};
}

HostReplacement RealFileSystem::FinishTemp(FileId id) {
  auto found = files_.find(id);
  if (found == files_.end()) return {};
  OpenFile& file = found->second;
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  return {file.tempPath, file.finalPath, ""};
}

void RealFileSystem::DiscardTemp(FileId id) {
  auto found = files_.find(id);
  if (found == files_.end()) return;
  if (found->second.fd >= 0) close(found->second.fd);
  // A temporary file that was put in place no longer has its temporary name.
  if (!found->second.tempPath.empty()) unlink(found->second.tempPath.c_str());
  files_.erase(found);
}

Failure RealFileSystem::HostPath(std::string_view dosPath, PathPurpose purpose, std::string* host) {
  return paths_.Resolve(dosPath, purpose, host);
}

Failure RealFileSystem::ReplaceFiles(const std::vector<HostReplacement>& group, size_t* failed) {
  ThrowIfInterrupted();
  for (size_t i = 0; i < group.size(); ++i) {
    int fd = open(group[i].temp.c_str(), O_RDONLY | O_CLOEXEC);
    int synced = fd < 0 ? -1 : fsync(fd);
    int err = errno;
    if (fd >= 0) close(fd);
    if (synced != 0) {
      if (failed) *failed = i;
      return FromErrno(err);
    }
  }
  // The old files are kept under a second name until every new one is in place, so
  // that a rename that fails can put the old set back.
  std::vector<std::string> backups(group.size());
  std::vector<bool> existed(group.size());
  for (size_t i = 0; i < group.size(); ++i) {
    existed[i] = access(group[i].final.c_str(), F_OK) == 0;
    if (!existed[i]) continue;
    std::string backup = group[i].temp + ".old";
    unlink(backup.c_str());
    if (link(group[i].final.c_str(), backup.c_str()) == 0) backups[i] = backup;
  }
  Failure failure;
  size_t done = 0;
  for (; done < group.size(); ++done) {
    if (rename(group[done].temp.c_str(), group[done].final.c_str()) != 0) {
      failure = FromErrno(errno);
      if (failed) *failed = done;
      break;
    }
  }
  if (failure) {
    for (size_t j = done; j-- > 0;) {
      if (!backups[j].empty()) {
        if (rename(backups[j].c_str(), group[j].final.c_str()) == 0) backups[j].clear();
      } else if (!existed[j]) {
        unlink(group[j].final.c_str());
      }
    }
  }
  for (const std::string& backup : backups) {
    if (!backup.empty()) unlink(backup.c_str());
  }
  if (failure) return failure;
  for (const HostReplacement& r : group) {
    SyncDirectory(DirectoryOf(r.final));
    paths_.NoteCreated(r.final);
    std::erase_if(files_, [&](const auto& entry) { return entry.second.tempPath == r.temp; });
  }
  return {};
}

void RealFileSystem::RemoveHost(const std::string& hostPath) {
  if (unlink(hostPath.c_str()) == 0) paths_.NoteRemoved(hostPath);
}

}  // namespace tamzo
