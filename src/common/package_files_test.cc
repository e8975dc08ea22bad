// SPDX-License-Identifier: MIT
#include "common/package_files.h"

#include <gtest/gtest.h>

#include "unit_context.h"

namespace tamzo {
namespace {

// Checks how the package directory is found, how text records are cut and which bit of the options
// file turns sound on. The fixture lays out a complete package in Tools and a partial one in Half,
// and the search test sets the environment anew for each row. The later tests each build a unit of
// their own and point KORVATH at C:\KORVATH.
class FindProgramDirTest : public ::testing::Test {
 protected:
  FindProgramDirTest() {
    for (const char* file : {"Korvath.exe", "Korvath.dat"})
      unit_.dir.Write("Tools/" + std::string(file), "x");
    unit_.dir.Write("Half/Korvath.exe", "x");
  }
  // Gives the host path of something on drive C, for items written the host's way: At("Tools") is
  // found as C:\TOOLS\.
  std::string At(const std::string& relative) { return unit_.dir.At(relative); }

  testing::UnitContext unit_;
};

TEST_F(FindProgramDirTest, TakesTheFirstDosPathOfKorvathOrSearchesThePath) {
  // Holds both package files but lies on no mapped drive, so neither KORVATH nor PATH may lead to
  // it.
  testing::ScratchDir unmapped;
  for (const char* file : {"Korvath.exe", "Korvath.dat"}) unmapped.Write(file, "x");
  std::string path = "PATH=/usr/bin:" + At("Half") + ":" + At("Tools");
  std::string manyItems = "PATH=";
  // With these 24 items in front, Tools comes 25th and is still found; one more "/nowhere" makes
  // it 26th, past the limit.
  for (int i = 0; i < 24; ++i) manyItems += "/nowhere" + std::to_string(i) + ":";
  struct Case {
    std::vector<std::string> env;
    std::string dir;
    bool noShareCheck;
  } cases[] = {
      {{"KORVATH=C:\\BBS\\UTIL"}, "C:\\BBS\\UTIL\\", false},
      {{"KORVATH=c:\\bbs\\util\\"}, "C:\\BBS\\UTIL\\", false},
      {{"KORVATH=C:\\BBS;NS"}, "C:\\BBS\\", true},
      {{"KORVATH=NS", path}, "C:\\TOOLS\\", true},
      {{"KORVATH=ns"}, "", true},
      {{"KORVATH=BBS\\UTIL", path}, "C:\\TOOLS\\", false},
      {{"KORVATH=BBS\\UTIL;D:\\PKG"}, "D:\\PKG\\", false},
      {{"KORVATH=" + At("Bbs/Util")}, "C:\\BBS\\UTIL\\", false},
      {{"KORVATH=" + unmapped.Path().string()}, "", false},
      {{path, "KORVATH=C:\\FIRST"}, "C:\\FIRST\\", false},
      {{path}, "C:\\TOOLS\\", false},
      {{"PATH=/usr/bin:" + At("Half")}, "", false},
      {{"PATH=" + unmapped.Path().string()}, "", false},
      {{manyItems + At("Tools")}, "C:\\TOOLS\\", false},
      {{manyItems + "/nowhere:" + At("Tools")}, "", false},
      {{}, "", false},
  };
  for (const Case& c : cases) {
    unit_.ctx.environment = c.env;
    // A leftover value shows that each call sets the directory, also in the rows that expect it
    // empty.
    unit_.ctx.package.programDir = "stale";
    EXPECT_EQ(FindProgramDir(unit_.ctx), c.noShareCheck) << ::testing::PrintToString(c.env);
    EXPECT_EQ(unit_.ctx.package.programDir, c.dir) << ::testing::PrintToString(c.env);
  }
}

TEST(ReadTextRecord, GivesSeventyCharacterRecordsWithoutTrailingSpaces) {
  testing::UnitContext unit;
  testing::WritePackage(unit.dir, "KORVATH", "C:\\PCB");
  unit.ctx.environment = {"KORVATH=C:\\KORVATH"};
  OpenPackageText(unit.ctx);
  // A handle of 0 would make every read below give an empty text, so the test stops here.
  ASSERT_NE(unit.ctx.package.textFile, 0);
  EXPECT_EQ(ReadTextRecord(unit.ctx, 211), " Korvath Package Mismatch");
  EXPECT_EQ(ReadTextRecord(unit.ctx, 102), "Korvath - A required file is missing!");
  // The last record ends with the file.
  EXPECT_EQ(ReadTextRecord(unit.ctx, 214), "another version.  Run korvath-setup to repair them.");
  EXPECT_EQ(ReadTextRecord(unit.ctx, 1), "");
  // Starts at or past the end of the file, like record 5000, so nothing is read.
  EXPECT_EQ(ReadTextRecord(unit.ctx, 215), "");
  EXPECT_EQ(ReadTextRecord(unit.ctx, 5000), "");
}

TEST(ReadPackageOptions, ReadsTheSoundFlagFromTheOptionsFile) {
  // 0xBF sets every bit except 0x40 and still gives no sound, so 0x40 alone decides; 0xC0 shows
  // that a neighbouring bit does no harm.
  struct Case {
    int flags;
    bool sound;
  } cases[] = {{0x40, true}, {0xC0, true}, {0x80, false}, {0x00, false}, {0xBF, false}};
  for (const Case& c : cases) {
    testing::UnitContext unit;
    // All zero except the byte under test at offset 283.
    std::string options(285, '\0');
    options[283] = static_cast<char>(c.flags);
    unit.dir.Write("KORVATH/Korvath.opt", options);
    unit.ctx.environment = {"KORVATH=C:\\KORVATH"};
    ReadPackageOptions(unit.ctx);
    EXPECT_EQ(unit.ctx.package.soundEnabled, c.sound) << c.flags;
  }
}

}  // namespace
}  // namespace tamzo
