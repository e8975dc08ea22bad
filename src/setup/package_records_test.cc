// SPDX-License-Identifier: MIT
#include "setup/package_records.h"

#include <gtest/gtest.h>

#include "boardgen/board.h"
#include "boardgen/board_files.h"

namespace tamzo::setup {
namespace {

using std::string_literals::operator""s;

TEST(PackageRecords, OptionsAreLaidOutByteForByte) {
  const std::string bytes = PackageOptionsBytes(true, 0x1234);
  EXPECT_EQ(bytes,
            "v1.0 "s + std::string(20, '\0') + "\x34\x12"s + std::string(256, '\0') + "\x40\0"s);
  EXPECT_EQ(PackageOptionsBytes(false, 800).substr(283), std::string(2, '\0'));
  PackageOptions back = DecodePackageOptions(bytes);
  EXPECT_TRUE(back.sound);
  EXPECT_EQ(back.beepHz, 0x1234);
}

TEST(PackageRecords, ConfigRecordHoldsPcbDirBlankPaddedAtFour) {
  const std::string bytes = PackageConfigBytes("C:\\PCB");
  EXPECT_EQ(bytes, "    C:\\PCB" + std::string(44 + 33, ' '));
  EXPECT_EQ(DecodePcbDir(bytes), "C:\\PCB");
}

// boardgen writes the same files for its boards: a second opinion on the layouts.
TEST(PackageRecords, AgreeWithTheBoardGenerator) {
  boardgen::Board board;
  board.pcboardDir = "D:\\BBS\\PCB";
  for (bool sound : {false, true}) {
    board.soundEnabled = sound;
    board.beepHz = 523;
    EXPECT_EQ(PackageOptionsBytes(sound, 523), boardgen::PackageOptionsFile(board));
  }
  EXPECT_EQ(PackageConfigBytes("D:\\BBS\\PCB"), boardgen::PackageConfigFile(board));
}

}  // namespace
}  // namespace tamzo::setup
