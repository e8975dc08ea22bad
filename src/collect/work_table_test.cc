// The work table across runs: what a sort-only run needs, and what a failed run leaves.
#include "collect/work_table.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>

#include "collect_board.h"
#include "unit_context.h"

namespace tamzo {
namespace {

using testing::CollectBoard;
using testing::kConfDefFile;
using testing::kGenericMenu;
using testing::kWorkTable;
using testing::StoredRows;

const std::string kGenericText = std::string(kGenericMenu) + ".TXT";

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

// The board's outputs as one run left them.
struct Outputs {
  std::string workTable;
  std::string menu;
  std::string text;
  bool operator==(const Outputs&) const = default;
};

Outputs OutputsOf(const CollectBoard& board) {
  return {board.Read(kWorkTable), board.Read(kGenericMenu), board.Read(kGenericText)};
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
         f.Arm(unsigned(FsOp::kRead), 1, kDeviceIo, FaultSpan::kOnce, "CNAMES.ADD");
       },
       57},
      {"device error on the bulletin list of conference 4",
       {},
       [](FaultyFileSystem& f) {
         f.Arm(unsigned(FsOp::kAll), 1, kDeviceIo, FaultSpan::kOnce, "CONF4\\BLT.LST");
       },
       57},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CollectBoard written(ListsBoard());
    ASSERT_EQ(written.Run({}).status, 0);
    const Outputs previous = OutputsOf(written);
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
  const Outputs previous = OutputsOf(written);
  MapAllConferences(written);
  ASSERT_EQ(written.Run({}).status, 0);
  const Outputs next = OutputsOf(written);
  ASSERT_EQ(StoredRows(written.Host(kWorkTable)).size(), 3u);
  ASSERT_FALSE(next == previous);

  const struct {
    int code;
    FaultSpan span;
  } faults[] = {{kDeviceIo, FaultSpan::kOnce},
                {kDeviceIo, FaultSpan::kFromThenOn},
                {kPermissionDenied, FaultSpan::kOnce}};
  for (const auto& fault : faults) {
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE("code " + std::to_string(fault.code) + " at operation " + std::to_string(nth));
      written.Write(kWorkTable, previous.workTable);
      written.Write(kGenericMenu, previous.menu);
      written.Write(kGenericText, previous.text);

      testing::RunResult result = written.Run({}, [&](FaultyFileSystem& f) {
        f.Arm(unsigned(FsOp::kAll), nth, fault.code, fault.span);
      });
      if (!result.faultFired) break;

      if (fault.code == kPermissionDenied) {
        EXPECT_EQ(result.status, 0) << "a lock that goes away is waited out";
      }
      if (result.status == 0) {
        EXPECT_TRUE(OutputsOf(written) == next);
      } else {
        EXPECT_TRUE(OutputsOf(written) == previous);
      }
      EXPECT_EQ(written.TempFiles(), std::vector<std::string>{});
      if (HasFailure()) return;
    }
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
    // The error box shows the name on row 15 from column 12.
    EXPECT_NE(testing::ScreenRow(result.screen, 15).find("\xE2\x94\x82 " + output + "   "),
              std::string::npos)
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
    const Outputs previous = OutputsOf(written);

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

}  // namespace
}  // namespace tamzo
