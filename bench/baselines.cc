// SPDX-License-Identifier: MIT
#include "baselines.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "board_info.h"
#include "sha256.h"
#include "work_table_schema.h"

namespace tamzo::bench {
namespace {

namespace fs = std::filesystem;

// Seconds on the steady clock, whose zero is arbitrary: use it only for differences, which a
// change of the wall clock does not disturb.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Status 1 reaches the parent, where RunChecked turns it into a fatal error, so a baseline that
// failed gives no time.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "tamzo_bench: %s\n", what.c_str());
  std::exit(1);
}

// ---------------------------------------------------------------------------------------
// Reading and the minimal work.

size_t ReadWhole(const std::string& path) {
  char buffer[1 << 16];
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A file that cannot be opened counts as 0 bytes and does not end the run.
  if (fd < 0) return 0;
  size_t total = 0;
  // Ends at the end of the file (0) and at a read error (-1) alike; what was read so far still
  // counts.
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) total += static_cast<size_t>(got);
  close(fd);
  return total;
}

size_t ReadEverything(const BoardInfo& board) {
  size_t total = 0;
  for (const std::string& input : board.boardInputs) total += ReadWhole(input);
  for (const ConferenceFiles& files : board.conferences) {
    for (const std::string* path :
         {&files.messageBase, &files.bulletins, &files.doors, &files.directories}) {
      // WriteInfo leaves a list's field blank when the board has no such file.
      if (!path->empty()) total += ReadWhole(*path);
    }
  }
  return total;
}

// The -1 defaults mean "no such file", which keeps a missing list apart from an empty one, whose
// size or line count is 0.
struct Facts {
  off_t bulletinsSize = -1, directoriesSize = -1;
  unsigned char header[12] = {};
  int doorLines = -1;
};

// An empty path gives -1 without a system call, so a list that the board lacks costs nothing.
off_t SizeOf(const std::string& path) {
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0) return -1;
  return info.st_size;
}

// Counts the lines of a doors list; a read that comes back short is the end of a regular
// file, so one read serves a small list.
int CountLines(int fd) {
  char buffer[4096];
  int lines = 0;
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
    lines += static_cast<int>(std::count(buffer, buffer + got, '\n'));
    if (got < static_cast<ssize_t>(sizeof buffer)) break;
  }
  return lines;
}

// Opens a list for reading; with lockTest, asks for another process's write lock on it
// as every correct run must (the nodes' files are shared without locks).
int OpenList(const std::string& path, bool lockTest) {
  int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0 && lockTest) {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type != F_UNLCK) {
      close(fd);
      return -1;
    }
  }
  return fd;
}

// What a run needs of a conference's lists: two stats, and the open, the read and the
// close of the message base and the doors list (8 calls; 10 with the lock tests).
Facts GatherFacts(const ConferenceFiles& files, bool lockTests) {
  Facts facts;
  facts.bulletinsSize = SizeOf(files.bulletins);
  facts.directoriesSize = SizeOf(files.directories);
  if (int fd = OpenList(files.messageBase, lockTests); fd >= 0) {
    if (pread(fd, facts.header, sizeof facts.header, 0) < 0) facts.header[0] = 0xff;
    close(fd);
  }
  if (int fd = OpenList(files.doors, lockTests); fd >= 0) {
    facts.doorLines = CountLines(fd);
    close(fd);
  }
  return facts;
}

// Adds modulo the range of size_t, so the -1 marks need no special case and the order of the
// conferences does not matter. Sizes 100 and 50, 3 door lines and a header[8] of 7 add 160; a
// conference without files adds -3.
size_t Checksum(const std::vector<Facts>& facts) {
  size_t sum = 0;
  for (const Facts& f : facts) {
    sum += static_cast<size_t>(f.bulletinsSize + f.directoriesSize + f.doorLines + f.header[8]);
  }
  return sum;
}

size_t GatherAll(const BoardInfo& board, unsigned threads, bool lockTests = false) {
  std::vector<Facts> facts(board.conferences.size());
  if (threads <= 1) {
    for (size_t i = 0; i < facts.size(); ++i)
      facts[i] = GatherFacts(board.conferences[i], lockTests);
    return Checksum(facts);
  }
  std::atomic<size_t> next{0};
  constexpr size_t kChunk = 16;
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (size_t at; (at = next.fetch_add(kChunk)) < facts.size();) {
        for (size_t i = at; i < std::min(at + kChunk, facts.size()); ++i) {
          facts[i] = GatherFacts(board.conferences[i], lockTests);
        }
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  return Checksum(facts);
}

// The bytes of the menu and its text copy, written as a run would write them.
struct MenuBytes {
  std::string menu, text;
};

// Floor calls this before its own clock starts; for min-1, min-N and scan the reading falls within
// the process time that the parent measures.
MenuBytes LoadMenuBytes(const BoardInfo& board) {
  return {Slurp(board.menu), Slurp(board.menu + ".TXT")};
}

// Writes the bytes; with sync, also fsyncs the file before closing it.
void WriteFile(const fs::path& path, const std::string& bytes, bool sync) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot write " + path.string());
  // A short write counts as a failure too, and fsync is tried only after all the bytes were
  // written.
  if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      (sync && fsync(fd) != 0)) {
    Fail("cannot write " + path.string());
  }
  close(fd);
}

// Writes into the scratch directory, so the board's own menu, whose checksum the bench compares at
// the end, stays as tamzo left it.
void WriteMenu(const BoardInfo& board, const MenuBytes& bytes) {
  WriteFile(board.Scratch() / "MENU", bytes.menu, false);
  WriteFile(board.Scratch() / "MENU.TXT", bytes.text, false);
}

// hardware_concurrency may give 0 when the count is unknown; the 1 then makes GatherAll work on
// the calling thread.
unsigned Cores() {
  return std::max(1U, std::thread::hardware_concurrency());
}

// ---------------------------------------------------------------------------------------
// The work table as tamzo stores it.

// DOSNOCASE: trailing blanks cut, ASCII letters folded, bytes unsigned, a shorter text first.
int Collate(void*, int leftLength, const void* left, int rightLength, const void* right) {
  // SQLite passes lengths because the texts need not end in a NUL. "abc  " against "ABCD" is cut
  // to 3 and 4 bytes, matches over the first 3 and gives -1; "abc" and "ABC " give 0. An index
  // built with one order cannot be searched with another, so a change here makes existing tables
  // unusable.
  const auto* a = static_cast<const unsigned char*>(left);
  const auto* b = static_cast<const unsigned char*>(right);
  while (leftLength > 0 && a[leftLength - 1] == ' ') --leftLength;
  while (rightLength > 0 && b[rightLength - 1] == ' ') --rightLength;
  auto fold = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
  for (int i = 0; i < std::min(leftLength, rightLength); ++i) {
    if (fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]) ? -1 : 1;
  }
  return leftLength < rightLength ? -1 : leftLength > rightLength ? 1 : 0;
}

// A collation belongs to one connection, so it is registered here, before any statement can name
// DOSNOCASE. With NOMUTEX SQLite does no locking of its own: a connection must not be used by two
// threads at once.
sqlite3* OpenTable(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    Fail("cannot open " + path + ": " + sqlite3_errmsg(db));
  }
  sqlite3_create_collation(db, "DOSNOCASE", SQLITE_UTF8, nullptr, Collate);
  return db;
}

void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    // The message is SQLite's memory, so it is copied before it is freed; Fail does not return.
    std::string message = error ? error : "?";
    sqlite3_free(error);
    Fail(sql + ": " + message);
  }
}

// The caller owns the statement and must finalize it before closing the connection. Only the first
// statement of the text is compiled.
sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    Fail(sql + ": " + sqlite3_errmsg(db));
  }
  return statement;
}

// The view points into SQLite's memory and ends with the next step, reset or finalize, so callers
// copy or hash it at once. NULL gives an empty view; an integer is converted to its digits. The
// bytes are asked for before the length, since the conversion settles the length.
std::string_view ColumnText(sqlite3_stmt* statement, int column) {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
  return {bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(statement, column))};
}

// The rows of DIR.rows: one line each, the 13 columns separated by tabs, in rowid order.
struct TableRows {
  // The views in rows point into bytes, which must stay unchanged for as long as the rows are
  // used; a copy's views would still point into the original.
  std::string bytes;
  std::vector<std::array<std::string_view, kColumns>> rows;
};

TableRows LoadRows(const fs::path& boardDir) {
  TableRows table;
  table.bytes = Slurp(RowsPath(boardDir));
  std::string_view rest = table.bytes;
  while (!rest.empty()) {
    std::array<std::string_view, kColumns> row;
    for (int c = 0; c < kColumns; ++c) {
      // The first 12 columns end at a tab and the 13th at the line end. An empty column has its
      // separator at 0 and is valid; a separator that is nowhere in the rest is a damaged file.
      size_t end = rest.find(c + 1 == kColumns ? '\n' : '\t');
      if (end == std::string_view::npos) Fail("damaged " + RowsPath(boardDir).string());
      row[static_cast<size_t>(c)] = rest.substr(0, end);
      rest.remove_prefix(end + 1);
    }
    table.rows.push_back(row);
  }
  return table;
}

// The table as cheaply as one thread builds it: tamzo's page size and pragmas, the rows
// inserted in order, then the five indexes, then the commit (the file is synced with
// the menu's). tamzo instead keeps the indexes up to date row by row, which costs more
// but is done on a thread of its own while it scans.
void BuildTable(const std::string& path, const TableRows& table) {
  unlink(path.c_str());
  sqlite3* db = OpenTable(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  Exec(db,
       "PRAGMA page_size=32768; PRAGMA cache_size=-4096; PRAGMA journal_mode=OFF; "
       "PRAGMA synchronous=OFF; PRAGMA temp_store=MEMORY");
  Exec(db, kCreateTable);
  Exec(db, "BEGIN");
  std::string values = "(?";
  for (int c = 1; c < kColumns; ++c) values += ",?";
  sqlite3_stmt* insert = Prepare(db, "INSERT INTO TempConfTable VALUES " + values + ")");
  for (const auto& row : table.rows) {
    for (int c = 0; c < kColumns; ++c) {
      std::string_view text = row[static_cast<size_t>(c)];
      if (c == kNumberColumn || c == kLevelColumn) {
        sqlite3_bind_int64(insert, c + 1, std::strtoll(std::string(text).c_str(), nullptr, 10));
      } else {
        sqlite3_bind_text(insert, c + 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      }
    }
    if (sqlite3_step(insert) != SQLITE_DONE) Fail(std::string("insert: ") + sqlite3_errmsg(db));
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  for (const IndexSql& index : kIndexes) Exec(db, index.create);
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

// fsync works on the file and not on the descriptor's own writes, so a fresh descriptor also
// covers what SQLite wrote. For a directory it makes the renames in it durable.
void Sync(const fs::path& path, int flags) {
  int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0 || fsync(fd) != 0) Fail("cannot sync " + path.string());
  close(fd);
}

// The menu, its text copy and the table put in place durably: the two written under
// temporary names and synced, the table synced, all renamed, the directories synced.
void PutInPlace(const fs::path& menuDir, const fs::path& tableDir, const MenuBytes& bytes) {
  WriteFile(menuDir / ".CNFN.new", bytes.menu, true);
  WriteFile(menuDir / ".CNFN.TXT.new", bytes.text, true);
  Sync(tableDir / ".CMENU.MDB.new", O_RDONLY);
  for (const auto& [dir, name] : {std::pair{menuDir, "CNFN.TXT"}, std::pair{tableDir, "CMENU.MDB"},
                                  std::pair{menuDir, "CNFN"}}) {
    if (rename((dir / ("." + std::string(name) + ".new")).c_str(), (dir / name).c_str()) != 0) {
      Fail("cannot rename into " + dir.string());
    }
  }
  Sync(menuDir, O_RDONLY | O_DIRECTORY);
  Sync(tableDir, O_RDONLY | O_DIRECTORY);
}

// The least a run could do, overlapped as a run overlaps it: min-N on every core while
// the table is built into SQLite on a thread of its own, then the three files put in
// place durably, in scratch directories laid out as the board's (the menu and its text
// copy in one, the table in another).
size_t Floor(const BoardInfo& board, const fs::path& boardDir, double parts[3]) {
  const TableRows table = LoadRows(boardDir);
  const MenuBytes bytes = LoadMenuBytes(board);
  const fs::path menuDir = board.Scratch() / "gen", tableDir = board.Scratch() / "korvath";
  const double start = Now();
  double built = start;
  std::thread builder([&] {
    BuildTable((tableDir / ".CMENU.MDB.new").string(), table);
    built = Now();
  });
  size_t sum = GatherAll(board, Cores());
  const double gathered = Now();
  builder.join();
  const double both = std::max(gathered, built);
  PutInPlace(menuDir, tableDir, bytes);
  parts[0] = gathered - start;
  parts[1] = built - start;
  parts[2] = Now() - both;
  return sum + table.rows.size();
}

// One scan of the work table, the rows sorted by network (collated) and conference
// number in memory, and the menu's bytes written.
size_t TableScan(const BoardInfo& board) {
  const MenuBytes bytes = LoadMenuBytes(board);
  sqlite3* db = OpenTable(board.database, SQLITE_OPEN_READONLY);
  sqlite3_stmt* scan = Prepare(db, "SELECT * FROM TempConfTable");
  struct Row {
    // Copies of the columns, since the views of ColumnText end with the next step.
    std::vector<std::string> columns;
    long long number = 0;
  };
  std::vector<Row> rows;
  while (sqlite3_step(scan) == SQLITE_ROW) {
    Row row;
    for (int c = 0; c < sqlite3_column_count(scan); ++c) row.columns.emplace_back(ColumnText(scan, c));
    row.number = sqlite3_column_int64(scan, kNumberColumn);
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(scan);
  sqlite3_close(db);
  // Networks "fido" and "FIDO " compare equal, so their rows are ordered by number, 3 before 7.
  // Rows equal in both keep the order of the scan.
  std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
    const std::string& x = a.columns[kNetworkColumn];
    const std::string& y = b.columns[kNetworkColumn];
    int order = Collate(nullptr, static_cast<int>(x.size()), x.data(), static_cast<int>(y.size()),
                        y.data());
    return order != 0 ? order < 0 : a.number < b.number;
  });
  WriteMenu(board, bytes);
  return rows.size();
}

}  // namespace

bool IsBaselineKind(std::string_view kind) {
  for (std::string_view known : {"start", "read", "min-1", "min-N", "limit", "floor", "scan"}) {
    if (kind == known) return true;
  }
  return false;
}

int BaselineMain(std::string_view kind, const fs::path& boardDir, unsigned threads) {
  if (!IsBaselineKind(kind)) return 2;
  const double started = Now();
  // The scan needs only the table's and the menu's paths.
  const BoardInfo board = ReadBoardInfo(boardDir, kind != "scan");
  const double load = Now() - started;
  size_t sum = 0;
  double parts[3] = {};
  if (kind == "start") {
    sum = board.conferences.size();
  } else if (kind == "read") {
    sum = ReadEverything(board);
  } else if (kind == "min-1" || kind == "min-N") {
    const MenuBytes bytes = LoadMenuBytes(board);
    sum = GatherAll(board, kind == "min-1" ? 1 : Cores());
    WriteMenu(board, bytes);
  } else if (kind == "limit") {
    sum = GatherAll(board, std::max(1U, threads), true);
  } else if (kind == "floor") {
    sum = Floor(board, boardDir, parts);
  } else if (kind == "scan") {
    sum = TableScan(board);
  }
  std::printf("sum %zu load %.6f", sum, load);
  if (kind == "floor") {
    std::printf(" gather %.6f table %.6f durable %.6f", parts[0], parts[1], parts[2]);
  }
  std::printf("\n");
  return 0;
}

namespace {

// The table's rows in insertion order, then in each index's order; rowid settles ties as
// the index does.
std::vector<std::string> TableWalks() {
  std::vector<std::string> walks = {"SELECT * FROM TempConfTable ORDER BY rowid"};
  for (const IndexSql& index : kIndexes) {
    walks.push_back(std::string("SELECT * FROM TempConfTable INDEXED BY ") + index.name +
                    " ORDER BY " + index.order + ", rowid");
  }
  return walks;
}

// One walk into the checksum: each column's type and text; with rows, also the rows as
// the floor loads them (the columns separated by tabs). Gives the rows walked.
size_t WalkTable(sqlite3* db, const std::string& walk, Sha256& table, std::string* rows) {
  sqlite3_stmt* select = Prepare(db, walk);
  size_t count = 0;
  int rc;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    for (int c = 0; c < kColumns; ++c) {
      // The type first: reading the value as text may convert it.
      const char type = static_cast<char>('0' + sqlite3_column_type(select, c));
      std::string_view text = ColumnText(select, c);
      table.Add(std::string_view(&type, 1));
      table.Add(text);
      table.Add("\x1f");
      if (!rows) continue;
      if (text.find_first_of("\t\n") != std::string_view::npos) {
        Fail("a table text holds a tab or a line end; the floor cannot load it");
      }
      rows->append(text);
      *rows += c + 1 == kColumns ? '\n' : '\t';
    }
    table.Add("\x1e");
    ++count;
  }
  if (rc != SQLITE_DONE) Fail(walk + ": " + sqlite3_errmsg(db));
  sqlite3_finalize(select);
  table.Add("\x1d");
  return count;
}

void WriteRows(const fs::path& path, const std::string& rows) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out || std::fwrite(rows.data(), 1, rows.size(), out) != rows.size() ||
      std::fclose(out) != 0) {
    Fail("cannot write " + path.string());
  }
}

}  // namespace

int FactsMain(const fs::path& boardDir) {
  const BoardInfo board = ReadBoardInfo(boardDir, false);
  sqlite3* db = OpenTable(board.database, SQLITE_OPEN_READONLY);
  std::string rows;
  size_t count = 0;
  Sha256 table;
  const std::vector<std::string> walks = TableWalks();
  for (size_t walk = 0; walk < walks.size(); ++walk) {
    const size_t walked = WalkTable(db, walks[walk], table, walk == 0 ? &rows : nullptr);
    if (walk == 0) count = walked;
  }
  sqlite3_close(db);
  WriteRows(RowsPath(boardDir), rows);
  Sha256 menu, text;
  menu.Add(Slurp(board.menu));
  text.Add(Slurp(board.menu + ".TXT"));
  std::printf("menu %s text %s table %s rows %zu\n", menu.HexDigest().c_str(),
              text.HexDigest().c_str(), table.HexDigest().c_str(), count);
  return 0;
}

}  // namespace tamzo::bench
