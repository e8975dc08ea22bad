// SPDX-License-Identifier: MIT
#include "pcbview/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <thread>

namespace tamzo::pcbview {
namespace {

// Puts the terminal into single-key mode for the lifetime of the object.
class RawMode {
 public:
  explicit RawMode(int fd) : fd_(fd), ok_(tcgetattr(fd, &saved_) == 0) {
    if (!ok_) return;
    termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ok_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
  }
  ~RawMode() {
    if (ok_) tcsetattr(fd_, TCSANOW, &saved_);
  }
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;
  bool ok() const { return ok_; }

 private:
  int fd_;
  termios saved_{};
  bool ok_;
};

}  // namespace

// Keys come from /dev/tty, so the display file itself may arrive on standard input.
TerminalConsole::TerminalConsole() {
  if (isatty(STDOUT_FILENO)) tty_ = open("/dev/tty", O_RDONLY | O_CLOEXEC);
}

TerminalConsole::~TerminalConsole() {
  std::fflush(stdout);
  if (tty_ >= 0) close(tty_);
}

void TerminalConsole::Write(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

std::optional<char> TerminalConsole::ReadKey(std::optional<std::chrono::seconds> timeout) {
  std::fflush(stdout);
  if (tty_ < 0) return std::nullopt;
  RawMode raw(tty_);
  if (!raw.ok()) return std::nullopt;
  pollfd pfd{tty_, POLLIN, 0};
  const int waitMs = timeout ? static_cast<int>(timeout->count() * 1000) : -1;
  int ready = 0;
  do {
    ready = poll(&pfd, 1, waitMs);  // a resized window interrupts the wait
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return std::nullopt;
  char key = 0;
  if (read(tty_, &key, 1) != 1) return std::nullopt;
  tcflush(tty_, TCIFLUSH);
  return key;
}

void TerminalConsole::Pause(std::chrono::milliseconds duration) {
  std::fflush(stdout);
  std::this_thread::sleep_for(duration);
}

}  // namespace tamzo::pcbview
