// SPDX-License-Identifier: MIT
// The host primitives that FileCommit is made of, on host paths that the commit derived
// itself.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/host_calls.h"
#include "platform/real_file_system.h"

namespace tamzo {
namespace {

Failure FromErrno(int err, const std::string& hostPath) {
  return HostFailure(err, hostPath);
}

}  // namespace

Failure RealFileSystem::SyncHostFile(const std::string& host) {
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  int synced = fd < 0 ? -1 : fsync(fd);
  int err = errno;
  if (fd >= 0) close(fd);
  return synced == 0 ? Failure{} : FromErrno(err, host);
}

void RealFileSystem::SyncHostDirectory(const std::string& hostDir) {
  int fd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

Failure RealFileSystem::LinkHost(const std::string& from, const std::string& to) {
  if (link(from.c_str(), to.c_str()) != 0) return FromErrno(errno, to);
  paths_.NoteCreated(to);
  return {};
}

Failure RealFileSystem::RenameHost(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) != 0) return FromErrno(errno, to);
  paths_.NoteRemoved(from);
  paths_.NoteCreated(to);
  return {};
}

Failure RealFileSystem::UnlinkHost(const std::string& host) {
  if (unlink(host.c_str()) != 0) return FromErrno(errno, host);
  paths_.NoteRemoved(host);
  return {};
}

Failure RealFileSystem::InspectHost(const std::string& host, HostFileInfo* info) {
  struct stat found {};
  *info = {};
  if (lstat(host.c_str(), &found) == 0) {
    *info = InfoOf(found);
    return {};
  }
  return errno == ENOENT ? Failure{} : FromErrno(errno, host);
}

Failure RealFileSystem::ReadHostFile(const std::string& host, size_t limit, std::string* bytes,
                                     HostFileInfo* info) {
  bytes->clear();
  *info = {};
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0 && errno == ELOOP) {
    info->kind = HostFileInfo::Kind::kOther;  // a symbolic link
    return {};
  }
  if (fd < 0) return FromErrno(errno, host);
  struct stat found {};
  int err = fstat(fd, &found) == 0 ? 0 : errno;
  if (err == 0) *info = InfoOf(found);
  if (err == 0 && info->kind == HostFileInfo::Kind::kRegular) {
    // Room for what the file holds, not for the limit, which the read would otherwise
    // take at once; one byte more shows a file that grew meanwhile as longer.
    err = ReadUpTo(fd, 0, static_cast<size_t>(std::min<uint64_t>(limit, info->size + 1)), bytes);
  }
  close(fd);
  return err == 0 ? Failure{} : FromErrno(err, host);
}

Failure RealFileSystem::WriteNewHostFile(const std::string& host, std::string_view bytes) {
  int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return FromErrno(errno, host);
  ssize_t written = write(fd, bytes.data(), bytes.size());
  int err = written < 0 ? errno : static_cast<size_t>(written) != bytes.size() ? ENOSPC : 0;
  if (err == 0 && fsync(fd) != 0) err = errno;
  close(fd);
  if (err != 0) return FromErrno(err, host);
  paths_.NoteCreated(host);
  return {};
}

Failure RealFileSystem::MakeDirectory(std::string_view dosDir) {
  std::string host;
  EntryKind kind = EntryKind::kUnknown;
  if (!paths_.Resolve(dosDir, PathPurpose::kExisting, &host, &kind) &&
      kind == EntryKind::kDirectory) {
    return {};
  }
  if (Failure failure = paths_.Resolve(dosDir, PathPurpose::kCreate, &host)) return failure;
  if (mkdir(host.c_str(), 0777) == 0) {
    paths_.NoteCreated(host, EntryKind::kDirectory);
  } else if (errno != EEXIST) {
    return FromErrno(errno, host);
  }
  return {};
}

Failure RealFileSystem::ListHostDirectory(const std::string& hostDir,
                                          std::vector<std::string>* names) {
  names->clear();
  DIR* dir = opendir(hostDir.c_str());
  if (!dir) return FromErrno(errno, hostDir);
  while (dirent* entry = readdir(dir)) names->emplace_back(entry->d_name);
  closedir(dir);
  return {};
}
}  // namespace tamzo
