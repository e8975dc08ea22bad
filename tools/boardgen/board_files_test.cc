// SPDX-License-Identifier: MIT
#include "boardgen/board_files.h"

#include <gtest/gtest.h>

#include "boardgen/board_error.h"

namespace tamzo::boardgen {
namespace {

using std::string_literals::operator""s;

std::string Bytes(const std::string& data, std::size_t offset, std::size_t width) {
  return data.substr(offset, width);
}

// Text then zeros to the field's width, as the board's tools write a C string.
std::string CField(std::string text, std::size_t width) {
  text.resize(width, '\0');
  return text;
}

// Blanks out the known fields so the rest of a record can be checked for zeros.
void ClearField(std::string& record, std::size_t offset, std::size_t width) {
  record.replace(offset, width, width, '\0');
}

TEST(DefinitionRecord, PutsEachFieldAtItsOffsetAndZerosTheRest) {
  Board board;
  Conference& conf = board.AddConference(7, "Chat")
                         .Private()
                         .Security(-2)
                         .Messages(4, "C:\\M\\MSGS")
                         .Doors({"A"}, "C:\\D\\DOORS.LST")
                         .Bulletins(1, "C:\\B\\BLT.LST")
                         .Directories(1, "C:\\F\\DIR.LST");
  std::string record = DefinitionRecord(board, conf);
  ASSERT_EQ(record.size(), 548u);
  EXPECT_EQ(Bytes(record, 0, 14), CField("Chat", 14));
  EXPECT_EQ(record[14], 0);
  EXPECT_EQ(Bytes(record, 20, 2), "\xFE\xFF");
  EXPECT_EQ(Bytes(record, 27, 32), CField("C:\\M\\MSGS", 32));
  EXPECT_EQ(Bytes(record, 296, 33), CField("C:\\D\\DOORS.LST", 33));
  EXPECT_EQ(Bytes(record, 358, 33), CField("C:\\B\\BLT.LST", 33));
  EXPECT_EQ(Bytes(record, 482, 33), CField("C:\\F\\DIR.LST", 33));
  for (auto [offset, width] :
       {std::pair{0, 14}, {20, 2}, {27, 32}, {296, 33}, {358, 33}, {482, 33}}) {
    ClearField(record, static_cast<std::size_t>(offset), static_cast<std::size_t>(width));
  }
  EXPECT_EQ(record, std::string(548, '\0'));
}

TEST(DefinitionRecord, DefaultPathsAndPublicFlag) {
  Board board;
  board.pcboardDir = "D:\\BBS";
  const Conference& conf = board.AddConference(12, "Fido").Security(20).Messages(1).Bulletins(0);
  const std::string record = DefinitionRecord(board, conf);
  EXPECT_EQ(record[14], 1);
  EXPECT_EQ(Bytes(record, 20, 2), std::string("\x14\x00", 2));
  EXPECT_EQ(Bytes(record, 27, 32), CField("D:\\BBS\\CONF12\\MSGS", 32));
  EXPECT_EQ(Bytes(record, 358, 33), CField("D:\\BBS\\CONF12\\BLT.LST", 33));
  EXPECT_EQ(Bytes(record, 296, 33), std::string(33, '\0')) << "no doors list named";
}

TEST(DefinitionRecord, TitleFillsAndDamage) {
  Board board;
  Conference& blank = board.AddConference(1, "Chat");
  blank.titlePadding = TitlePadding::kBlank;
  EXPECT_EQ(Bytes(DefinitionRecord(board, blank), 0, 14), "Chat          ");
  const Conference& raw = board.AddConference(2, "Caf\x82 \xCD");
  EXPECT_EQ(Bytes(DefinitionRecord(board, raw), 0, 14), CField("Caf\x82 \xCD", 14));
  const Conference& longest = board.AddConference(3, "Thirteen Char");
  EXPECT_EQ(Bytes(DefinitionRecord(board, longest), 0, 14), CField("Thirteen Char", 14));

  const Conference& tooLong = board.AddConference(4, "Fourteen Chars");
  EXPECT_THROW(DefinitionRecord(board, tooLong), BoardError);
  const Conference& longPath =
      board.AddConference(5, "X").Messages(1, "C:\\A23456789\\B23456789\\C23456789\\D");
  EXPECT_THROW(DefinitionRecord(board, longPath), BoardError);
}

TEST(DefinitionFile, HeaderThenOneRecordPerNumberWithGapsZeroed) {
  Board board;
  board.AddConference(0, "Main");
  board.AddConference(2, "Two");
  std::string file = DefinitionFile(board);
  ASSERT_EQ(file.size(), 2u + 3 * 548);
  EXPECT_EQ(Bytes(file, 0, 2), "\x24\x02");
  EXPECT_EQ(Bytes(file, 2, 5), "Main\0"s);
  EXPECT_EQ(Bytes(file, 2 + 548, 548), std::string(548, '\0'));
  EXPECT_EQ(Bytes(file, 2 + 2 * 548, 4), "Two\0"s);

  board.recordCount = 5;
  board.definitionExtraBytes = 7;
  EXPECT_EQ(DefinitionFile(board).size(), 2u + 5 * 548 + 7);
  board.recordCount = 2;
  EXPECT_THROW(DefinitionFile(board), BoardError);
}

TEST(AdditionalFile, CommandListPathAtOffset92AndChosenRecordCount) {
  Board board;
  board.AddConference(0, "Main").Commands();
  board.AddConference(1, "One");
  board.AddConference(2, "Two").Commands({}, "C:\\X\\CMD.LST");
  std::string file = AdditionalFile(board);
  ASSERT_EQ(file.size(), 3u * 256);
  EXPECT_EQ(Bytes(file, 92, 32), CField("C:\\PCB\\CONF0\\CMD.LST", 32));
  EXPECT_EQ(Bytes(file, 256, 256), std::string(256, '\0'));
  EXPECT_EQ(Bytes(file, 512 + 92, 32), CField("C:\\X\\CMD.LST", 32));
  std::string rest = Bytes(file, 0, 256);
  ClearField(rest, 92, 32);
  EXPECT_EQ(rest, std::string(256, '\0'));

  board.addRecordCount = 1;
  EXPECT_EQ(AdditionalFile(board).size(), 256u);
}

TEST(CommandListRecord, KeywordLevelFileAndZeroCharges) {
  const std::string record = CommandListRecord({"NEWS", 10, "C:\\PCB\\PPE\\NEWS.PPE"});
  ASSERT_EQ(record.size(), 64u);
  EXPECT_EQ(Bytes(record, 0, 15), std::string("NEWS\0\0\0\0\0\0\0\0\0\0\0", 15));
  EXPECT_EQ(Bytes(CommandListRecord({"J", 0, "X", true}), 0, 15), "J              ");
  EXPECT_EQ(record[15], 10);
  EXPECT_EQ(Bytes(record, 16, 40), CField("C:\\PCB\\PPE\\NEWS.PPE", 40));
  EXPECT_EQ(Bytes(record, 56, 8), std::string(8, '\0'));
  EXPECT_EQ(CommandListFile({{"A", 0, "X"}, {"B", 0, "Y"}}).size(), 128u);

  EXPECT_NO_THROW(CommandListRecord({"J", 0, std::string(39, 'F')}));
  EXPECT_THROW(CommandListRecord({"J", 0, std::string(40, 'F')}), BoardError);
  EXPECT_THROW(CommandListRecord({std::string(16, 'K'), 0, "X"}), BoardError);
  EXPECT_THROW(CommandListRecord({"J", 256, "X"}), BoardError);
}

TEST(ListFiles, SizesAndContent) {
  const std::string header = MessageBaseHeader(4);
  ASSERT_EQ(header.size(), 128u);
  EXPECT_EQ(Bytes(header, 0, 12), std::string("\0\0\0\x83\0\0\0\x81\0\0\0\x83", 12));
  EXPECT_EQ(Bytes(header, 12, 116), std::string(116, ' '));
  EXPECT_EQ(Bytes(MessageBaseHeader(0), 0, 12), std::string(12, '\0'));

  const std::string bulletins = BulletinListFile("C:\\PCB\\CONF3\\BLT.LST", 2);
  ASSERT_EQ(bulletins.size(), 60u);
  EXPECT_EQ(Bytes(bulletins, 30, 30), CField("C:\\PCB\\CONF3\\BLT2", 30));

  const std::string dirs = DirectoryListFile("C:\\PCB\\CONF3\\DIR.LST", 10);
  ASSERT_EQ(dirs.size(), 960u);
  EXPECT_EQ(Bytes(dirs, 0, 30), CField("C:\\PCB\\CONF3\\DIR1", 30));
  EXPECT_EQ(Bytes(dirs, 30, 30), CField("C:\\PCB\\CONF3\\FILES1\\", 30));
  EXPECT_EQ(Bytes(dirs, 60, 35), CField("File Area 1", 35));

  Board board;
  EXPECT_EQ(DoorsListFile(board, {"CHESS", "POKER"}),
            "CHESS,,0,0,0,C:\\PCB\\GEN\\,0,N,0.0000,0.0000\r\n"
            "POKER,,0,0,0,C:\\PCB\\GEN\\,0,N,0.0000,0.0000\r\n");
  EXPECT_EQ(DoorsListFile(board, {}), "");
}

TEST(PackageFiles, OptionsAndConfigLayout) {
  Board board;
  board.beepHz = 880;
  board.pcboardDir = "D:\\BBS\\PCB";
  std::string options = PackageOptionsFile(board);
  ASSERT_EQ(options.size(), 285u);
  EXPECT_EQ(Bytes(options, 0, 5), "v1.0 ");
  EXPECT_EQ(Bytes(options, 25, 2), "\x70\x03");
  EXPECT_EQ(options[283], 0x40);
  EXPECT_EQ(options[284], 0);
  board.soundEnabled = false;
  EXPECT_EQ(PackageOptionsFile(board)[283], 0);

  const std::string config = PackageConfigFile(board);
  ASSERT_EQ(config.size(), 87u);
  EXPECT_EQ(config, "    D:\\BBS\\PCB" + std::string(87 - 14, ' '));
}

}  // namespace
}  // namespace tamzo::boardgen
