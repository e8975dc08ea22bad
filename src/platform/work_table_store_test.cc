#include "platform/work_table_store.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "run_harness.h"

namespace tamzo {
namespace {

using std::string_literals::operator""s;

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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.a) + " vs " + ::testing::PrintToString(c.b));
    EXPECT_EQ(Sign(CompareCollated(c.a, c.b)), c.sign);
    EXPECT_EQ(Sign(CompareCollated(c.b, c.a)), -c.sign);
  }
}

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
  std::vector<int> Walk(TableIndex index) {
    std::vector<int> numbers;
    store_.SetIndex(index);
    EXPECT_FALSE(store_.First());
    while (!store_.AtEnd()) {
      numbers.push_back(store_.Current().confNumber);
      EXPECT_FALSE(store_.Next());
    }
    return numbers;
  }

  testing::TempDir dir_;
  std::string path_ = dir_.At("CMENU.MDB");
  WorkTableStore store_;
};

// Rows go in out of conference order: indexes that end in the conference number still
// walk in that order.
TEST_F(WorkTableStoreTest, IndexesEndingInTheConferenceNumberSortByIt) {
  for (const ConfTableRow& row :
       {Row(4, "beta", "FidoNet"), Row(2, "Alpha", "ilink"), Row(9, "alpha", "FIDONET"),
        Row(1, "[Sys]", "Local"), Row(7, "Beta", ""), Row(3, "alpha", "Fidonet")}) {
    ASSERT_FALSE(store_.Insert(row));
  }
  EXPECT_EQ(Walk(TableIndex::kIdx1), (std::vector<int>{1, 2, 3, 4, 7, 9}));
  EXPECT_EQ(Walk(TableIndex::kIdx3), (std::vector<int>{7, 3, 4, 9, 2, 1}));
  EXPECT_EQ(Walk(TableIndex::kIdx4), (std::vector<int>{3, 9, 2, 7, 4, 1}));
}

// The scan inserts rows in conference-number order; equal names (Idx2) and equal
// networks (Idx5) keep that order, whatever their letter case.
TEST_F(WorkTableStoreTest, EqualKeysComeInConferenceOrder) {
  for (const ConfTableRow& row :
       {Row(1, "[Sys]", "Local"), Row(2, "Alpha", "ilink"), Row(3, "alpha", "Fidonet"),
        Row(4, "beta", "FidoNet"), Row(7, "Beta", ""), Row(9, "alpha", "FIDONET")}) {
    ASSERT_FALSE(store_.Insert(row));
  }
  EXPECT_EQ(Walk(TableIndex::kIdx2), (std::vector<int>{2, 3, 9, 4, 7, 1}));
  EXPECT_EQ(Walk(TableIndex::kIdx5), (std::vector<int>{7, 3, 4, 9, 2, 1}));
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
  ASSERT_FALSE(store_.Insert(row));
  store_.SetIndex(TableIndex::kIdx1);
  ASSERT_FALSE(store_.First());
  ASSERT_FALSE(store_.AtEnd());
  EXPECT_EQ(store_.Current(), row);
  EXPECT_FALSE(store_.Next());
  EXPECT_TRUE(store_.AtEnd());
}

TEST_F(WorkTableStoreTest, EmptyTableWalksNoRows) {
  EXPECT_TRUE(Walk(TableIndex::kIdx3).empty());
}

void ExecSql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST(WorkTableStore, OpenRefusesAFileThatIsNotTheWorkTable) {
  testing::TempDir dir;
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
    std::filesystem::remove_all(dir.At("x"));
    dir.MakeDir("x");
    const std::string path = dir.At("x/CMENU.MDB");
    c.make(path);
    WorkTableStore store;
    EXPECT_EQ(store.Open(path).code, kNotWorkTable);
  }
}

}  // namespace
}  // namespace tamzo
