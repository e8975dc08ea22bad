// SPDX-License-Identifier: MIT
#include "common/files.h"

#include <gtest/gtest.h>

#include "platform/program_end.h"
#include "unit_context.h"

namespace tamzo {
namespace {

using namespace std::string_literals;

// Checks FileExists and TextReader against files written into a scratch directory that the code
// under test sees as drive C. The table tests run one assertion per row and print the raw bytes on
// failure, since many names and contents hold control characters. ReadAllLines carries a test's
// bytes through a real file and a reader and gives back the lines.
TEST(FileExists, AnswersForReadableFilesOnlyWithTheNameCutAtNulAnd79Characters) {
  testing::UnitContext unit;
  unit.dir.Write("Here/a.txt", "x");
  unit.dir.MakeDir("Here/Sub");
  // 76 characters after "C:\" make a 79-character DOS name.
  unit.dir.Write(std::string(76, 'A'), "x");
  // With "C:\" this name has 80 characters, so the lookup is cut to 76 Bs and finds no such file.
  unit.dir.Write(std::string(77, 'B'), "x");
  // A name that starts with NUL is cut to nothing, so it fails although a valid path follows. The
  // 21 Zs lie beyond character 79 and drop off, leaving the name of the 76 As.
  struct Case {
    std::string name;
    bool exists;
  } cases[] = {
      {"C:\\HERE\\A.TXT", true},
      {"C:\\HERE\\A.TXT\0junk"s, true},
      {"\0C:\\HERE\\A.TXT"s, false},
      {"", false},
      {"C:\\HERE\\MISSING.TXT", false},
      {"C:\\NOWHERE\\A.TXT", false},
      {"C:\\HERE\\SUB", false},
      {"C:\\" + std::string(76, 'A') + std::string(21, 'Z'), true},
      {"C:\\" + std::string(77, 'B'), false},
      {"Q:\\HERE\\A.TXT", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(unit.ctx, c.name), c.exists) << ::testing::PrintToString(c.name);
  }
}

std::vector<std::string> ReadAllLines(testing::UnitContext& unit, const std::string& bytes) {
  unit.dir.Write("T.TXT", bytes);
  TextReader reader(unit.ctx, "C:\\T.TXT");
  std::vector<std::string> lines;
  std::string line;
  while (reader.Next(&line)) lines.push_back(line);
  return lines;
}

TEST(TextReader, SplitsLinesAtCrLfLoneLfAndLoneCrAndStopsAtCtrlZ) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo\rthree\r\nfour", {"one", "two", "three", "four"}},
      {"\r\n\r\nx", {"", "", "x"}},
      {"a\r\rb", {"a", "", "b"}},
      {"last without end", {"last without end"}},
      {"ends in cr\r", {"ends in cr"}},
      {"", {}},
      {"kept\r\n\x1Agone\r\nalso gone\r\n", {"kept"}},
      {"half\x1Aline", {"half"}},
      {"\x1A", {}},
  };
  for (const Case& c : cases) {
    testing::UnitContext unit;
    EXPECT_EQ(ReadAllLines(unit, c.bytes), c.lines) << ::testing::PrintToString(c.bytes);
  }
}

TEST(TextReader, KeepsCrLfTogetherAcrossTheReadBufferBoundary) {
  testing::UnitContext unit;
  // The reader fills 64 KiB at a time; the CR is the last byte of the first fill.
  std::string longLine(65535, 'a');
  // The As fill offsets 0 to 65534 and the CR is at 65535, so the LF opens the second fill. Taken
  // as a line end of its own, it would add an empty third line.
  std::vector<std::string> lines = ReadAllLines(unit, longLine + "\r\nnext\r\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], longLine);
  EXPECT_EQ(lines[1], "next");

  testing::UnitContext other;
  // Longer than one fill, so each line has to be joined from two.
  std::string longer(70000, 'b');
  lines = ReadAllLines(other, longer + "\n" + longer);
  EXPECT_EQ(lines, (std::vector<std::string>{longer, longer}));
}

TEST(TextReader, LineInputPastTheEndIsMiscErrorSixtyTwo) {
  testing::UnitContext unit;
  unit.dir.Write("T.TXT", "only\r\n");
  TextReader reader(unit.ctx, "C:\\T.TXT");
  EXPECT_EQ(reader.LineInput(), "only");
  // Stays -1 if nothing is thrown, which fails the check below.
  int status = -1;
  try {
    reader.LineInput();
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  EXPECT_EQ(status, 62);
  // The message starts at column 12, inside the box that starts at column 10.
  EXPECT_EQ(testing::ScreenChars(unit.console.Screen(), 12, 10, 20), "\xB3 Misc Error =  62  ");
}

}  // namespace
}  // namespace tamzo
