// SPDX-License-Identifier: MIT
// The work table across runs: what a sort-only run needs, and what a failed run leaves.
#include "collect/work_table.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "collect_board.h"
#include "common/text_utils.h"
#include "output_set.h"
#include "platform/program_end.h"
#include "unit_context.h"

namespace tamzo {
namespace {

using testing::CollectBoard;
using testing::kConfDefFile;
using testing::kGenericMenu;
using testing::kWorkTable;
using testing::OutputSet;
using testing::OutputsOf;
using testing::StoredRows;

const std::string kGenericText = testing::kGenericMenuText;

// Conferences with every kind of list; the first run maps only conference 0, so that
// the files of a later run over all of them differ from the previous ones.
boardgen::Board ListsBoard(int conferences = 7) {
  boardgen::Board board;
  board.menuConfigLines = {"0:Local"};
  for (int n = 0; n < conferences; ++n) {
    board.AddConference(n, "Conference " + std::to_string(n))
        .Messages(n)
        .Bulletins(n)
        .DoorCount(n)
        .Directories(n)
        .Commands();
  }
  return board;
}

void MapAllConferences(const CollectBoard& board) {
  board.Write("C:\\KORVATH\\Tamzo.cfg", testing::DosLines({"0-6:Net"}));
}

TEST(WorkTable, FailedScanLeavesThePreviousFilesAsTheyWere) {
  const struct {
    const char* label;
    std::function<void(const CollectBoard&)> prepare;
    std::function<void(FaultyFileSystem&)> faults;
    int status;
  } cases[] = {
      {"doors list of conference 5 missing",
       [](const CollectBoard& b) { b.Remove("C:\\PCB\\CONF5\\DOORS.LST"); },
       {},
       53},
      {"device error reading the additional file",
       {},
       [](FaultyFileSystem& f) {
         f.Arm(FsOp::kRead, 1, kDeviceIo, FaultSpan::kOnce, "CNAMES.ADD");
       },
       57},
      {"device error on the bulletin list of conference 4",
       {},
       [](FaultyFileSystem& f) {
         f.Arm(FsOp::kAll, 1, kDeviceIo, FaultSpan::kOnce, "CONF4\\BLT.LST");
       },
       57},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CollectBoard written(ListsBoard());
    ASSERT_EQ(written.Run({}).status, 0);
    const OutputSet previous = OutputsOf(written);
    ASSERT_EQ(StoredRows(written.Host(kWorkTable)).size(), 1u);
    MapAllConferences(written);
    if (c.prepare) c.prepare(written);

    EXPECT_EQ(written.Run({}, c.faults).status, c.status);

    EXPECT_TRUE(OutputsOf(written) == previous);
    EXPECT_EQ(written.TempFiles(), std::vector<std::string>{});
  }
}

// Every file operation of a run in turn fails once (a device error, or a lock that a
// retry gets past) or from then on. A run that fails leaves the previous work table,
// menu and text copy; one that ends well leaves the new ones; none leaves temporaries.
TEST(WorkTable, FaultAtAnyOperationLeavesAllOldOrAllNewFiles) {
  CollectBoard written(ListsBoard(3));
  ASSERT_EQ(written.Run({}).status, 0);
  testing::OldAndNew sets;
  sets.old = OutputsOf(written);
  MapAllConferences(written);
  ASSERT_EQ(written.Run({}).status, 0);
  sets.fresh = OutputsOf(written);
  ASSERT_EQ(StoredRows(written.Host(kWorkTable)).size(), 3u);
  ASSERT_FALSE(sets.fresh == sets.old);

  const struct {
    int code;
    FaultSpan span;
  } faults[] = {{kDeviceIo, FaultSpan::kOnce},
                {kDeviceIo, FaultSpan::kFromThenOn},
                {kPermissionDenied, FaultSpan::kOnce}};
  for (const auto& fault : faults) {
    SCOPED_TRACE("code " + std::to_string(fault.code));
    testing::SweepFaults(
        written, sets.old,
        [&](int nth) {
          return written.Run({}, [&](FaultyFileSystem& f) {
            f.Arm(FsOp::kAll, nth, fault.code, fault.span);
          });
        },
        [&](const testing::RunResult& result) {
          if (fault.code == kPermissionDenied) {
            EXPECT_EQ(result.status, 0) << "a lock that goes away is waited out";
          }
          return testing::ExpectOldOrNew(written, sets, result, fault.code) && !HasFailure();
        });
    if (HasFailure()) return;
  }
}

// An output that cannot be created ends the run when the program first opens it, before
// the scan, and the message names that file.
TEST(WorkTable, OutputNamedByADirectoryIsRefusedBeforeTheScan) {
  for (const std::string& output :
       {std::string(kWorkTable), std::string(kGenericMenu), kGenericText}) {
    SCOPED_TRACE(output);
    CollectBoard written(ListsBoard(1));
    std::filesystem::create_directory(written.Host(output));

    testing::RunResult result = written.Run({}, {}, testing::Screens::kEveryRefresh);

    EXPECT_EQ(result.status, 75);
    EXPECT_TRUE(result.Showed("Path/file access error opening:"));
    // The error box names the file, then its host path wrapped, not cut.
    EXPECT_EQ(testing::ErrorBoxText(result.screen),
              "Path/file access error opening: " + output + " " + written.Host(output).string() +
                  ": Is a directory")
        << result.screen;
    EXPECT_FALSE(result.Showed("Scanning 0 Conferences..."));
    EXPECT_EQ(written.TempFiles(), std::vector<std::string>{});
  }
}

// A sort-only run still needs the board's configuration and the menu configuration,
// and a work table that is one; without them it writes nothing.
TEST(WorkTable, SortOnlyRunNeedsItsFilesAndTouchesNoMenuWithoutThem) {
  const struct {
    const char* label;
    std::function<void(const CollectBoard&, const std::string& table)> make;
    int status;
    const char* message;
  } cases[] = {
      {"missing", [](const CollectBoard& b, const std::string&) { b.Remove(kWorkTable); }, 5,
       "  C:\\KORVATH\\CMENU.MDB was not found."},
      {"PCBOARD.DAT missing",
       [](const CollectBoard& b, const std::string&) { b.Remove("C:\\PCB\\PCBOARD.DAT"); }, 5,
       "  C:\\PCB\\PCBOARD.DAT was not found."},
      {"Tamzo.cfg missing",
       [](const CollectBoard& b, const std::string&) { b.Remove("C:\\KORVATH\\Tamzo.cfg"); }, 5,
       "  C:\\KORVATH\\TAMZO.CFG was not found."},
      {"garbage",
       [](const CollectBoard& b, const std::string&) {
         b.Write(kWorkTable, "This is not a work table.\r\n\x1A");
       },
       80, "Not a Korvath work table:"},
      {"empty", [](const CollectBoard& b, const std::string&) { b.Write(kWorkTable, ""); }, 80,
       "Not a Korvath work table:"},
      {"truncated",
       [](const CollectBoard& b, const std::string& table) {
         b.Write(kWorkTable, table.substr(0, table.size() / 2));
       },
       80, "Not a Korvath work table:"},
      {"without its indexes",
       [](const CollectBoard& b, const std::string&) {
         sqlite3* db = nullptr;
         sqlite3_open(b.Host(kWorkTable).c_str(), &db);
         sqlite3_exec(db,
                      "DROP INDEX Idx1; DROP INDEX Idx2; DROP INDEX Idx3; DROP INDEX Idx4; "
                      "DROP INDEX Idx5",
                      nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       80, "Not a Korvath work table:"},
      {"another program's database",
       [](const CollectBoard& b, const std::string&) {
         b.Remove(kWorkTable);
         sqlite3* db = nullptr;
         sqlite3_open(b.Host(kWorkTable).c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE Messages (Id INTEGER, Body TEXT)", nullptr, nullptr,
                      nullptr);
         sqlite3_close(db);
       },
       80, "Not a Korvath work table:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    boardgen::Board board = ListsBoard();
    board.menuConfigLines = {"0-6:Net"};
    CollectBoard written(board);
    ASSERT_EQ(written.Run({}).status, 0);
    c.make(written, written.Read(kWorkTable));
    const OutputSet previous = OutputsOf(written);

    testing::RunResult result = written.Run({"/SORTCMD:2"});

    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(result.Showed(c.message)) << result.screen;
    if (c.status == 80) {
      EXPECT_TRUE(result.Showed("C:\\KORVATH\\CMENU.MDB")) << result.screen;
    }
    EXPECT_TRUE(OutputsOf(written) == previous) << "a missing table is not created either";
    EXPECT_EQ(written.TempFiles(), std::vector<std::string>{});
  }
}

TEST(WorkTable, SortOnlyRunRewritesTheMenuFromTheKeptTableAlone) {
  boardgen::Board board = ListsBoard();
  board.menuConfigLines = {"0-6:Net"};
  CollectBoard written(board);
  ASSERT_EQ(written.Run({"/SEC:10"}).status, 0);
  ASSERT_EQ(StoredRows(written.Host(kWorkTable)).size(), 7u);
  const std::string table = written.Read(kWorkTable);
  // Nothing that the scan reads is there any more.
  written.Remove(kConfDefFile);
  written.Remove("C:\\PCB\\MAIN\\CNAMES.ADD");
  for (int n = 0; n < 7; ++n) written.Remove("C:\\PCB\\CONF" + std::to_string(n) + "\\DOORS.LST");

  testing::RunResult result = written.Run({"/SORTCMD:2", "/INSTALL"});

  ASSERT_EQ(result.status, 0);
  EXPECT_FALSE(written.Exists(kConfDefFile)) << "the definition file is not read or created";
  EXPECT_TRUE(written.Read(kWorkTable) == table) << "the table is opened unchanged";
  EXPECT_NE(written.Read(kGenericText).find("Conference 6"), std::string::npos);
  EXPECT_EQ(written.Read("C:\\PCB\\CONF3\\CMD.LST"), "") << "a sort-only run installs nothing";
  EXPECT_EQ(written.TempFiles(), std::vector<std::string>{});
}

// Under an emulator that writes lower-case names, the table found as cmenu.mdb is the
// one a sort-only run reads and a full run replaces; no second spelling appears.
TEST(WorkTable, TableOfAnotherLetterCaseIsReused) {
  boardgen::Board board = ListsBoard(2);
  board.nameCase = boardgen::NameCase::kLower;
  CollectBoard written(board);
  ASSERT_EQ(written.Run({}).status, 0);
  const std::filesystem::path package = written.Host("C:\\KORVATH");
  std::filesystem::rename(package / "CMENU.MDB", package / "cmenu.mdb");
  MapAllConferences(written);

  ASSERT_EQ(written.Run({"/SORTCMD:2"}).status, 0);
  EXPECT_EQ(StoredRows(package / "cmenu.mdb").size(), 1u);
  ASSERT_EQ(written.Run({}).status, 0);

  EXPECT_FALSE(std::filesystem::exists(package / "CMENU.MDB"));
  EXPECT_EQ(StoredRows(package / "cmenu.mdb").size(), 2u);
}

int CollateCallback(void*, int lengthA, const void* a, int lengthB, const void* b) {
  return CompareCollated({static_cast<const char*>(a), static_cast<size_t>(lengthA)},
                         {static_cast<const char*>(b), static_cast<size_t>(lengthB)});
}

// The conference numbers in the order of an index as SQLite walks it (equal keys in
// rowid order), the order the menu had when it was written from the table.
std::vector<int> SqliteWalk(const std::string& database, TableIndex index) {
  static const char* const kKeys[] = {
      "",
      "CONFNUMBER",
      "CONFNAME COLLATE DOSNOCASE",
      "NETWORK COLLATE DOSNOCASE, CONFNUMBER",
      "CONFNAME COLLATE DOSNOCASE, NETWORK COLLATE DOSNOCASE, CONFNUMBER",
      "NETWORK COLLATE DOSNOCASE"};
  const int n = static_cast<int>(index);
  const std::string sql = "SELECT CONFNUMBER FROM TempConfTable INDEXED BY Idx" +
                          std::to_string(n) + " ORDER BY " + kKeys[n] + ", rowid";
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_create_collation(db, "DOSNOCASE", SQLITE_UTF8, nullptr, CollateCallback);
  sqlite3_stmt* walk = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &walk, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  std::vector<int> numbers;
  while (sqlite3_step(walk) == SQLITE_ROW) numbers.push_back(sqlite3_column_int(walk, 0));
  sqlite3_finalize(walk);
  sqlite3_close(db);
  return numbers;
}

std::vector<int> MemoryWalk(WorkTable& table, TableIndex index) {
  std::vector<int> numbers;
  table.SetIndex(index);
  for (table.First(); !table.AtEnd(); table.Next()) numbers.push_back(table.Current().confNumber);
  return numbers;
}

ConfTableRow OrderRow(int number, const std::string& name, const std::string& network) {
  ConfTableRow row;
  row.confNumber = number;
  row.confName = PadRight(name, 14);
  row.network = PadRight(network, 14);
  row.activeMsgs = PadRight(std::to_string(number), 5);
  return row;
}

// The walks are sorted in memory; they give the orders of the indexes in the table the
// run leaves, equal keys (names and networks in other letter cases, blanks at the end)
// included. The rows go in out of number order, as in a table another program filled:
// equal keys then keep the order of insertion, here and in the table, and a later
// sort-only run reading the table gives the same orders.
TEST(WorkTable, WalksInMemoryFollowTheIndexesOfTheTable) {
  testing::UnitContext unit;
  unit.dir.MakeDir("KORVATH");
  const std::string name = "C:\\KORVATH\\CMENU.MDB";
  std::vector<ConfTableRow> rows = {
      OrderRow(4, "beta", "FidoNet"),    OrderRow(2, "Alpha", "ilink"),
      OrderRow(9, "alpha", "FIDONET"),   OrderRow(1, "[Sys]", "Local"),
      OrderRow(7, "Beta", ""),           OrderRow(3, "alpha ", "Fidonet"),
      OrderRow(8, "\x82t\x82", "_net"),  OrderRow(5, "ALPHA", "ilink"),
      OrderRow(6, "alpha\x01", "Ilink"), OrderRow(0, "", "Local")};
  // Enough equal keys that a sort which is not stable shows.
  const char* const names[] = {"gamma", "GAMMA", "Gamma  "};
  const char* const networks[] = {"net", "NET", "Net "};
  for (int i = 0; i < 60; ++i) {
    rows.push_back(OrderRow(10 + (i * 37) % 60, names[i % 3], networks[(i / 3) % 3]));
  }
  std::optional<HostReplacement> built;
  try {
    WorkTable table(unit.ctx);
    table.CreateNew(name);
    for (const ConfTableRow& row : rows) table.Insert(row);
    table.FinishScan();
    std::vector<int> byName = MemoryWalk(table, TableIndex::kIdx2);
    byName.resize(10);
    EXPECT_EQ(byName, (std::vector<int>{0, 2, 9, 3, 5, 6, 4, 7, 10, 47}));
    std::vector<int> byNetwork = MemoryWalk(table, TableIndex::kIdx5);
    byNetwork.resize(10);
    EXPECT_EQ(byNetwork, (std::vector<int>{7, 4, 9, 3, 2, 5, 6, 1, 0, 10}));
    built = table.Pending();
    ASSERT_TRUE(built);
    EXPECT_TRUE(built->synced);  // the commit does not sync it a second time
    std::filesystem::rename(built->temp, unit.dir.At("KORVATH/CMENU.MDB"));
    table.Replaced();
  } catch (const ProgramEnd& end) {
    FAIL() << end.status << "\n" << unit.console.Screen().Text();
  }
  // A later run, whose file system lists the package directory afresh.
  testing::UnitContext later(";D=" + unit.dir.Path().string());
  WorkTable kept(later.ctx);
  try {
    kept.OpenExisting("D:\\KORVATH\\CMENU.MDB");
  } catch (const ProgramEnd& end) {
    FAIL() << end.status << "\n" << later.console.Screen().Text();
  }
  const std::string database = unit.dir.At("KORVATH/CMENU.MDB");
  // Each walk after another, in both directions (a walk keeps the last one's order only
  // where that is its own order, equal keys in insertion order included), and again.
  using enum TableIndex;
  for (TableIndex index :
       {kIdx1, kIdx2, kIdx3, kIdx4, kIdx5, kIdx3, kIdx1, kIdx5, kIdx5, kIdx4, kIdx2, kIdx1}) {
    SCOPED_TRACE(static_cast<int>(index));
    const std::vector<int> expected = SqliteWalk(database, index);
    ASSERT_EQ(expected.size(), rows.size());
    EXPECT_EQ(MemoryWalk(kept, index), expected);
  }
}

}  // namespace
}  // namespace tamzo
