// SPDX-License-Identifier: MIT
#include "platform/terminal_console.h"

#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/ansi_colour.h"
#include "platform/cp437.h"
#include "platform/plain_console.h"

namespace tamzo {
namespace {

// Redraws come at most this often; a scan of thousands of conferences prints far
// faster than a terminal can show.
constexpr double kFrameSeconds = 0.04;

// Button-change reporting in SGR form, which has no limit on the cell position.
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1000l";

// A report longer than this is no report: its bytes are keys.
constexpr size_t kLongestReport = 24;

std::atomic<bool> windowResized{false};
static_assert(std::atomic<bool>::is_always_lock_free);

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

// Parses "b;x;y" followed by M or m at report[3...]; false when malformed.
bool ParseReport(const std::string& report, int* button, int* col, int* row) {
  return std::sscanf(report.c_str() + 3, "%d;%d;%d", button, col, row) == 3;
}

// The one line that replaces the screen in a window too small for it.
std::string TooSmallLine(int fd) {
  winsize size{};
  ioctl(fd, TIOCGWINSZ, &size);
  return "The window is " + std::to_string(size.ws_col) + " x " + std::to_string(size.ws_row) +
         "; tamzo needs 80 x 25, so its screens follow as text.\n";
}

}  // namespace

void NoteWindowResized() noexcept {
  windowResized.store(true, std::memory_order_relaxed);
}

void SplitTerminalInput(std::string* input, std::deque<int>* keys, std::deque<MouseState>* mice,
                        MouseState* last) {
  static const std::string kIntro = "\x1b[<";
  size_t at = 0;
  while (at < input->size()) {
    std::string_view rest = std::string_view(*input).substr(at);
    if (rest.substr(0, kIntro.size()) != kIntro) {
      keys->push_back(static_cast<unsigned char>(rest[0]));
      ++at;
      continue;
    }
    size_t end = rest.find_first_of("Mm", kIntro.size());
    if (end == std::string_view::npos) {
      if (rest.size() < kLongestReport) break;  // the rest of the report is on its way
      keys->push_back(static_cast<unsigned char>(rest[0]));
      ++at;
      continue;
    }
    std::string report(rest.substr(0, end + 1));
    int button = 0, col = 0, row = 0;
    if (end + 1 > kLongestReport || !ParseReport(report, &button, &col, &row)) {
      keys->push_back(static_cast<unsigned char>(rest[0]));
      ++at;
      continue;
    }
    at += end + 1;
    MouseState state = mice->empty() ? *last : mice->back();
    state.row = row;
    state.col = col;
    // Motion and the wheel change no button.
    if ((button & (32 | 64)) == 0) {
      bool pressed = report.back() == 'M';
      if ((button & 3) == 0) state.left = pressed;
      if ((button & 3) == 2) state.right = pressed;
    }
    mice->push_back(state);
  }
  input->erase(0, at);
}

TerminalConsole::TerminalConsole(int inFd, int outFd) : in_(inFd), out_(outFd) {
  if (isatty(in_) && tcgetattr(in_, &saved_) == 0) {
    termios raw = saved_;
    // Keys arrive one by one without echo; ISIG stays, so Ctrl-C still interrupts.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    rawKeys_ = tcsetattr(in_, TCSANOW, &raw) == 0;
  }
  live_ = WindowFits();
  std::string start = rawKeys_ ? kMouseOn : "";
  if (live_) {
    start += "\x1b[?25l\x1b[0m\x1b[2J\x1b[H";
  } else {
    start += TooSmallLine(out_);
  }
  WriteAll(out_, start);
}

TerminalConsole::~TerminalConsole() {
  Restore();
}

bool TerminalConsole::WindowFits() {
  winsize size{};
  // Where the size cannot be asked, the window is taken to be large enough.
  if (ioctl(out_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return true;
  return size.ws_col >= TextScreen::kCols && size.ws_row >= TextScreen::kRows;
}

void TerminalConsole::FollowWindowSize() {
  if (!windowResized.exchange(false, std::memory_order_relaxed)) return;
  bool fits = WindowFits();
  if (fits) {
    // Redrawn whole: the terminal may have cut, wrapped or scrolled what it showed.
    live_ = true;
    shownValid_ = false;
    WriteAll(out_, "\x1b[?25l\x1b[0m\x1b[2J\x1b[H");
    Draw();
    return;
  }
  if (!live_) return;
  live_ = false;
  printedAny_ = false;
  WriteAll(out_, "\x1b[0m\x1b[2J\x1b[H\x1b[?25h" + TooSmallLine(out_));
  PrintText();
}

void TerminalConsole::Restore() {
  if (restored_) return;
  restored_ = true;
  if (rawKeys_) tcsetattr(in_, TCSANOW, &saved_);
  std::string end = rawKeys_ ? kMouseOff : "";
  end += "\x1b[0m\x1b[?25h";
  // The shell's prompt comes below everything drawn (the panel's bottom border is on
  // row 23, where the program leaves the cursor), scrolling only when row 25 is drawn.
  // Printed text already ends on a line of its own.
  if (live_) {
    const int row = std::max(screen_.CursorRow(), screen_.LastShownRow() + 1);
    end += row <= TextScreen::kRows ? "\x1b[" + std::to_string(row) + ";1H" : "\x1b[25;1H\r\n";
  }
  WriteAll(out_, end);
}

void TerminalConsole::Refresh() {
  FollowWindowSize();
  if (!live_ || screen_.Version() == shownVersion_) return;
  if (Now() - lastDraw_ < kFrameSeconds) return;
  Draw();
}

void TerminalConsole::Flush() {
  FollowWindowSize();
  if (live_ && screen_.Version() != shownVersion_) Draw();
}

bool TerminalConsole::FrameDue() {
  // Between frames a drawing is not shown; without a live window only at reading time.
  return live_ && Now() - lastDraw_ >= kFrameSeconds;
}

bool TerminalConsole::Interactive() {
  FollowWindowSize();
  return live_;
}

void TerminalConsole::ShowForReading() {
  FollowWindowSize();
  if (live_) {
    Flush();
  } else {
    PrintText();
  }
}

void TerminalConsole::PrintText() {
  WriteAll(out_, ScreenTextOnce(screen_, &printedAny_, &printedVersion_));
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

void TerminalConsole::ReadInput() {
  if (!rawKeys_) return;
  char buffer[256];
  for (ssize_t got; (got = read(in_, buffer, sizeof buffer)) > 0;) {
    input_.append(buffer, static_cast<size_t>(got));
    if (static_cast<size_t>(got) < sizeof buffer) break;
  }
  SplitTerminalInput(&input_, &keys_, &mice_, &mouse_);
}

int TerminalConsole::PollKey() {
  ReadInput();
  if (keys_.empty()) return -1;
  int key = keys_.front();
  keys_.pop_front();
  return key;
}

MouseState TerminalConsole::PollMouse() {
  ReadInput();
  // One change per poll: a click whose press and release came together still ends a
  // wait that compares the buttons.
  if (!mice_.empty()) {
    mouse_ = mice_.front();
    mice_.pop_front();
  }
  return mouse_;
}

void TerminalConsole::Finish() {
  FollowWindowSize();
  if (live_) {
    Draw();
  } else {
    PrintText();
  }
  Restore();
}

void TerminalConsole::ReportFailure(const std::string& line) {
  // On the terminal that shows the screen, the box or the panel has said it already.
  if (live_ && isatty(STDERR_FILENO)) return;
  WriteAll(STDERR_FILENO, line + "\n");
}

}  // namespace tamzo
