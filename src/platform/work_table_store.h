// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii.h"
#include "platform/failure.h"
#include "platform/work_table_row.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tamzo {

/// The table's indexes.
enum class TableIndex { kIdx1 = 1, kIdx2, kIdx3, kIdx4, kIdx5 };

/// The columns that indexes are keyed on.
enum class KeyColumn { kConfName, kNetwork, kConfNumber };

/// An index: its name and its key columns, in order. Text columns compare in the
/// table's collation (CompareCollated), the number as a number.
struct IndexKeys {
  TableIndex index;
  const char* name;  ///< "Idx1"
  size_t keyCount;
  KeyColumn keys[3];
};

/// Every index of the table, Idx1-Idx5: the one definition from which the store's SQL
/// and checks and the work table's walks in memory are made.
std::span<const IndexKeys> TableIndexes();
/// The definition of one index.
const IndexKeys& KeysOf(TableIndex index);
/// Idx1-Idx5.
const std::vector<TableIndex>& AllTableIndexes();

/// The statements that make the table and an index, from their definitions.
std::string TableSql();
std::string IndexSql(const IndexKeys& index);

/// The place of the first byte that differs in two words read from memory, from their
/// bits that differ (not 0).
inline size_t FirstDifferentByte(uint64_t differing) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<size_t>(std::countr_zero(differing)) / 8;
  } else {
    return static_cast<size_t>(std::countl_zero(differing)) / 8;
  }
}

/// Compares two texts in the table's collating order: a-z fold to A-Z, other bytes by
/// unsigned value, trailing blanks insignificant. SQLite's collation DOSNOCASE and the
/// walks in memory both compare with it.
inline int CompareCollated(std::string_view a, std::string_view b) {
  // Every insert into the table's indexes compares its keys about fifty times: equal
  // bytes are passed over eight at a time, and the rest of a text is looked at only
  // where one text may have ended.
  const auto* x = reinterpret_cast<const unsigned char*>(a.data());
  const auto* y = reinterpret_cast<const unsigned char*>(b.data());
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  auto onlyBlanks = [](const unsigned char* at, const unsigned char* end) {
    while (at < end && *at == ' ') ++at;
    return at == end;
  };
  size_t i = 0;
  // The last word ends with the texts, over bytes already found equal.
  for (uint64_t wx, wy; i < common && common >= sizeof wx;) {
    const size_t at = i + sizeof wx <= common ? i : common - sizeof wx;
    std::memcpy(&wx, x + at, sizeof wx);
    std::memcpy(&wy, y + at, sizeof wy);
    if (wx != wy) {
      i = at + FirstDifferentByte(wx ^ wy);
      break;
    }
    i = at + sizeof wx;
  }
  for (; i < common; ++i) {
    if (x[i] == y[i]) continue;
    const unsigned char fx = FoldAscii(x[i]);
    const unsigned char fy = FoldAscii(y[i]);
    if (fx == fy) continue;
    // A text with only blanks from here on has ended: it is the shorter.
    if (fx == ' ' && onlyBlanks(x + i, x + a.size())) return -1;
    if (fy == ' ' && onlyBlanks(y + i, y + b.size())) return 1;
    return fx < fy ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  if (a.size() > b.size()) return onlyBlanks(x + common, x + a.size()) ? 0 : 1;
  return onlyBlanks(y + common, y + b.size()) ? 0 : -1;
}

/// The work table `TempConfTable` in an SQLite database file, with its five indexes.
/// One thread at a time uses a store (it may be handed to another thread).
class WorkTableStore {
 public:
  WorkTableStore() = default;
  ~WorkTableStore();
  WorkTableStore(const WorkTableStore&) = delete;
  WorkTableStore& operator=(const WorkTableStore&) = delete;

  /// Creates a new database with the table at a host path that must not exist.
  Failure Create(const std::string& hostPath);
  /// Creates one of the indexes.
  Failure CreateIndex(TableIndex index);
  /// Opens an existing database; a file that is not such a table is kNotWorkTable.
  Failure Open(const std::string& hostPath);
  /// Starts and ends the transaction that holds the scan's inserts; a committed table
  /// has been synced to its file.
  Failure Begin();
  Failure Commit();
  /// Adds a row, its texts at their full widths.
  Failure Insert(const PackedRow& row);
  /// Adds rows in their order, as Insert one after another would.
  Failure Insert(std::span<const PackedRow> rows);
  /// Which columns ReadAll gives: all, or what a menu is written from (the four flags
  /// that say which lists the scan counted left blank: only the scan uses them).
  enum class Columns { kAll, kForMenu };
  /// Gives every row in the order of insertion (rowid order), then reads the checked
  /// indexes through, so that damage in what a run uses is found; a table without its
  /// five indexes is kNotWorkTable.
  Failure ReadAll(const std::function<void(const PackedRow&)>& row,
                  const std::vector<TableIndex>& checked = AllTableIndexes(),
                  Columns columns = Columns::kAll);
  /// How many rows the rowids leave room for (the greatest less the least, plus one;
  /// 0 for an empty table), found without reading the rows: room to reserve for them.
  Failure RowidsSpanned(uint64_t* rows);
  /// Makes the statement that runs in another thread stop soon with an error.
  void Interrupt();
  /// Closes the database.
  void Close();

 private:
  Failure Exec(const char* sql);
  Failure Check(int rc);
  Failure Validate();
  Failure CheckIndex(TableIndex index, int64_t rows);

  /// A statement that inserts rows at once, and the rows it reads their texts from.
  struct InsertStatement {
    sqlite3_stmt* statement = nullptr;
    std::unique_ptr<PackedRow[]> rows;
  };
  Failure Prepare(InsertStatement& insert, size_t rows);

  sqlite3* db_ = nullptr;
  /// The statements that insert 1, 2, 4, ... rows at once, each made at its first use.
  static constexpr size_t kInsertStatements = 6;
  std::array<InsertStatement, kInsertStatements> inserts_{};
};

}  // namespace tamzo
