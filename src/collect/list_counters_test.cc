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

// The list file at C:\LIST (absent when bytes is nullopt), counted by one counter.
struct Counted {
  ConfTableRow row;
  bool existsAfter = false;
  std::string bytesAfter;
};

using Counter = void (*)(Context&, const ConfDefRecord&, ConfTableRow&);

Counted Count(Counter counter, std::string ConfDefRecord::*path,
              const std::optional<std::string>& bytes) {
  UnitContext unit;
  if (bytes) unit.dir.Write("LIST", *bytes);
  ConfDefRecord record;
  record.*path = "C:\\LIST";
  Counted counted;
  counter(unit.ctx, record, counted.row);
  counted.existsAfter = unit.dir.Exists("LIST");
  counted.bytesAfter = unit.dir.Read("LIST");
  return counted;
}

struct LengthCase {
  std::optional<size_t> bytes;
  const char* count;
};

TEST(BulletinCount, CountsWholeRecordsOfThirtyBytes) {
  const LengthCase cases[] = {
      {0, "0  "}, {59, "1  "}, {60, "2  "}, {1234 * 30, "123"}, {std::nullopt, "0  "}};
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.bytes ? std::to_string(*c.bytes) : "missing");
    std::optional<std::string> file;
    if (c.bytes) file = std::string(*c.bytes, 'B');
    Counted counted = Count(BulletinCount, &ConfDefRecord::bltListPath, file);
    EXPECT_EQ(counted.row.blts, c.count);
    EXPECT_EQ(counted.existsAfter, c.bytes.has_value()) << "a missing list is not created";
    EXPECT_EQ(counted.bytesAfter, file.value_or(""));
  }
}

TEST(FileAreaCount, CountsWholeRecordsOfNinetySixBytes) {
  const LengthCase cases[] = {
      {95, "0  "}, {96, "1  "}, {960, "10 "}, {96 * 5 + 95, "5  "}, {std::nullopt, "0  "}};
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.bytes ? std::to_string(*c.bytes) : "missing");
    std::optional<std::string> file;
    if (c.bytes) file = std::string(*c.bytes, 'D');
    Counted counted = Count(FileAreaCount, &ConfDefRecord::dirListPath, file);
    EXPECT_EQ(counted.row.fileAreas, c.count);
    EXPECT_EQ(counted.existsAfter, c.bytes.has_value());
  }
}

TEST(DoorCount, CountsLinesThatHoldMoreThanBlanks) {
  std::string thousand;
  for (int n = 0; n < 1000; ++n) thousand += "DOOR" + std::to_string(n) + "\r\n";
  const std::pair<std::string, const char*> cases[] = {
      {"", "0  "},
      {"\r\n\r\n\r\n", "0  "},
      {"  \t \r\n\t\r\n   ", "0  "},
      {"\0\0\r\n"s, "0  "},
      {"SAMPLE,,0,0,0,..\\GEN\\,0,N,0.0000,0.0000\r\n\r\n  X  \r\n", "2  "},
      {"A\r\nB", "2  "},
      {"ONE\nTWO\n", "2  "},
      {thousand, "100"},
  };
  for (const auto& [bytes, count] : cases) {
    SCOPED_TRACE(::testing::PrintToString(bytes.substr(0, 40)));
    EXPECT_EQ(Count(DoorCount, &ConfDefRecord::doorsListPath, bytes).row.doors, count);
  }
}

// Lists and message bases of real boards, counted as the board would.
TEST(ListCounters, CountsTheListsOfRealBoards) {
  const struct {
    const char* file;
    Counter counter;
    std::string ConfDefRecord::*path;
    std::string ConfTableRow::*field;
    const char* count;
  } cases[] = {
      {"shsmith_TSBBS/GEN/BLT.LST", BulletinCount, &ConfDefRecord::bltListPath, &ConfTableRow::blts,
       "26 "},
      {"shsmith_TSBBS/GEN/DIR.LST", FileAreaCount, &ConfDefRecord::dirListPath,
       &ConfTableRow::fileAreas, "79 "},
      // The old three-field form: name, password, level.
      {"shsmith_TSBBS/DL3/PROSCR12/DOORS.DAT", DoorCount, &ConfDefRecord::doorsListPath,
       &ConfTableRow::doors, "17 "},
      {"mkrueger_jamjam/test", ActiveMessageCount, &ConfDefRecord::msgBasePath,
       &ConfTableRow::activeMsgs, "4    "},
      {"pcb15demo/MAIN/MSGS", ActiveMessageCount, &ConfDefRecord::msgBasePath,
       &ConfTableRow::activeMsgs, "1    "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::optional<std::string> bytes = testing::ReadRealFile(c.file);
    if (!bytes) GTEST_SKIP() << testing::RealFileAbsent(c.file);
    Counted counted = Count(c.counter, c.path, bytes);
    EXPECT_EQ(counted.row.*c.field, c.count);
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

TEST(ActiveMessageCount, ReadsTheBinaryFormatSingleAtByteEight) {
  const std::pair<std::optional<std::string>, const char*> cases[] = {
      {MessageBase("\x00\x00\x00\x00"s), "0    "},
      {MessageBase("\x00\x00\x00\x87"s), "64   "},
      {MessageBase("\x00\x00\x20\x84"s), "10   "},
      {MessageBase("\x00\x00\x80\x81"s), "-1   "},
      {MessageBase("\x00\x00\x00\x81"s), "1    "},
      // Exponents 1 and 2 count as zero whatever the fraction holds.
      {MessageBase("\xFF\xFF\x7F\x02"s), "0    "},
      {MessageBase("\xFF\xFF\xFF\x01"s), "0    "},
      // 123456 = 1.8837890625 x 2^16: exponent 145, fraction 0x712000.
      {MessageBase("\x00\x20\x71\x91"s), "12345"},
      {std::string(11, '\x87'), "0    "},
      {std::string(12, '\0').replace(11, 1, "\x87"), "64   "},
      {std::nullopt, "0    "},
  };
  for (const auto& [bytes, count] : cases) {
    SCOPED_TRACE(bytes ? ::testing::PrintToString(bytes->substr(0, 12)) : "missing");
    Counted counted = Count(ActiveMessageCount, &ConfDefRecord::msgBasePath, bytes);
    EXPECT_EQ(counted.row.activeMsgs, count);
    EXPECT_EQ(counted.existsAfter, bytes.has_value());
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
