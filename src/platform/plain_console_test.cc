// SPDX-License-Identifier: MIT
#include "platform/plain_console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tamzo {
namespace {

// What was written to a temporary file; closes it.
std::string Contents(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[256];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  return text;
}

TEST(PlainConsole, PrintsTheFinalScreenOnceAsUtf8LinesWithoutTrailingBlanks) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    PlainConsole console(out, out);
    TextScreen& screen = console.Screen();
    screen.Print("\xDA\xC4\xBF   ", true);
    screen.Locate(3, 3);
    screen.Print("caf\x82", false);
    screen.Locate(4, 79);
    screen.Print("ab", false);
    console.Finish();
    console.Finish();
  }
  EXPECT_EQ(Contents(out), "┌─┐\n\n  café\n" + std::string(78, ' ') + "ab\n");
}

// Each screen meant for reading is printed once, the next after an empty line, and the
// final screen only when it changed since; the lines of a failure and of warnings go to
// the error stream alone.
TEST(PlainConsole, PrintsEachScreenForReadingOnceAndReportsOnTheErrorStream) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ASSERT_NE(err, nullptr);
  {
    PlainConsole console(out, err);
    EXPECT_FALSE(console.Interactive());
    console.Screen().Print("help page 1", false);
    console.ShowForReading();
    console.ShowForReading();
    console.Screen().Locate(1, 11);
    console.Screen().Print("2", false);
    console.ShowForReading();
    console.Finish();
    console.ReportWarning("tamzo: warning: a");
    console.ReportFailure("tamzo: b; exit status 5");
  }
  EXPECT_EQ(Contents(out), "help page 1\n\nhelp page 2\n");
  EXPECT_EQ(Contents(err), "tamzo: warning: a\ntamzo: b; exit status 5\n");
}

}  // namespace
}  // namespace tamzo
