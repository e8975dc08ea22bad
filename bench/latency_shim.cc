// SPDX-License-Identifier: MIT
// LD_PRELOAD library that makes a directory tree behave like a network share: every
// file-system operation on a path under TAMZO_LATENCY_ROOT that asks the server (open,
// the stat family, access, a directory listing's open and each of its reads, a lock
// request, a data read) first waits TAMZO_LATENCY_US microseconds, as a round trip to
// the server would. Writes and close are not delayed: a client sends them behind the
// caller's back. Each caller's thread waits on its own, so parallel requests overlap as
// they do on a real share.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// File descriptors opened under the root, so that fstat and lock requests on them wait.
constexpr int kTrackedFds = 1 << 16;
std::atomic<bool> g_trackedFd[kTrackedFds];

char g_root[4096];
size_t g_rootLength = 0;
long g_latencyNs = 0;

__attribute__((constructor)) void Setup() {
  const char* root = std::getenv("TAMZO_LATENCY_ROOT");
  const char* micros = std::getenv("TAMZO_LATENCY_US");
  if (!root || !*root || std::strlen(root) >= sizeof g_root) return;
  std::strcpy(g_root, root);
  g_rootLength = std::strlen(g_root);
  while (g_rootLength > 1 && g_root[g_rootLength - 1] == '/') g_root[--g_rootLength] = '\0';
  g_latencyNs = micros ? std::atol(micros) * 1000L : 500000L;
  // The default timer slack of 50 µs would add 10% to every wait; threads inherit this.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

template <class F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

#define REAL(name) static const auto real = Next<decltype(&name)>(#name)  // NOLINT: one per wrapper

void Wait() {
  if (g_latencyNs <= 0) return;
  timespec until{};
  clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_nsec += g_latencyNs;
  until.tv_sec += until.tv_nsec / 1000000000L;
  until.tv_nsec %= 1000000000L;
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
  }
}

bool Tracked(int fd) {
  return fd >= 0 && fd < kTrackedFds && g_trackedFd[fd].load();
}

void Track(int fd, bool on) {
  if (fd >= 0 && fd < kTrackedFds) g_trackedFd[fd].store(on);
}

// Whether a path names something under the root. A relative path counts when the
// working directory (or the directory descriptor it is relative to) lies under the root.
bool UnderRoot(int dirFd, const char* path) {
  if (g_rootLength == 0 || !path) return false;
  char cwd[4096];
  if (path[0] != '/') {
    if (dirFd != AT_FDCWD) return Tracked(dirFd);
    if (!getcwd(cwd, sizeof cwd)) return false;
    path = cwd;
  }
  return std::strncmp(path, g_root, g_rootLength) == 0 &&
         (path[g_rootLength] == '/' || path[g_rootLength] == '\0');
}

bool DelayPath(int dirFd, const char* path) {
  bool under = UnderRoot(dirFd, path);
  if (under) Wait();
  return under;
}

// An fstatat or statx: of the descriptor itself (AT_EMPTY_PATH and "") or of a path.
void DelayStat(int dirFd, const char* path, int flags) {
  if ((flags & AT_EMPTY_PATH) && path && !*path) {
    if (Tracked(dirFd)) Wait();
  } else {
    DelayPath(dirFd, path);
  }
}

mode_t ModeArgument(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

int Opened(int fd, bool under) {
  if (fd >= 0) Track(fd, under);
  return fd;
}

bool IsLockCommand(int cmd) {
  return cmd == F_GETLK || cmd == F_SETLK || cmd == F_SETLKW || cmd == F_OFD_GETLK ||
         cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW;
}

// Directory streams under the root, and whether their first read has been made; a listing
// reads its entries in one batch and needs one more read to see the end.
struct Listing {
  std::atomic<DIR*> dir{nullptr};
  std::atomic<bool> started{false};
};
constexpr int kListings = 256;
Listing g_listings[kListings];

Listing* FindListing(DIR* dir) {
  for (Listing& listing : g_listings) {
    if (listing.dir.load() == dir) return &listing;
  }
  return nullptr;
}

void AddListing(DIR* dir) {
  for (Listing& listing : g_listings) {
    DIR* empty = nullptr;
    if (listing.dir.compare_exchange_strong(empty, dir)) {
      listing.started = false;
      return;
    }
  }
}

template <class Entry>
Entry* ReadListing(DIR* dir, Entry* (*real)(DIR*)) {
  Listing* listing = FindListing(dir);
  if (listing && !listing->started.exchange(true)) Wait();
  Entry* entry = real(dir);
  if (listing && !entry) Wait();
  return entry;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeArgument(flags, args);
  va_end(args);
  REAL(open);
  bool under = DelayPath(AT_FDCWD, path);
  return Opened(real(path, flags, mode), under);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeArgument(flags, args);
  va_end(args);
  REAL(open64);
  bool under = DelayPath(AT_FDCWD, path);
  return Opened(real(path, flags, mode), under);
}

int openat(int dirFd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeArgument(flags, args);
  va_end(args);
  REAL(openat);
  bool under = DelayPath(dirFd, path);
  return Opened(real(dirFd, path, flags, mode), under);
}

int openat64(int dirFd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeArgument(flags, args);
  va_end(args);
  REAL(openat64);
  bool under = DelayPath(dirFd, path);
  return Opened(real(dirFd, path, flags, mode), under);
}

FILE* fopen(const char* path, const char* mode) {
  REAL(fopen);
  bool under = DelayPath(AT_FDCWD, path);
  FILE* file = real(path, mode);
  if (file) Track(fileno(file), under);
  return file;
}

FILE* fopen64(const char* path, const char* mode) {
  REAL(fopen64);
  bool under = DelayPath(AT_FDCWD, path);
  FILE* file = real(path, mode);
  if (file) Track(fileno(file), under);
  return file;
}

int close(int fd) {
  REAL(close);
  Track(fd, false);
  return real(fd);
}

int fclose(FILE* file) {
  REAL(fclose);
  if (file) Track(fileno(file), false);
  return real(file);
}

int stat(const char* __restrict path, struct stat* __restrict info) noexcept {
  REAL(stat);
  DelayPath(AT_FDCWD, path);
  return real(path, info);
}

int stat64(const char* __restrict path, struct stat64* __restrict info) noexcept {
  REAL(stat64);
  DelayPath(AT_FDCWD, path);
  return real(path, info);
}

int lstat(const char* __restrict path, struct stat* __restrict info) noexcept {
  REAL(lstat);
  DelayPath(AT_FDCWD, path);
  return real(path, info);
}

int lstat64(const char* __restrict path, struct stat64* __restrict info) noexcept {
  REAL(lstat64);
  DelayPath(AT_FDCWD, path);
  return real(path, info);
}

int fstat(int fd, struct stat* info) noexcept {
  REAL(fstat);
  if (Tracked(fd)) Wait();
  return real(fd, info);
}

int fstat64(int fd, struct stat64* info) noexcept {
  REAL(fstat64);
  if (Tracked(fd)) Wait();
  return real(fd, info);
}

int fstatat(int dirFd, const char* __restrict path, struct stat* __restrict info,
            int flags) noexcept {
  REAL(fstatat);
  DelayStat(dirFd, path, flags);
  return real(dirFd, path, info, flags);
}

int fstatat64(int dirFd, const char* __restrict path, struct stat64* __restrict info,
              int flags) noexcept {
  REAL(fstatat64);
  DelayStat(dirFd, path, flags);
  return real(dirFd, path, info, flags);
}

int statx(int dirFd, const char* __restrict path, int flags, unsigned int mask,
          struct statx* __restrict info) noexcept {
  REAL(statx);
  DelayStat(dirFd, path, flags);
  return real(dirFd, path, flags, mask, info);
}

int access(const char* path, int mode) noexcept {
  REAL(access);
  DelayPath(AT_FDCWD, path);
  return real(path, mode);
}

int faccessat(int dirFd, const char* path, int mode, int flags) noexcept {
  REAL(faccessat);
  DelayPath(dirFd, path);
  return real(dirFd, path, mode, flags);
}

int fcntl(int fd, int cmd, ...) {
  va_list args;
  va_start(args, cmd);
  void* argument = va_arg(args, void*);
  va_end(args);
  REAL(fcntl);
  if (IsLockCommand(cmd) && Tracked(fd)) Wait();
  return real(fd, cmd, argument);
}

int fcntl64(int fd, int cmd, ...) {
  va_list args;
  va_start(args, cmd);
  void* argument = va_arg(args, void*);
  va_end(args);
  REAL(fcntl64);
  if (IsLockCommand(cmd) && Tracked(fd)) Wait();
  return real(fd, cmd, argument);
}

// Data reads: a board's lists are read by few nodes at once, so a client asks the server.
ssize_t read(int fd, void* buffer, size_t n) {
  REAL(read);
  if (Tracked(fd)) Wait();
  return real(fd, buffer, n);
}

ssize_t pread(int fd, void* buffer, size_t n, off_t offset) {
  REAL(pread);
  if (Tracked(fd)) Wait();
  return real(fd, buffer, n, offset);
}

ssize_t pread64(int fd, void* buffer, size_t n, off64_t offset) {
  REAL(pread64);
  if (Tracked(fd)) Wait();
  return real(fd, buffer, n, offset);
}

// What the reads above become in a program built with _FORTIFY_SOURCE.
ssize_t __read_chk(int fd, void* buffer, size_t n, size_t size) {
  REAL(__read_chk);
  if (Tracked(fd)) Wait();
  return real(fd, buffer, n, size);
}

ssize_t __pread_chk(int fd, void* buffer, size_t n, off_t offset, size_t size) {
  REAL(__pread_chk);
  if (Tracked(fd)) Wait();
  return real(fd, buffer, n, offset, size);
}

ssize_t __pread64_chk(int fd, void* buffer, size_t n, off64_t offset, size_t size) {
  REAL(__pread64_chk);
  if (Tracked(fd)) Wait();
  return real(fd, buffer, n, offset, size);
}

// opendir's own open and fstat happen inside the C library, out of reach: two waits here.
DIR* opendir(const char* path) {
  REAL(opendir);
  bool under = DelayPath(AT_FDCWD, path);
  if (under) Wait();
  DIR* dir = real(path);
  if (dir && under) AddListing(dir);
  return dir;
}

dirent* readdir(DIR* dir) {
  REAL(readdir);
  return ReadListing(dir, real);
}

dirent64* readdir64(DIR* dir) {
  REAL(readdir64);
  return ReadListing(dir, real);
}

int closedir(DIR* dir) {
  REAL(closedir);
  if (Listing* listing = FindListing(dir)) listing->dir = nullptr;
  return real(dir);
}

}  // extern "C"
