// SPDX-License-Identifier: MIT
#include "platform/work_table_store.h"

#include "platform/ascii.h"

#include <unistd.h>

#include <cerrno>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace tamzo {
namespace {

constexpr const char* kCollation = "DOSNOCASE";

constexpr std::array<const char*, kTableColumnCount> kColumnNames = [] {
  std::array<const char*, kTableColumnCount> names{};
  ForEachColumn([&](const auto& column, size_t i) { names[i] = column.name; });
  return names;
}();

using Key = KeyColumn;
constexpr IndexKeys kIndexes[] = {
    {TableIndex::kIdx1, "Idx1", 1, {Key::kConfNumber}},
    {TableIndex::kIdx2, "Idx2", 1, {Key::kConfName}},
    {TableIndex::kIdx3, "Idx3", 2, {Key::kNetwork, Key::kConfNumber}},
    {TableIndex::kIdx4, "Idx4", 3, {Key::kConfName, Key::kNetwork, Key::kConfNumber}},
    {TableIndex::kIdx5, "Idx5", 1, {Key::kNetwork}},
};

// A key column as the index's SQL names it.
std::string KeySql(KeyColumn column) {
  switch (column) {
    case KeyColumn::kConfName:
      return std::string("CONFNAME COLLATE ") + kCollation;
    case KeyColumn::kNetwork:
      return std::string("NETWORK COLLATE ") + kCollation;
    case KeyColumn::kConfNumber:
      return "CONFNUMBER";
  }
  return "";
}

}  // namespace

std::string IndexSql(const IndexKeys& index) {
  std::string sql = std::string("CREATE INDEX ") + index.name + " ON TempConfTable (";
  for (size_t k = 0; k < index.keyCount; ++k) sql += (k ? ", " : "") + KeySql(index.keys[k]);
  return sql + ")";
}

std::string TableSql() {
  std::string sql = "CREATE TABLE TempConfTable (";
  ForEachColumn([&](const auto& column, size_t i) {
    sql += std::string(i ? ", " : "") + column.name +
           (kIsText<decltype(column)> ? " TEXT" : " INTEGER");
  });
  return sql + ")";
}

namespace {

int CollationCallback(void*, int lengthA, const void* a, int lengthB, const void* b) {
  return CompareCollated({static_cast<const char*>(a), static_cast<size_t>(lengthA)},
                         {static_cast<const char*>(b), static_cast<size_t>(lengthB)});
}

int FailureCodeForSqlite(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return kOk;
    case SQLITE_FULL:
      return kDiskFull;
    case SQLITE_NOMEM:
      return kOutOfMemory;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return kPermissionDenied;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
      return kPathFileAccess;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_SCHEMA:
    case SQLITE_FORMAT:
    case SQLITE_MISMATCH:
    case SQLITE_ERROR:
      return kNotWorkTable;
    default:
      return kDeviceIo;
  }
}

// A packed row's column at its place.
char* At(PackedRow& row, size_t column) {
  return row.bytes.data() + table_row::kOffsets[column];
}
const char* At(const PackedRow& row, size_t column) {
  return row.bytes.data() + table_row::kOffsets[column];
}

// A text into its field, cut or blank-padded to the width.
void PutText(char* field, size_t width, const char* text, size_t size) {
  const size_t n = std::min(width, size);
  if (n > 0) std::memcpy(field, text, n);
  std::memset(field + n, ' ', width - n);
}

// The flags of the lists that the scan counted: a menu is written without them.
template <class Column>
bool IsListFlag(const Column& column) {
  if constexpr (kIsText<Column>) {
    return column.field == &ConfTableRow::filesIn || column.field == &ConfTableRow::msgsIn ||
           column.field == &ConfTableRow::bltsIn || column.field == &ConfTableRow::doorsIn;
  }
  return false;
}

// The statement that reads the rows in insertion order, with the columns asked for.
std::string RowsSql(WorkTableStore::Columns columns) {
  if (columns == WorkTableStore::Columns::kAll) return "SELECT * FROM TempConfTable ORDER BY rowid";
  std::string names;
  ForEachColumn([&](const auto& column, size_t i) {
    if (IsListFlag(column)) return;
    names += (names.empty() ? "" : ", ") + std::string(kColumnNames[i]);
  });
  return "SELECT " + names + " FROM TempConfTable ORDER BY rowid";
}

void ReadRow(sqlite3_stmt* s, PackedRow& row, WorkTableStore::Columns columns) {
  int c = 0;  // the statement's column
  ForEachColumn([&](const auto& column, size_t i) {
    if (columns == WorkTableStore::Columns::kForMenu && IsListFlag(column)) {
      PutText(At(row, i), column.width, "", 0);
      return;
    }
    if constexpr (kIsText<decltype(column)>) {
      PutText(At(row, i), column.width, static_cast<const char*>(sqlite3_column_blob(s, c)),
              static_cast<size_t>(sqlite3_column_bytes(s, c)));
    } else {
      const auto value = static_cast<typename std::remove_cvref_t<decltype(column)>::Type>(
          sqlite3_column_int64(s, c));
      std::memcpy(At(row, i), &value, sizeof value);
    }
    ++c;
  });
}

// The row's text columns to the statement's parameters after the first `before`, once:
// the statement reads the texts where they are at each run (SQLITE_STATIC), so the rows
// copied there are inserted without a call for each text.
void BindTexts(sqlite3_stmt* s, int before, const PackedRow& row) {
  ForEachColumn([&](const auto& column, size_t i) {
    if constexpr (kIsText<decltype(column)>) {
      sqlite3_bind_text(s, before + static_cast<int>(i) + 1, At(row, i),
                        static_cast<int>(column.width), SQLITE_STATIC);
    }
  });
}

// The row's integer columns, which are bound by value, for each run.
void BindNumbers(sqlite3_stmt* s, int before, const PackedRow& row) {
  ForEachColumn([&](const auto& column, size_t i) {
    if constexpr (!kIsText<decltype(column)>) {
      typename std::remove_cvref_t<decltype(column)>::Type value;
      std::memcpy(&value, At(row, i), sizeof value);
      sqlite3_bind_int64(s, before + static_cast<int>(i) + 1, value);
    }
  });
}

}  // namespace

std::span<const IndexKeys> TableIndexes() {
  return kIndexes;
}

const IndexKeys& KeysOf(TableIndex index) {
  for (const IndexKeys& keys : kIndexes) {
    if (keys.index == index) return keys;
  }
  return kIndexes[0];
}

const std::vector<TableIndex>& AllTableIndexes() {
  static const std::vector<TableIndex> all = [] {
    std::vector<TableIndex> indexes;
    for (const IndexKeys& keys : kIndexes) indexes.push_back(keys.index);
    return indexes;
  }();
  return all;
}

PackedRow Pack(const ConfTableRow& row) {
  PackedRow packed;
  ForEachColumn([&](const auto& column, size_t i) {
    const auto& value = row.*column.field;
    if constexpr (kIsText<decltype(column)>) {
      PutText(At(packed, i), column.width, value.data(), value.size());
    } else {
      std::memcpy(At(packed, i), &value, sizeof value);
    }
  });
  return packed;
}

ConfTableRow Unpack(const PackedRow& packed) {
  ConfTableRow row;
  UnpackInto(packed, row);
  return row;
}

void UnpackInto(const PackedRow& packed, ConfTableRow& row) {
  ForEachColumn([&](const auto& column, size_t i) {
    auto& value = row.*column.field;
    if constexpr (kIsText<decltype(column)>) {
      value.assign(At(packed, i), column.width);
    } else {
      std::memcpy(&value, At(packed, i), sizeof value);
    }
  });
}

WorkTableStore::~WorkTableStore() {
  Close();
}

void WorkTableStore::Close() {
  for (InsertStatement& insert : inserts_) {
    sqlite3_finalize(insert.statement);
    insert = {};
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

Failure WorkTableStore::Check(int rc) {
  int code = FailureCodeForSqlite(rc);
  if (code == kOk) return {};
  // An I/O error of the host's file calls says more through its error number: a
  // file-size limit or a full disk is a full disk, as it is for every other file.
  int err = 0;
  if (db_ && (rc & 0xFF) == SQLITE_IOERR) {
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_LAST_ERRNO, &err);
  }
  if (err != 0) code = FailureCodeForErrno(err);
  return {code, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)};
}

Failure WorkTableStore::Exec(const char* sql) {
  return Check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr));
}

Failure WorkTableStore::Create(const std::string& hostPath) {
  Close();
  // The file is a new, empty temporary file, or what a failed attempt left in it.
  if (truncate(hostPath.c_str(), 0) != 0 && errno != ENOENT) {
    return {FailureCodeForErrno(errno), ""};
  }
  int rc =
      sqlite3_open_v2(hostPath.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    Failure failure = Check(rc);
    Close();
    return failure.code == kNotWorkTable ? Failure{kPathFileAccess, failure.detail} : failure;
  }
  sqlite3_create_collation(db_, kCollation, SQLITE_UTF8, nullptr, CollationCallback);
  // The file is built under a temporary name and renamed into place whole, so it
  // needs no journal of its own. Pages of 32 KiB take an eighth of the writes and page
  // splits of the default 4 KiB for about the same file, and 4 MiB of them (twice
  // SQLite's default cache) keep a table of 20,000 conferences in memory until the
  // commit: a larger one is written out and read back in part as the indexes grow
  // (at 65,535 conferences 1,350 writes and about as many reads, not 2,850 and 2,400).
  if (Failure failure =
          Exec("PRAGMA page_size=32768; PRAGMA cache_size=-4096; PRAGMA journal_mode=OFF; "
               "PRAGMA synchronous=OFF; PRAGMA temp_store=MEMORY"))
    return failure;
  // Commit syncs the file itself, once.
  return Exec(TableSql().c_str());
}

Failure WorkTableStore::CreateIndex(TableIndex index) {
  return Exec(IndexSql(KeysOf(index)).c_str());
}

// Damage that the schema does not show (a truncated or overwritten page) comes up as
// an error when the walk reads that page; it ends the run like any other failure.
Failure WorkTableStore::Validate() {
  sqlite3_stmt* info = nullptr;
  if (Failure failure =
          Check(sqlite3_prepare_v2(db_, "PRAGMA table_info(TempConfTable)", -1, &info, nullptr))) {
    return failure;
  }
  size_t column = 0;
  bool matches = true;
  while (sqlite3_step(info) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
    if (column >= kColumnNames.size() || !name ||
        sqlite3_stricmp(name, kColumnNames[column]) != 0) {
      matches = false;
    }
    ++column;
  }
  sqlite3_finalize(info);
  if (!matches || column != kColumnNames.size()) {
    return {kNotWorkTable, "the file holds no table TempConfTable of the expected columns"};
  }
  return {};
}

Failure WorkTableStore::Open(const std::string& hostPath) {
  Close();
  // One thread uses the connection, so SQLite need not lock around every call.
  int rc =
      sqlite3_open_v2(hostPath.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    Failure failure = Check(rc);
    Close();
    return failure;
  }
  sqlite3_create_collation(db_, kCollation, SQLITE_UTF8, nullptr, CollationCallback);
  // A kept table is read once through, in rowid order and along indexes: a few pages in
  // the cache do, where the default one (2 MB) would be new memory for every page read.
  Failure failure = Exec("PRAGMA cache_size=-256");
  if (!failure) failure = Validate();
  if (failure) Close();
  return failure;
}

Failure WorkTableStore::Begin() {
  return Exec("BEGIN");
}

// The sync is made here, not by SQLite at its commit (whether it syncs depends on the
// connection's pragmas), so that a committed table is durable: the thread that builds
// it does so while the menu is written, and the commit that puts the files in place
// need not sync it again.
Failure WorkTableStore::Commit() {
  if (Failure failure = Exec("COMMIT")) return failure;
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      !file || !file->pMethods) {
    return {kPathFileAccess, "the work table's file cannot be synced"};
  }
  const int rc = file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
  if (rc == SQLITE_OK) return {};
  // Called outside SQLite's API, the sync leaves no message on the connection.
  Failure failure = Check(rc);
  failure.detail = sqlite3_errstr(rc);
  return failure;
}

// The statement that inserts that many rows at once, made at its first use, with the
// rows it inserts from and their texts bound.
Failure WorkTableStore::Prepare(InsertStatement& insert, size_t rows) {
  if (insert.statement) return {};
  std::string values = "(?";
  for (size_t i = 1; i < kTableColumnCount; ++i) values += ",?";
  values += ")";
  std::string sql = "INSERT INTO TempConfTable VALUES ";
  for (size_t i = 0; i < rows; ++i) sql += (i ? "," : "") + values;
  // The rows first: a statement is only ever there with them.
  insert.rows = std::make_unique<PackedRow[]>(rows);
  if (Failure failure = Check(sqlite3_prepare_v2(db_, sql.c_str(), -1, &insert.statement, nullptr)))
    return failure;
  for (size_t i = 0; i < rows; ++i) {
    BindTexts(insert.statement, static_cast<int>(i * kTableColumnCount), insert.rows[i]);
  }
  return {};
}

Failure WorkTableStore::Insert(const PackedRow& row) {
  return Insert(std::span<const PackedRow>(&row, 1));
}

// A statement's run costs nearly half of what a row's insert into the table and its
// five indexes does, so the rows go in 32 to a statement (each row's columns its
// parameters) while there are that many, and the rest by the fewest statements of 16,
// 8, 4, 2 and 1: the scan hands over any number at a time, and one at a time cost a
// run for each of them.
Failure WorkTableStore::Insert(std::span<const PackedRow> rows) {
  while (!rows.empty()) {
    size_t slot = kInsertStatements - 1;
    while ((size_t{1} << slot) > rows.size()) --slot;
    const size_t count = size_t{1} << slot;
    InsertStatement& insert = inserts_[slot];
    if (Failure failure = Prepare(insert, count)) return failure;
    std::copy_n(rows.begin(), count, insert.rows.get());
    for (size_t i = 0; i < count; ++i) {
      BindNumbers(insert.statement, static_cast<int>(i * kTableColumnCount), rows[i]);
    }
    Failure failure = Check(sqlite3_step(insert.statement));
    sqlite3_reset(insert.statement);
    if (failure) return failure;
    rows = rows.subspan(count);
  }
  return {};
}

void WorkTableStore::Interrupt() {
  if (db_) sqlite3_interrupt(db_);
}

// A walk through the index reads all its pages, as the walks in index order that
// earlier runs made did, so a damaged or missing index still ends the run.
Failure WorkTableStore::CheckIndex(TableIndex index, int64_t rows) {
  const std::string sql =
      std::string("SELECT count(*) FROM TempConfTable INDEXED BY ") + KeysOf(index).name;
  sqlite3_stmt* count = nullptr;
  if (Failure failure = Check(sqlite3_prepare_v2(db_, sql.c_str(), -1, &count, nullptr))) {
    return failure;
  }
  int rc = sqlite3_step(count);
  int64_t entries = rc == SQLITE_ROW ? sqlite3_column_int64(count, 0) : -1;
  sqlite3_finalize(count);
  if (rc != SQLITE_ROW) return Check(rc);
  if (entries != rows) {
    return {kNotWorkTable,
            std::string("the index ") + KeysOf(index).name + " does not match the table"};
  }
  return {};
}

Failure WorkTableStore::RowidsSpanned(uint64_t* rows) {
  *rows = 0;
  sqlite3_stmt* ends = nullptr;
  // Each end on its own: min and max together would read every row.
  if (Failure failure = Check(sqlite3_prepare_v2(db_,
                                                 "SELECT (SELECT min(rowid) FROM TempConfTable), "
                                                 "(SELECT max(rowid) FROM TempConfTable)",
                                                 -1, &ends, nullptr))) {
    return failure;
  }
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finalize(ends, sqlite3_finalize);
  const int rc = sqlite3_step(ends);
  if (rc != SQLITE_ROW) return Check(rc);
  if (sqlite3_column_type(ends, 0) != SQLITE_NULL) {
    *rows = static_cast<uint64_t>(sqlite3_column_int64(ends, 1)) -
            static_cast<uint64_t>(sqlite3_column_int64(ends, 0)) + 1;
  }
  return {};
}

Failure WorkTableStore::ReadAll(const std::function<void(const PackedRow&)>& row,
                                const std::vector<TableIndex>& checked, Columns columns) {
  sqlite3_stmt* scan = nullptr;
  if (Failure failure =
          Check(sqlite3_prepare_v2(db_, RowsSql(columns).c_str(), -1, &scan, nullptr))) {
    return failure;
  }
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finalize(scan, sqlite3_finalize);
  PackedRow current;
  int64_t rows = 0;
  int rc;
  while ((rc = sqlite3_step(scan)) == SQLITE_ROW) {
    ReadRow(scan, current, columns);
    row(current);
    ++rows;
  }
  if (Failure failure = Check(rc)) return failure;
  finalize.reset();
  for (TableIndex index : checked) {
    if (Failure failure = CheckIndex(index, rows)) return failure;
  }
  return {};
}

}  // namespace tamzo
