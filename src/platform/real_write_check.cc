// SPDX-License-Identifier: MIT
// RealFileSystem::CheckWritable: whether a run could write a file, writing nothing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host_calls.h"
#include "platform/program_end.h"
#include "platform/real_file_system.h"

namespace tamzo {
namespace {

// The access test of the effective user, whom the run's calls are made as.
Failure Writable(const std::string& host) {
  if (faccessat(AT_FDCWD, host.c_str(), W_OK, AT_EACCESS) == 0) return {};
  return HostFailure(errno, host);
}

// A file written in place: writable, and no lock of another process in the way of the
// run's open for writing, which would be refused (and retried) as a node's lock is.
Failure WritableInPlace(const std::string& host) {
  if (Failure failure = Writable(host)) return failure;
  const int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return HostFailure(errno, host);
  const bool locked = LockConflicts(fd, OpenMode::kReadWrite);
  close(fd);
  if (locked) return {kPermissionDenied, "another program holds a lock on it", host, 0};
  return {};
}

}  // namespace

Failure RealFileSystem::CheckWritable(std::string_view dosPath, WriteKind kind) {
  ThrowIfInterrupted();
  std::string host;
  if (Failure failure = paths_.Resolve(dosPath, PathPurpose::kCreate, &host)) return failure;
  struct stat info {};
  const bool exists = stat(host.c_str(), &info) == 0;
  // The run's open or rename meets a directory where a file belongs.
  if (exists && S_ISDIR(info.st_mode)) return HostFailure(EISDIR, host);
  if (kind == WriteKind::kInPlace && exists) return WritableInPlace(host);
  return Writable(SplitHostPath(host).first);
}

}  // namespace tamzo
