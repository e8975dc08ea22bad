// SPDX-License-Identifier: MIT
#include "collect/list_counters.h"

#include <gtest/gtest.h>

#include <optional>

#include "collect_board.h"
#include "real_data.h"
#include "unit_context.h"

namespace tamzo {
namespace {

using std::string_literals::operator""s;
using testing::UnitContext;

// The list file at C:\LIST (absent when bytes is nullopt), counted by one counter, and
// counted from what a gathering thread read of it (none where that does not tell it).
struct Counted {
  ConfTableRow row;
  bool existsAfter = false;
  std::string bytesAfter;
  std::optional<std::string> gathered;
};

// A counter, the record field that names its list and the row field it fills.
struct CountedList {
  void (*counter)(Context&, const ConfDefRecord&, ConfTableRow&);
  std::string ConfDefRecord::*path;
  std::string ConfTableRow::*field;
};
const CountedList kBulletins{BulletinCount, &ConfDefRecord::bltListPath, &ConfTableRow::blts};
const CountedList kDirectories{FileAreaCount, &ConfDefRecord::dirListPath,
                               &ConfTableRow::fileAreas};
const CountedList kDoors{DoorCount, &ConfDefRecord::doorsListPath, &ConfTableRow::doors};
const CountedList kMessages{ActiveMessageCount, &ConfDefRecord::msgBasePath,
                            &ConfTableRow::activeMsgs};

Counted Count(const CountedList& list, const std::optional<std::string>& bytes) {
  UnitContext unit;
  if (bytes) unit.dir.Write("LIST", *bytes);
  ConfDefRecord record;
  record.*list.path = "C:\\LIST";
  Counted counted;
  list.counter(unit.ctx, record, counted.row);
  counted.existsAfter = unit.dir.Exists("LIST");
  counted.bytesAfter = unit.dir.Read("LIST");
  for (size_t i = 0; i < kListCounters; ++i) {
    const ListCounter& counter = ListCounters()[i];
    if (counter.path != list.path) continue;
    GatheredFile file;
    ListCounts counts;
    if (!unit.fs.Gather(record.*list.path, counter.sizeOnly, 0, counter.headBytes, &file,
                        nullptr) &&
        CountGathered(record, {&file, 1}, &counts)) {
      counted.gathered = counts[i];
    }
  }
  return counted;
}

// Lists and message bases of real boards, counted as the board would.
TEST(ListCounters, CountsTheListsOfRealBoards) {
  const struct {
    const char* file;
    CountedList list;
    const char* count;
  } cases[] = {
      {"shsmith_TSBBS/GEN/BLT.LST", kBulletins, "26 "},
      {"shsmith_TSBBS/GEN/DIR.LST", kDirectories, "79 "},
      // The old three-field form: name, password, level.
      {"shsmith_TSBBS/DL3/PROSCR12/DOORS.DAT", kDoors, "17 "},
      {"mkrueger_jamjam/test", kMessages, "4    "},
      {"pcb15demo/MAIN/MSGS", kMessages, "1    "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::optional<std::string> bytes = testing::ReadRealFile(c.file);
    if (!bytes) GTEST_SKIP() << testing::RealFileAbsent(c.file);
    Counted counted = Count(c.list, bytes);
    EXPECT_EQ(counted.row.*c.list.field, c.count);
    EXPECT_EQ(counted.bytesAfter, *bytes) << "a list is only read";
  }
}

TEST(MbfToFloat, DecodesExponentSignAndFraction) {
  const std::pair<std::string, float> cases[] = {
      {"\x00\x00\x00\x00"s, 0.0f},      {"\x00\x00\x00\x87"s, 64.0f}, {"\x00\x00\x20\x84"s, 10.0f},
      {"\x00\x00\x80\x81"s, -1.0f},     {"\x00\x00\x40\x81"s, 1.5f},  {"\x00\x00\x00\x80"s, 0.5f},
      {"\x00\x00\x00\x83"s, 4.0f},      {"\xFF\xFF\x7F\x02"s, 0.0f},  {"\xFF\xFF\xFF\x01"s, 0.0f},
      {"\x00\x00\x00\x03"s, 0x1p-126f},
  };
  for (const auto& [bytes, value] : cases) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    EXPECT_EQ(MbfToFloat(bytes), value);
  }
}

// A message base: 8 bytes, the active-message count as a Microsoft Binary Format single
// (bytes 8-11), then the blanks of a new base.
std::string MessageBase(const std::string& count) {
  return std::string(8, '\0') + count + std::string(116, ' ');
}

// Each counter as the board counts: whole records of the bulletin (30 bytes) and the
// directory list (96 bytes), the doors list's lines that hold more than blanks, the
// message base's Microsoft Binary Format single at byte 8. A missing list counts 0 and
// is not created; a list is only read. What was gathered of a list gives the same count,
// except for a doors list longer than was read of it, and a missing list, which the
// scan's own operations count.
TEST(ListCounters, CountEachListAsTheBoardDoes) {
  std::string thousandDoors;
  for (int n = 0; n < 1000; ++n) thousandDoors += "DOOR" + std::to_string(n) + "\r\n";
  std::string longDoors;
  while (longDoors.size() <= 64 * 1024) longDoors += "A DOOR\r\n\r\n";
  const struct {
    const char* label;
    CountedList list;
    std::optional<std::string> bytes;
    const char* count;
  } cases[] = {
      {"no bulletins", kBulletins, "", "0  "},
      {"59 bytes of bulletins", kBulletins, std::string(59, 'B'), "1  "},
      {"60 bytes of bulletins", kBulletins, std::string(60, 'B'), "2  "},
      {"1234 bulletins", kBulletins, std::string(1234 * 30, 'B'), "123"},
      {"bulletin list missing", kBulletins, std::nullopt, "0  "},
      {"95 bytes of directories", kDirectories, std::string(95, 'D'), "0  "},
      {"96 bytes of directories", kDirectories, std::string(96, 'D'), "1  "},
      {"960 bytes of directories", kDirectories, std::string(960, 'D'), "10 "},
      {"5 directories and a part", kDirectories, std::string(96 * 5 + 95, 'D'), "5  "},
      {"directory list missing", kDirectories, std::nullopt, "0  "},
      {"empty doors list", kDoors, "", "0  "},
      {"empty lines", kDoors, "\r\n\r\n\r\n", "0  "},
      {"lines of blanks and tabs", kDoors, "  \t \r\n\t\r\n   ", "0  "},
      {"NULs", kDoors, "\0\0\r\n"s, "0  "},
      {"a door, an empty line and one of letters", kDoors,
       "SAMPLE,,0,0,0,..\\GEN\\,0,N,0.0000,0.0000\r\n\r\n  X  \r\n", "2  "},
      {"a last line without its end", kDoors, "A\r\nB", "2  "},
      {"LF line ends", kDoors, "ONE\nTWO\n", "2  "},
      {"a thousand doors", kDoors, thousandDoors, "100"},
      {"more than is read ahead", kDoors, longDoors, "655"},  // 6554, cut to the column
      {"a CR LF across the first read", kDoors, std::string(4095, 'x') + "\r\n\r\nB", "2  "},
      {"a Ctrl-Z ends the list", kDoors, "A\r\nB\r\n\x1A" "C\r\n", "2  "},
      {"no messages", kMessages, MessageBase("\x00\x00\x00\x00"s), "0    "},
      {"64 messages", kMessages, MessageBase("\x00\x00\x00\x87"s), "64   "},
      {"10 messages", kMessages, MessageBase("\x00\x00\x20\x84"s), "10   "},
      {"-1 messages", kMessages, MessageBase("\x00\x00\x80\x81"s), "-1   "},
      {"1 message", kMessages, MessageBase("\x00\x00\x00\x81"s), "1    "},
      // Exponents 1 and 2 count as zero whatever the fraction holds.
      {"exponent 2", kMessages, MessageBase("\xFF\xFF\x7F\x02"s), "0    "},
      {"exponent 1", kMessages, MessageBase("\xFF\xFF\xFF\x01"s), "0    "},
      // 123456 = 1.8837890625 x 2^16: exponent 145, fraction 0x712000.
      {"123456 messages", kMessages, MessageBase("\x00\x20\x71\x91"s), "12345"},
      {"a base of 11 bytes", kMessages, std::string(11, '\x87'), "0    "},
      {"a base of 12 bytes", kMessages, std::string(12, '\0').replace(11, 1, "\x87"), "64   "},
      {"message base missing", kMessages, std::nullopt, "0    "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Counted counted = Count(c.list, c.bytes);
    EXPECT_EQ(counted.row.*c.list.field, c.count);
    EXPECT_EQ(counted.existsAfter, c.bytes.has_value()) << "a missing list is not created";
    EXPECT_EQ(counted.bytesAfter, c.bytes.value_or("")) << "a list is only read";
    const bool tells = c.bytes && c.bytes != longDoors;
    EXPECT_EQ(counted.gathered, tells ? std::optional<std::string>(c.count) : std::nullopt);
  }
}

struct ListFailureCase {
  const char* label;
  std::function<void(const testing::CollectBoard&)> prepare;
  int status;
  const char* message;
  const char* progress;
  const char* file;
};

// A list that cannot be read ends the run through the error handler, which names the
// list; a missing doors list is the one list that must exist.
TEST(ListCounters, UnreadableListEndsTheRunNamingIt) {
  auto directoryAt = [](const char* dosPath) {
    return [dosPath](const testing::CollectBoard& b) {
      b.Remove(dosPath);
      std::filesystem::create_directory(b.Host(dosPath));
    };
  };
  const ListFailureCase cases[] = {
      {"doors list missing",
       [](const testing::CollectBoard& b) { b.Remove("C:\\PCB\\CONF1\\DOORS.LST"); }, 53,
       "File not found:", "Reading Doors List : ", "C:\\PCB\\CONF1\\DOORS.LST"},
      {"doors list is a directory", directoryAt("C:\\PCB\\CONF1\\DOORS.LST"), 75,
       "Path/file access error opening:", "Reading Doors List : ", "C:\\PCB\\CONF1\\DOORS.LST"},
      {"bulletin list is a directory", directoryAt("C:\\PCB\\CONF1\\BLT.LST"), 75,
       "Path/file access error opening:", "Reading Bulletin List : ", "C:\\PCB\\CONF1\\BLT.LST"},
      {"directory list is a directory", directoryAt("C:\\PCB\\CONF1\\DIR.LST"), 75,
       "Path/file access error opening:", "Reading File Directory List : ",
       "C:\\PCB\\CONF1\\DIR.LST"},
      {"message base is a directory", directoryAt("C:\\PCB\\CONF1\\MSGS"), 75,
       "Path/file access error opening:", "Reading Message Base : ", "C:\\PCB\\CONF1\\MSGS"},
  };
  for (const ListFailureCase& c : cases) {
    SCOPED_TRACE(c.label);
    boardgen::Board board;
    board.menuConfigLines = {"0-1:Net"};
    board.AddConference(0, "Main Board");
    board.AddConference(1, "Lists").Messages(3).Bulletins(2).DoorCount(1).Directories(4);
    testing::CollectBoard written(board);
    c.prepare(written);

    testing::RunResult result = written.Run({});

    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(result.Showed(c.message)) << result.screen;
    EXPECT_TRUE(result.Showed(c.file)) << result.screen;
    EXPECT_TRUE(result.Showed(std::string(c.progress) + c.file)) << result.screen;
    EXPECT_NE(written.Read("C:\\PCB\\TAMZO.ERR").find(c.message), std::string::npos);
  }
}

}  // namespace
}  // namespace tamzo
