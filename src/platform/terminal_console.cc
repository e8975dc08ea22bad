#include "platform/terminal_console.h"

#include <time.h>
#include <unistd.h>

#include "platform/ansi_colour.h"
#include "platform/cp437.h"

namespace tamzo {
namespace {

// Redraws come at most this often; a scan of thousands of conferences prints far
// faster than a terminal can show.
constexpr double kFrameSeconds = 0.04;

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t w = write(fd, text.data() + done, text.size() - done);
    if (w <= 0) return;
    done += static_cast<size_t>(w);
  }
}

}  // namespace

TerminalConsole::TerminalConsole(int inFd, int outFd) : in_(inFd), out_(outFd) {
  if (isatty(in_) && tcgetattr(in_, &saved_) == 0) {
    termios raw = saved_;
    // Keys arrive one by one without echo; ISIG stays, so Ctrl-C still interrupts.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    rawKeys_ = tcsetattr(in_, TCSANOW, &raw) == 0;
  }
  WriteAll(out_, "\x1b[?25l\x1b[0m\x1b[2J\x1b[H");
}

TerminalConsole::~TerminalConsole() {
  Restore();
}

void TerminalConsole::Restore() {
  if (restored_) return;
  restored_ = true;
  if (rawKeys_) tcsetattr(in_, TCSANOW, &saved_);
  // The cursor stays where the program left it (row 23 at its orderly ends), so the
  // shell's prompt comes there and nothing scrolls.
  WriteAll(out_, "\x1b[0m\x1b[?25h\x1b[" + std::to_string(screen_.CursorRow()) + ";" +
                     std::to_string(screen_.CursorCol()) + "H");
}

void TerminalConsole::Refresh() {
  if (screen_.Version() == shownVersion_) return;
  if (Now() - lastDraw_ < kFrameSeconds) return;
  Draw();
}

void TerminalConsole::Flush() {
  if (screen_.Version() != shownVersion_) Draw();
}

void TerminalConsole::Draw() {
  std::string out;
  int lastAttr = -1;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    int expectCol = -1;
    for (int col = 1; col <= TextScreen::kCols; ++col) {
      const Cell& cell = screen_.At(row, col);
      Cell& shown = shown_[(row - 1) * TextScreen::kCols + (col - 1)];
      if (shownValid_ && cell == shown) continue;
      if (expectCol != col) out += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
      if (cell.attr != lastAttr) {
        out += AnsiColour(cell.attr);
        lastAttr = cell.attr;
      }
      AppendUtf8(out, Cp437ToCodePoint(cell.ch));
      shown = cell;
      expectCol = col + 1;
    }
  }
  shownValid_ = true;
  shownVersion_ = screen_.Version();
  lastDraw_ = Now();
  if (!out.empty()) WriteAll(out_, out);
}

int TerminalConsole::PollKey() {
  if (!rawKeys_) return -1;
  unsigned char key = 0;
  if (read(in_, &key, 1) == 1) return key;
  return -1;
}

void TerminalConsole::Finish() {
  Draw();
  Restore();
}

}  // namespace tamzo
