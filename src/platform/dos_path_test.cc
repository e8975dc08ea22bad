// SPDX-License-Identifier: MIT
// The grammar of DOS paths: how they split, and which names DOS refuses.
#include "platform/dos_path.h"

#include <gtest/gtest.h>

namespace tamzo {
namespace {

// Tables of literal cases fix how a DOS path splits into directory and name, which characters make
// a name unacceptable, and which names count as devices. Each test walks its table with non-fatal
// checks that print the failing path or name, so one bad row does not hide the rows after it.
TEST(SplitDosPath, KeepsTheDirectoryAsWrittenWithItsSeparator) {
  const struct {
    const char* path;
    const char* directory;
    const char* name;
  } cases[] = {
      {"C:\\PCB\\GEN\\CMD.LST", "C:\\PCB\\GEN\\", "CMD.LST"},
      {"C:\\CMD.LST", "C:\\", "CMD.LST"},
      {"C:CMD.LST", "C:", "CMD.LST"},
      {"..\\GEN\\CNFN", "..\\GEN\\", "CNFN"},
      {"\\CMD.LST", "\\", "CMD.LST"},
      {"CMD.LST", ".", "CMD.LST"},
      {"C:/PCB/CMD.LST", "C:/PCB/", "CMD.LST"},
  };
  for (const auto& c : cases) {
    // Both halves are built as std::string so that the pair compares text; raw char pointers would
    // compare addresses.
    EXPECT_EQ(SplitDosPath(c.path), std::make_pair(std::string(c.directory), std::string(c.name)))
        << c.path;
  }
}

// An empty fault means the name is accepted. The colon rows mark the boundary: the one after the
// drive letter in "C:\PCB" passes, while "A:B" as the last part and "CNFN:" are refused. Where a
// name holds two refused characters, as in "[A]", the first is the one reported.
TEST(DosNameFault, RefusesWhatDosRefusesAndLetsLongNamesPass) {
  const struct {
    const char* path;
    const char* fault;
  } cases[] = {
      {"C:\\PCB\\GEN\\CNFN", ""},
      {"CNFN.TXT", ""},
      {"C:\\PCB\\GEN\\Conference.Menu.Long", ""},
      {"C:/PCB/GEN/CNFN", ""},
      {"C:\\PCB\\MY MENU", "DOS names hold no blanks"},
      {"C:\\PCB\\CN\tFN", "DOS names hold no control characters"},
      {"C:\\PCB\\CN\x7F", "DOS names hold no control characters"},
      {"C:\\PCB\\A:B", "DOS names hold no :"},
      {"CNFN:", "DOS names hold no :"},
      {"C:\\PCB\\MENU*", "DOS names hold no *"},
      {"C:\\PCB\\A+B", "DOS names hold no +"},
      {"C:\\PCB\\A,B", "DOS names hold no ,"},
      {"C:\\PCB\\A;B", "DOS names hold no ;"},
      {"C:\\PCB\\<A>", "DOS names hold no <"},
      {"C:\\PCB\\A=B", "DOS names hold no ="},
      {"C:\\PCB\\A?", "DOS names hold no ?"},
      {"C:\\PCB\\[A]", "DOS names hold no ["},
      {"C:\\PCB\\A|B", "DOS names hold no |"},
      {"C:\\PCB\\\"A\"", "DOS names hold no \""},
  };
  for (const auto& c : cases) EXPECT_EQ(DosNameFault(c.path), c.fault) << c.path;
}

TEST(IsDosDeviceName, KnowsTheDevicesWithOrWithoutAnExtension) {
  // Letter case does not matter, and neither do an extension, a bare trailing dot or trailing
  // blanks.
  for (const char* name : {"CON", "nul", "PRN", "Aux", "COM1", "COM4", "LPT1", "LPT3", "CLOCK$",
                           "CON.TXT", "nul.", "COM1  "}) {
    EXPECT_TRUE(IsDosDeviceName(name)) << name;
  }
  // Near misses: a longer word, a prefixed one, port numbers just past the accepted ones, and the
  // empty name.
  for (const char* name : {"CNFN", "CONS", "COM5", "LPT4", "NULL.TXT", "XCON", ""}) {
    EXPECT_FALSE(IsDosDeviceName(name)) << name;
  }
}

}  // namespace
}  // namespace tamzo
