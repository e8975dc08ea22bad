// SPDX-License-Identifier: MIT
#include "platform/work_table_store.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "bench/work_table_schema.h"
#include "run_harness.h"

namespace tamzo {
namespace {

using std::string_literals::operator""s;

// Checks the collating comparison by itself, then the SQLite store on files in a scratch
// directory. The fixture creates the table with its indexes; its tests insert packed rows and read
// them back, which also counts the entries of each index. Refusal tests make or alter files
// outside the store and expect kNotWorkTable.
int Sign(int n) {
  return (n > 0) - (n < 0);
}

TEST(CompareCollated, FoldsAsciiLettersComparesOtherBytesUnsignedIgnoresTrailingBlanks) {
  const struct {
    std::string a;
    std::string b;
    int sign;
  } cases[] = {
      {"abc", "ABC", 0},
      {"Local", "LOCAL         ", 0},
      {"", "   ", 0},
      {"abc", "abd", -1},
      {"ab", "abc", -1},
      {"a b", "a", 1},
      {" a", "a", -1},  // leading blanks count
      {"B", "a", 1},
      {"Z", "a", 1},
      // Folding goes to upper case, so these sort after every letter.
      {"[", "a", 1},
      {"_", "z", 1},
      {"@", "a", -1},
      // Bytes above 127 are unsigned and not folded.
      {"\x82", "z", 1},
      {"\x82", "\x90", -1},
      {"\xFF", "\x01", 1},
      {"\x01", "\0"s, 1},
      // Bytes below the blank against the blanks that pad the other text.
      {"AB  ", "ab\x01", -1},
      {"a\x01", "A ", 1},
      {"ab \x01", "ab", 1},
      // Past the first eight bytes, and differing only in case within them.
      {"Writers 5052  ", "WRITERS 52    ", -1},
      {"Conference ABCDEFGH", "conference abcdefgh  ", 0},
      {"Sixteen chars xy", "Sixteen chars xz", -1},
      {"Sixteen chars   x", "Sixteen chars", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.a) + " vs " + ::testing::PrintToString(c.b));
    EXPECT_EQ(Sign(CompareCollated(c.a, c.b)), c.sign);
    EXPECT_EQ(Sign(CompareCollated(c.b, c.a)), -c.sign);
  }
}

// Texts of a few telling bytes (letters in both cases, the blank, bytes one bit away from
// them, one below the blank, one above 127), some after stems longer than eight bytes
// that differ in case, blanks or such a bit, against the order of the texts trimmed of
// their trailing blanks, folded and compared as unsigned bytes.
TEST(CompareCollated, OrdersAsTheTrimmedFoldedTextsDo) {
  const std::string alphabet = "aAb@` \x01!\xFF";
  const std::string stems[] = {"",           "Writers 5", "WRITERS 5", "Writers  ",
                               "Writers 5 ", "Writers@5", "Writers`5"};
  auto reference = [](std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    std::string folded = UpperAscii(text);
    return std::basic_string<unsigned char>(folded.begin(), folded.end());
  };
  std::vector<std::string> texts;
  uint32_t seed = 1;
  for (size_t n = 0; n < 500; ++n) {
    std::string text = stems[n % std::size(stems)];
    for (size_t tail = n / std::size(stems) % 8; tail > 0; --tail) {
      seed = seed * 1103515245u + 12345u;
      text += alphabet[(seed >> 16) % alphabet.size()];
    }
    texts.push_back(text);
  }
  for (const std::string& a : texts) {
    for (const std::string& b : texts) {
      const auto ra = reference(a), rb = reference(b);
      const int expected = ra < rb ? -1 : rb < ra ? 1 : 0;
      ASSERT_EQ(Sign(CompareCollated(a, b)), expected)
          << ::testing::PrintToString(a) << " vs " << ::testing::PrintToString(b);
    }
  }
}

// The bench links nothing of the product: its copy of the table is checked here.
TEST(WorkTableColumns, TheBenchsCopyIsTheTablesOneDefinition) {
  EXPECT_EQ(bench::kCreateTable, TableSql());
  EXPECT_EQ(bench::kColumns, static_cast<int>(kTableColumnCount));
  EXPECT_EQ(bench::kNumberColumn, static_cast<int>(ColumnOf<&ConfTableRow::confNumber>()));
  EXPECT_EQ(bench::kNetworkColumn, static_cast<int>(ColumnOf<&ConfTableRow::network>()));
  EXPECT_EQ(bench::kLevelColumn, static_cast<int>(ColumnOf<&ConfTableRow::reqSecLevel>()));
  ASSERT_EQ(bench::kIndexes.size(), TableIndexes().size());
  for (size_t i = 0; i < bench::kIndexes.size(); ++i) {
    const IndexKeys& index = TableIndexes()[i];
    EXPECT_STREQ(bench::kIndexes[i].name, index.name);
    EXPECT_EQ(bench::kIndexes[i].create, IndexSql(index));
    // The walk's order is the index's own keys.
    const std::string create = bench::kIndexes[i].create;
    EXPECT_TRUE(create.ends_with(std::string("(") + bench::kIndexes[i].order + ")")) << create;
  }
}

// Pads before cutting, so both texts are exactly 14 characters; rows read back have full widths
// and must compare equal to these.
ConfTableRow Row(int number, const std::string& name, const std::string& network) {
  ConfTableRow row;
  row.confNumber = number;
  row.confName = (name + std::string(14, ' ')).substr(0, 14);
  row.network = (network + std::string(14, ' ')).substr(0, 14);
  return row;
}

class WorkTableStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(store_.Create(path_));
    for (int index = 1; index <= 5; ++index) {
      ASSERT_FALSE(store_.CreateIndex(static_cast<TableIndex>(index)));
    }
  }
  std::vector<ConfTableRow> ReadAll(
      WorkTableStore::Columns columns = WorkTableStore::Columns::kAll) {
    std::vector<ConfTableRow> rows;
    EXPECT_FALSE(store_.ReadAll([&](const PackedRow& row) { rows.push_back(Unpack(row)); },
                                AllTableIndexes(), columns));
    return rows;
  }

  // path_ is initialized from dir_, so dir_ comes first; store_ comes last, so it is destroyed
  // first and closes the database before the directory object goes.
  testing::ScratchDir dir_;
  std::string path_ = dir_.At("CMENU.MDB");
  WorkTableStore store_;
};

// The menu's orders are sorted from the rows as inserted (collect/work_table_test.cc
// checks them against the indexes).
TEST_F(WorkTableStoreTest, ReadAllGivesTheRowsInInsertionOrder) {
  for (int number : {4, 2, 9, 1}) ASSERT_FALSE(store_.Insert(Pack(Row(number, "n", "net"))));
  std::vector<int> numbers;
  for (const ConfTableRow& row : ReadAll()) numbers.push_back(row.confNumber);
  EXPECT_EQ(numbers, (std::vector<int>{4, 2, 9, 1}));
}

// Rows handed over together go in by statements of 32, 16, ... 1 rows, a statement run
// again for other rows (its texts bound once): every row once, in order, with its own
// columns.
TEST_F(WorkTableStoreTest, RowsInsertedTogetherKeepTheirOrderAndColumns) {
  // With 32 rows to a full statement, 31 rows go in singly, 32 in one statement, and 70 in two
  // full statements and six single ones.
  for (size_t count : {size_t{1}, size_t{31}, size_t{32}, size_t{70}}) {
    SCOPED_TRACE(count);
    SetUp();
    std::vector<ConfTableRow> rows;
    std::vector<PackedRow> packed;
    for (size_t i = 0; i < count; ++i) {
      const int number = static_cast<int>((i * 37) % 101);
      rows.push_back(Row(number, "Name " + std::to_string(i), "Net " + std::to_string(i % 7)));
      rows.back().reqSecLevel = static_cast<int16_t>(i);
      packed.push_back(Pack(rows.back()));
    }
    ASSERT_FALSE(store_.Insert(packed));
    EXPECT_EQ(ReadAll(), rows);
  }
}

TEST_F(WorkTableStoreTest, ReadsBackEveryColumnAsInserted) {
  ConfTableRow row = Row(65535, "Caf\x82 \xB0", "R\x82seau");
  row.filesIn = "\xFE";
  row.msgsIn = "\xFA";
  row.bltsIn = "\xFE";
  row.doorsIn = "\xFA";
  row.activeMsgs = "-1   ";
  row.fileAreas = "10 ";
  row.blts = "123";
  row.doors = "0  ";
  row.reqSecLevel = -32768;
  row.publicConf = "\0"s;
  ASSERT_FALSE(store_.Insert(Pack(row)));
  EXPECT_EQ(ReadAll(), std::vector<ConfTableRow>{row});
  // For a menu, every column but the scan's four flags, which stay blank.
  ConfTableRow forMenu = row;
  forMenu.filesIn = forMenu.msgsIn = forMenu.bltsIn = forMenu.doorsIn = " ";
  EXPECT_EQ(ReadAll(WorkTableStore::Columns::kForMenu), std::vector<ConfTableRow>{forMenu});
}

TEST_F(WorkTableStoreTest, EmptyTableReadsNoRows) {
  EXPECT_TRUE(ReadAll().empty());
  uint64_t spanned = 1;
  EXPECT_FALSE(store_.RowidsSpanned(&spanned));
  EXPECT_EQ(spanned, 0u);
}

// The room a reader reserves: from the least rowid to the greatest, found without a
// read through the rows.
TEST_F(WorkTableStoreTest, RowidsSpannedCountFromTheLeastToTheGreatest) {
  for (int number : {4, 2, 9}) ASSERT_FALSE(store_.Insert(Pack(Row(number, "n", "net"))));
  uint64_t spanned = 0;
  EXPECT_FALSE(store_.RowidsSpanned(&spanned));
  EXPECT_EQ(spanned, 3u);
}

void ExecSql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// SQLite takes an empty file for a database without tables, so there the column count refuses it:
// 0 columns instead of 13. The last case has the right table name and first column, but stops at
// 1.
TEST(WorkTableStore, OpenRefusesAFileThatIsNotTheWorkTable) {
  testing::ScratchDir dir;
  const struct {
    const char* label;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"text", [](const std::string& p) { std::ofstream(p) << "not a database\r\n"; }},
      {"empty file", [](const std::string& p) { std::ofstream{p}; }},
      {"other program's database",
       [](const std::string& p) { ExecSql(p, "CREATE TABLE Other (A TEXT)"); }},
      {"table of other columns",
       [](const std::string& p) { ExecSql(p, "CREATE TABLE TempConfTable (CONFNAME TEXT)"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case needs a fresh directory, or its SQL would run on the file the case before left.
    std::filesystem::remove_all(dir.At("x"));
    dir.MakeDir("x");
    const std::string path = dir.At("x/CMENU.MDB");
    c.make(path);
    WorkTableStore store;
    EXPECT_EQ(store.Open(path).code, kNotWorkTable);
  }
}

// The rows alone would do for the menu; a missing index shows a file that is not the
// table a run left.
TEST_F(WorkTableStoreTest, ReadAllRefusesATableWithoutAnIndex) {
  for (int number : {1, 2, 3}) ASSERT_FALSE(store_.Insert(Pack(Row(number, "n", "net"))));
  store_.Close();
  ExecSql(path_, "DROP INDEX Idx3");
  // Open succeeds because it checks only the columns; ReadAll then fails when it prepares the
  // count that names Idx3.
  ASSERT_FALSE(store_.Open(path_));
  EXPECT_EQ(store_.ReadAll([](const PackedRow&) {}).code, kNotWorkTable);
}

}  // namespace
}  // namespace tamzo
