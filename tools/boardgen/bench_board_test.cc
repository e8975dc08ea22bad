// SPDX-License-Identifier: MIT
#include "boardgen/bench_board.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "boardgen/board_files.h"
#include "boardgen/board_writer.h"
#include "scratch_dir.h"

namespace tamzo::boardgen {
namespace {

using testing::ScratchDir;

// The network of a conference by the Tamzo.cfg rule: first line whose key matches.
bool Mapped(const Board& board, int number) {
  for (const std::string& line : board.menuConfigLines) {
    // The key is cut off before the search for a dash, since a network name such as U'NI-net has a
    // dash of its own.
    const std::string key = line.substr(0, line.find(':'));
    const auto dash = key.find('-');
    if (dash == std::string::npos) {
      // Setting lines such as PPE:N have no number as key; without the digit test std::stoi would
      // throw on them.
      if (!key.empty() && std::isdigit(static_cast<unsigned char>(key[0])) &&
          std::stoi(key) == number) {
        return true;
      }
    } else if (std::stoi(key) <= number && number <= std::stoi(key.substr(dash + 1))) {
      // std::stoi stops at the dash, so the key 7-12 reads as 7 here and its upper end is taken
      // from the text behind the dash.
      return true;
    }
  }
  return false;
}

TEST(BenchBoard, WritesNRecordsWithListsAndACoveringMenuConfig) {
  for (BenchLayout layout : {BenchLayout::kGrouped, BenchLayout::kPerConference}) {
    SCOPED_TRACE(std::string(BenchLayoutName(layout)));
    ScratchDir out;
    const Board board = MakeBenchBoard(1000, layout);
    const WrittenBoard written = WriteBoard(board, out.Path());
    // Gaps take up records too, so the size follows from all 1000 numbers and not from the
    // conferences that are defined.
    EXPECT_EQ(std::filesystem::file_size(written.HostPath("C:\\PCB\\MAIN\\CNAMES.@@@")),
              2u + 1000 * 548);
    EXPECT_EQ(std::filesystem::file_size(written.HostPath("C:\\PCB\\MAIN\\CNAMES.ADD")),
              1000u * 256);
    EXPECT_EQ(board.menuConfigLines.front(), "0:Local");
    // For 1000 conferences there are 15 fixed lines and 167 ranges of up to six numbers, 182 in
    // all.
    EXPECT_LE(board.menuConfigLines.size(), 210u);
    EXPECT_GE(board.menuConfigLines.size(), 150u);
    int defined = 0;
    for (const auto& [number, conference] : board.conferences) {
      ++defined;
      EXPECT_TRUE(Mapped(board, number)) << number;
      for (ListKind kind : {ListKind::kMessageBase, ListKind::kBulletins, ListKind::kDoors,
                            ListKind::kDirectories}) {
        const std::string path = board.ListPath(conference, kind);
        EXPECT_TRUE(std::filesystem::exists(written.HostPath(path))) << path;
        if (layout == BenchLayout::kPerConference) {
          // Finding the prefix at position 0 means the path starts with it. The closing backslash
          // keeps CONF1 from matching CONF10.
          EXPECT_EQ(path.rfind("C:\\PCB\\CONF" + std::to_string(number) + "\\", 0), 0u) << path;
        }
      }
    }
    // The multiples of 97 below 1000 are the ten gaps, which leaves 990 defined conferences.
    EXPECT_GT(defined, 950);
    EXPECT_LT(defined, 1000) << "some numbers are gaps";
    // One directory per defined conference beside PCBOARD.DAT, or a few hundred shared ones.
    const auto entries = std::distance(std::filesystem::directory_iterator(written.HostPath("C:\\PCB")),
                                       std::filesystem::directory_iterator());
    if (layout == BenchLayout::kPerConference) {
      EXPECT_GT(entries, defined);
    } else {
      // At most 300 group directories, with a little room for the other entries such as MAIN and
      // the CONF0 directory of conference 0.
      EXPECT_LT(entries, 310);
    }
  }
}

TEST(BenchBoard, LayoutsDifferOnlyInWhereTheListsAre) {
  const Board grouped = MakeBenchBoard(500, BenchLayout::kGrouped);
  const Board perConference = MakeBenchBoard(500, BenchLayout::kPerConference);
  // Sizes are compared, not bytes, because the records hold list paths and these differ between
  // the layouts.
  EXPECT_EQ(DefinitionFile(grouped).size(), DefinitionFile(perConference).size());
  EXPECT_EQ(grouped.menuConfigLines, perConference.menuConfigLines);
  ASSERT_EQ(grouped.conferences.size(), perConference.conferences.size());
  for (const auto& [number, conference] : grouped.conferences) {
    // With equal map sizes, a successful lookup of each number shows that both boards define the
    // same conferences; at() throws for one that is absent.
    const Conference& other = perConference.conferences.at(number);
    EXPECT_EQ(conference.title, other.title);
    EXPECT_EQ(conference.activeMessages, other.activeMessages);
    EXPECT_EQ(conference.bulletins, other.bulletins);
    EXPECT_EQ(conference.doors, other.doors);
    EXPECT_EQ(conference.directories, other.directories);
    EXPECT_EQ(conference.commands.size(), other.commands.size());
  }
}

TEST(BenchBoard, LargestBoardFitsItsRecords) {
  const Board board = MakeBenchBoard(65535);
  EXPECT_EQ(DefinitionFile(board).size(), 2u + 65535u * 548);
  // The map is sorted by number, so its last entry is the highest conference. 65534 is no multiple
  // of 97 and therefore no gap.
  EXPECT_EQ(board.conferences.rbegin()->first, 65534);
}

}  // namespace
}  // namespace tamzo::boardgen
