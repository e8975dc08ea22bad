#include "platform/terminal_console.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace tamzo {
namespace {

std::string Drain(int fd) {
  std::string out;
  char buffer[4096];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, got);
  return out;
}

// The terminal is given back with the cursor where the program left it (row 23 at its
// orderly ends), so the prompt comes there and nothing scrolls.
TEST(TerminalConsole, GivesTheTerminalBackWithTheCursorWhereTheProgramLeftIt) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  {
    TerminalConsole console(-1, pipeFds[1]);
    console.Screen().Print("Done!", false);
    console.Screen().Locate(23, 1);
    console.Finish();
  }
  close(pipeFds[1]);
  std::string out = Drain(pipeFds[0]);
  close(pipeFds[0]);
  const std::string ending = "\x1b[?25h\x1b[23;1H";
  ASSERT_GE(out.size(), ending.size());
  EXPECT_EQ(out.substr(out.size() - ending.size()), ending);
  EXPECT_EQ(out.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace tamzo
