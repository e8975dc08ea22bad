// SPDX-License-Identifier: MIT
#include "collect_board.h"

#include <sqlite3.h>

#include <fstream>
#include <stdexcept>

namespace tamzo::testing {

namespace fs = std::filesystem;

// GoogleTest finds this function by its name and argument type and uses it to show a row when a
// comparison fails. The fields come out in the order of the query's columns.
void PrintTo(const StoredRow& row, std::ostream* out) {
  auto text = [&](const std::string& bytes) {
    *out << '"';
    // The bytes are taken as unsigned so that those above 127 give valid digit indexes: 0xB0
    // splits into 11 and 0 and prints as \xB0. A signed char would make the shift negative.
    for (unsigned char c : bytes) {
      if (c >= 32 && c < 127) {
        *out << c;
      } else {
        const char* digits = "0123456789ABCDEF";
        *out << "\\x" << digits[c >> 4] << digits[c & 15];
      }
    }
    *out << "\" ";
  };
  *out << "{";
  text(row.confName);
  *out << row.confNumber << ' ';
  // The list holds pointers, so the strings are not copied.
  for (const std::string* column :
       {&row.network, &row.filesIn, &row.msgsIn, &row.bltsIn, &row.doorsIn, &row.activeMsgs,
        &row.fileAreas, &row.blts, &row.doors}) {
    text(*column);
  }
  *out << row.reqSecLevel << ' ';
  text(row.publicConf);
  *out << "}";
}

namespace {

// Owns one read-only connection for the length of a query. Statements from Prepare belong to the
// caller, who must finalize them.
class Database {
 public:
  explicit Database(const fs::path& path) {
    // With the read-only flag a missing file is an error; SQLite does not create an empty database
    // in its place.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      throw std::runtime_error("cannot open " + path.string());
    }
  }
  ~Database() { sqlite3_close_v2(db_); }
  // A copy would close the same connection a second time.
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db_));
    }
    return statement;
  }

 private:
  sqlite3* db_ = nullptr;
};

// A text column must hold text: an integer or NULL there is a fault of its own.
std::string Text(sqlite3_stmt* s, int column) {
  // The marker makes a column of the wrong type differ from the expected text, where SQLite would
  // otherwise convert an integer to matching digits.
  if (sqlite3_column_type(s, column) != SQLITE_TEXT) return "<not text>";
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, column));
  // SQLite returns a null pointer for a value of length zero, hence the "". The explicit length
  // keeps zero bytes inside the text.
  return std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(s, column)));
}

int64_t Integer(sqlite3_stmt* s, int column) {
  // INT64_MIN marks a wrong type; sqlite3_column_int64 would turn NULL into a plausible 0.
  if (sqlite3_column_type(s, column) != SQLITE_INTEGER) return INT64_MIN;
  return sqlite3_column_int64(s, column);
}

}  // namespace

std::vector<StoredRow> StoredRows(const fs::path& database) {
  Database db(database);
  sqlite3_stmt* s = db.Prepare(
      "SELECT CONFNAME, CONFNUMBER, NETWORK, FILESIN, MSGSIN, BLTSIN, DOORSIN, "
      "ACTIVEMSGS, FILEAREAS, BLTS, DOORS, REQSECLEVEL, PUBLICCONF "
      "FROM TempConfTable ORDER BY rowid");
  std::vector<StoredRow> rows;
  while (sqlite3_step(s) == SQLITE_ROW) {
    // The numbers are positions in the SELECT above, and the braces fill StoredRow in declaration
    // order. A column added or moved has to change in all three places.
    rows.push_back({Text(s, 0), Integer(s, 1), Text(s, 2), Text(s, 3), Text(s, 4), Text(s, 5),
                    Text(s, 6), Text(s, 7), Text(s, 8), Text(s, 9), Text(s, 10), Integer(s, 11),
                    Text(s, 12)});
  }
  sqlite3_finalize(s);
  return rows;
}

std::string QueryText(const fs::path& database, const std::string& sql) {
  Database db(database);
  sqlite3_stmt* s = db.Prepare(sql);
  std::string value;
  // The first column of the first row is what counts. SQLite converts a number to text, so a count
  // of 5 gives "5"; no row and NULL both give an empty string.
  if (sqlite3_step(s) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    value = text ? text : "";
  }
  sqlite3_finalize(s);
  return value;
}

}  // namespace tamzo::testing
