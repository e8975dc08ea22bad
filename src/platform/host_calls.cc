// SPDX-License-Identifier: MIT
#include "platform/host_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/program_end.h"

namespace tamzo {
namespace {

int64_t Nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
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

int ReadUpTo(int fd, uint64_t offset, size_t maxBytes, std::string* bytes) {
  // What is kept is only as large as the file: thousands of small lists wait in memory
  // for the scan. The first bytes go through a page on the stack, so that a thread's
  // reads grow no heap of its own and hundreds of gathering threads touch little stack;
  // what goes on past it is read in place and cut to what came.
  constexpr size_t kThroughStack = 4 * 1024;
  char stack[kThroughStack];
  size_t total = 0;
  char* into = stack;
  size_t room = std::min(maxBytes, kThroughStack);
  while (total < maxBytes) {
    ssize_t r = pread(fd, into + total, room - total, static_cast<off_t>(offset + total));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return errno;
    total += static_cast<size_t>(r);
    // A regular file comes back short only at its end: no second call to see it.
    if (r == 0 || total < room) break;
    if (into == stack && room < maxBytes) {
      bytes->assign(stack, total);
      bytes->resize(maxBytes);
      into = bytes->data();
      room = maxBytes;
    }
  }
  if (into == stack) {
    bytes->assign(stack, total);
  } else {
    bytes->resize(total);
  }
  return 0;
}

HostFileInfo InfoOf(const struct stat& info) {
  HostFileInfo out;
  out.kind = S_ISREG(info.st_mode) ? HostFileInfo::Kind::kRegular : HostFileInfo::Kind::kOther;
  out.device = static_cast<uint64_t>(info.st_dev);
  out.inode = static_cast<uint64_t>(info.st_ino);
  out.size = static_cast<uint64_t>(info.st_size);
  out.links = static_cast<uint64_t>(info.st_nlink);
  out.modifiedNs = Nanoseconds(info.st_mtim);
  out.changedNs = Nanoseconds(info.st_ctim);
  return out;
}

const char* OtherKindOf(mode_t mode) {
  if (S_ISREG(mode) || S_ISDIR(mode)) return nullptr;
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

Failure NotRegularFile(std::string_view dosPath, const char* kind, std::string hostPath) {
  return {kPathFileAccess, std::string(dosPath) + " is not a regular file (" + kind + ")",
          std::move(hostPath), 0};
}

bool Interrupted(int err) {
  if (err != EINTR) return false;
  ThrowIfInterrupted();
  return true;
}

}  // namespace tamzo
