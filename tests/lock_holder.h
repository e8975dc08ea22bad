// SPDX-License-Identifier: MIT
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace tamzo::testing {

/// Another process holding an fcntl lock on a whole file, as a board node under an
/// emulator does; locks of the test process itself would be invisible to it.
class LockHolder {
 public:
  /// lockType is F_RDLCK or F_WRLCK. Returns once the lock is held.
  LockHolder(const std::string& hostPath, short lockType) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      int fd = open(hostPath.c_str(), lockType == F_RDLCK ? O_RDONLY : O_RDWR);
      struct flock lock {};
      lock.l_type = lockType;
      lock.l_whence = SEEK_SET;
      char ok = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? '1' : '0';
      if (write(ready[1], &ok, 1) != 1) _exit(1);
      for (;;) pause();
    }
    close(ready[1]);
    char ok = '0';
    held_ = pid_ > 0 && read(ready[0], &ok, 1) == 1 && ok == '1';
    close(ready[0]);
  }
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  /// Whether the lock was taken.
  bool Held() const { return held_; }
  /// Ends the holder, which drops its lock.
  void Release() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    held_ = false;
  }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

}  // namespace tamzo::testing
