// SPDX-License-Identifier: MIT
// The committed sample board is what the quick start runs tamzo on: it must keep generating.
#include <gtest/gtest.h>

#include "boardgen/board_description.h"
#include "boardgen/board_writer.h"
#include "scratch_dir.h"
#include "source_tree.h"

namespace tamzo::boardgen {
namespace {

using std::string_literals::operator""s;
using testing::ReadFileBytes;
using testing::ScratchDir;

TEST(SampleBoard, GeneratesTheCommittedDescription) {
  ScratchDir out;
  const Board board = ReadBoardDescription(testing::DataFile("sample/board.txt"));
  const WrittenBoard written = WriteBoard(board, out.Path());

  const std::string definition = ReadFileBytes(out.Path() / "c/PCB/MAIN/CNAMES.@@@");
  ASSERT_EQ((definition.size() - 2) % 548, 0u);
  EXPECT_EQ(definition.substr(0, 2), "\x24\x02");
  EXPECT_EQ(definition.substr(2, 11), "Main Board\0"s);
  EXPECT_EQ(definition.substr(2 + 11 * 548, 13), "Fido Chatter\0"s);
  EXPECT_EQ(definition.substr(2 + 8 * 548, 548), std::string(548, '\0')) << "8 is a gap";

  // 23817 active messages: exponent 143, fraction 0x3A1200.
  EXPECT_EQ(ReadFileBytes(out.Path() / "c/PCB/CONF11/MSGS").substr(8, 4), "\x00\x12\x3A\x8F"s);
  const std::string cfg = ReadFileBytes(out.Path() / "c/KORVATH/Tamzo.cfg");
  EXPECT_TRUE(cfg.starts_with("0:Local\r\nPPE output: no line here, so /PPE decides;"));
  EXPECT_NE(ReadFileBytes(out.Path() / "c/KORVATH/TAMZO.HDR").find("@USER@"), std::string::npos);

  // Line 108, the highest conference number, is what the board reads up to.
  const std::string pcboardDat = ReadFileBytes(out.Path() / "c/PCB/PCBOARD.DAT");
  size_t at = 0;
  for (int line = 1; line < 108; ++line) at = pcboardDat.find("\r\n", at) + 2;
  EXPECT_EQ(pcboardDat.substr(at, pcboardDat.find("\r\n", at) - at), "47");

  const std::string env = ReadFileBytes(out.Path() / "korvath.env");
  EXPECT_NE(env.find("\nKORVATH='C:\\KORVATH'\nKORVATH_DRIVES='C=" +
                     (std::filesystem::absolute(out.Path()) / "c").string() +
                     "'\nKORVATH_CWD='C:\\PCB'\n"),
            std::string::npos)
      << env;
}

}  // namespace
}  // namespace tamzo::boardgen
