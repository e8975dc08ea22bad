// SPDX-License-Identifier: MIT
#include "platform/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tamzo {
namespace {

std::string Drain(int fd) {
  std::string out;
  char buffer[4096];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, got);
  return out;
}

// The terminal is given back with the cursor below everything drawn (the program leaves
// it on row 23, the status panel's bottom border), so the shell's prompt does not land
// on the drawing; only a drawing that reaches row 25 scrolls.
TEST(TerminalConsole, GivesTheTerminalBackWithTheCursorBelowTheDrawing) {
  struct Case {
    int lastRow;  // of the drawing
    std::string ending;
  } cases[] = {
      {1, "\x1b[?25h\x1b[23;1H"},
      {23, "\x1b[?25h\x1b[24;1H"},
      {25, "\x1b[?25h\x1b[25;1H\r\n"},
  };
  for (const Case& c : cases) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    {
      TerminalConsole console(-1, pipeFds[1]);
      console.Screen().Locate(c.lastRow, 1);
      console.Screen().Print("\xC0\xC4\xD9", false);
      console.Screen().Locate(23, 1);
      console.Finish();
    }
    close(pipeFds[1]);
    std::string out = Drain(pipeFds[0]);
    close(pipeFds[0]);
    ASSERT_GE(out.size(), c.ending.size());
    EXPECT_EQ(out.substr(out.size() - c.ending.size()), c.ending) << c.lastRow;
    EXPECT_EQ(out.find('\n'), c.lastRow == 25 ? out.size() - 1 : std::string::npos) << c.lastRow;
  }
}

// A pseudo-terminal of a given size: the console works on its slave side, the test
// reads what it draws and types on the master side.
class Pty {
 public:
  Pty(int cols, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(cols);
    size.ws_row = static_cast<unsigned short>(rows);
    ok_ = openpty(&master_, &slave_, nullptr, nullptr, &size) == 0;
  }
  ~Pty() {
    if (ok_) {
      close(master_);
      close(slave_);
    }
  }
  bool Ok() const { return ok_; }
  int Slave() const { return slave_; }
  void Resize(int cols, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(cols);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
    NoteWindowResized();
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // Until the line discipline hands the bytes to the slave side.
    pollfd ready{slave_, POLLIN, 0};
    poll(&ready, 1, 1000);
  }
  /// What the console wrote since the last call.
  std::string Output() {
    std::string out;
    char buffer[4096];
    pollfd ready{master_, POLLIN, 0};
    while (poll(&ready, 1, 50) > 0) {
      ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) break;
      out.append(buffer, static_cast<size_t>(got));
    }
    return out;
  }

 private:
  bool ok_ = false;
  int master_ = -1;
  int slave_ = -1;
};

TEST(TerminalConsole, ASmallWindowGetsOneLineAndThenTheScreensAsText) {
  Pty pty(60, 20);
  ASSERT_TRUE(pty.Ok());
  {
    TerminalConsole console(pty.Slave(), pty.Slave());
    std::string start = pty.Output();
    EXPECT_NE(start.find("The window is 60 x 20; tamzo needs 80 x 25"), std::string::npos) << start;
    EXPECT_NE(start.find("\x1b[?1000h\x1b[?1006h"), std::string::npos);
    EXPECT_EQ(start.find("\x1b[2J"), std::string::npos);
    EXPECT_FALSE(console.Interactive());
    console.Screen().Print("Help page", false);
    console.Refresh();
    console.Flush();
    EXPECT_EQ(pty.Output(), "");
    console.ShowForReading();
    EXPECT_NE(pty.Output().find("Help page"), std::string::npos);
    console.Finish();
    std::string end = pty.Output();
    EXPECT_EQ(end.find("Help page"), std::string::npos) << "printed once";
    EXPECT_NE(end.find("\x1b[?1006l\x1b[?1000l"), std::string::npos);
  }
}

// Drawings between two frames are not shown: the panel may put them off. A window too
// small for the screen shows nothing until the screen is read.
TEST(TerminalConsole, AFrameIsDueOnlyWhereADrawingWouldBeShown) {
  Pty big(80, 25);
  ASSERT_TRUE(big.Ok());
  {
    TerminalConsole console(big.Slave(), big.Slave());
    console.Screen().Print("Conference 1", false);
    console.Flush();
    EXPECT_FALSE(console.FrameDue()) << "just drawn";
    usleep(60'000);  // past the frame
    EXPECT_TRUE(console.FrameDue());
    console.Finish();
  }
  Pty small(60, 20);
  ASSERT_TRUE(small.Ok());
  {
    TerminalConsole console(small.Slave(), small.Slave());
    usleep(60'000);
    EXPECT_FALSE(console.FrameDue());
    console.Finish();
  }
}

TEST(TerminalConsole, AResizedWindowIsRedrawnWholeOrFallsBackToText) {
  Pty pty(80, 25);
  ASSERT_TRUE(pty.Ok());
  TerminalConsole console(pty.Slave(), pty.Slave());
  console.Screen().Print("Status panel", false);
  console.Flush();
  EXPECT_NE(pty.Output().find("Status panel"), std::string::npos);
  EXPECT_TRUE(console.Interactive());

  pty.Resize(100, 30);
  console.Refresh();
  std::string redrawn = pty.Output();
  EXPECT_NE(redrawn.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(redrawn.find("Status panel"), std::string::npos) << "unchanged cells drawn again";

  pty.Resize(70, 25);
  EXPECT_FALSE(console.Interactive());
  EXPECT_NE(pty.Output().find("The window is 70 x 25"), std::string::npos);
  console.Screen().Print(" more", false);
  console.Flush();
  EXPECT_EQ(pty.Output(), "");

  pty.Resize(80, 25);
  EXPECT_TRUE(console.Interactive());
  EXPECT_NE(pty.Output().find("Status panel more"), std::string::npos);
  console.Finish();
}

TEST(TerminalConsole, AClickIsAButtonChangeAndNeverAKey) {
  Pty pty(80, 25);
  ASSERT_TRUE(pty.Ok());
  TerminalConsole console(pty.Slave(), pty.Slave());
  pty.Type("x\x1b[<0;12;7M\x1b[<0;12;7my");
  EXPECT_EQ(console.PollKey(), 'x');
  MouseState pressed = console.PollMouse();
  EXPECT_TRUE(pressed.left);
  EXPECT_EQ(pressed.row, 7);
  EXPECT_EQ(pressed.col, 12);
  EXPECT_FALSE(console.PollMouse().left);
  EXPECT_EQ(console.PollKey(), 'y');
  EXPECT_EQ(console.PollKey(), -1);
  console.Finish();
}

TEST(SplitTerminalInput, TakesMouseReportsOutOfTheKeys) {
  const struct {
    std::string input;
    std::vector<int> keys;
    std::vector<std::pair<bool, bool>> buttons;  // left, right after each report
    std::string left;
  } cases[] = {
      {"ab", {'a', 'b'}, {}, ""},
      {"\x1b[<2;1;1M\x1b[<2;1;1m", {}, {{false, true}, {false, false}}, ""},
      // Motion and the wheel move no button.
      {"\x1b[<32;3;3M\x1b[<64;1;1M", {}, {{false, false}, {false, false}}, ""},
      // The rest of a report is still on its way.
      {"q\x1b[<0;1", {'q'}, {}, "\x1b[<0;1"},
      // Escape alone and other sequences are keys.
      {"\x1b", {27}, {}, ""},
      {"\x1b[A", {27, '[', 'A'}, {}, ""},
      {"\x1b[<x;1;1M", {27, '[', '<', 'x', ';', '1', ';', '1', 'M'}, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input));
    std::string input = c.input;
    std::deque<int> keys;
    std::deque<MouseState> mice;
    MouseState last;
    SplitTerminalInput(&input, &keys, &mice, &last);
    EXPECT_EQ(std::vector<int>(keys.begin(), keys.end()), c.keys);
    std::vector<std::pair<bool, bool>> buttons;
    for (const MouseState& m : mice) buttons.emplace_back(m.left, m.right);
    EXPECT_EQ(buttons, c.buttons);
    EXPECT_EQ(input, c.left);
  }
}

}  // namespace
}  // namespace tamzo
