#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "boardgen/board.h"
#include "boardgen/board_writer.h"
#include "boardgen/scratch_dir.h"
#include "run_harness.h"

namespace tamzo::testing {

/// Which screens a run keeps.
enum class Screens { kAtWaits, kEveryRefresh };

/// A boardgen board in a scratch directory that whole runs of tamzo work on.
class CollectBoard {
 public:
  explicit CollectBoard(const boardgen::Board& board);

  /// Runs tamzo in-process from the PCBoard directory with these arguments.
  RunResult Run(std::vector<std::string> args, std::function<void(FaultyFileSystem&)> faults = {},
                Screens screens = Screens::kAtWaits) const;
  /// The host path of a DOS path of the board.
  std::filesystem::path Host(std::string_view dosPath) const;
  /// The bytes of a board file; empty when missing.
  std::string Read(std::string_view dosPath) const;
  /// Writes a board file, replacing what was there.
  void Write(std::string_view dosPath, const std::string& bytes) const;
  /// Whether a board file exists.
  bool Exists(std::string_view dosPath) const;
  /// Removes a board file.
  void Remove(std::string_view dosPath) const;
  /// Leftover temporary files anywhere in the tree (names holding ".tamzo-").
  std::vector<std::string> TempFiles() const;

 private:
  boardgen::ScratchDir dir_;
  boardgen::WrittenBoard written_;
};

/// The DOS names a default boardgen board uses.
inline constexpr char kWorkTable[] = "C:\\KORVATH\\CMENU.MDB";
inline constexpr char kGenericMenu[] = "C:\\PCB\\GEN\\CNFN";
inline constexpr char kConfDefFile[] = "C:\\PCB\\MAIN\\CNAMES.@@@";

/// One row of TempConfTable as SQLite holds it: text columns as their raw bytes.
struct StoredRow {
  std::string confName;
  int64_t confNumber = 0;
  std::string network;
  std::string filesIn;
  std::string msgsIn;
  std::string bltsIn;
  std::string doorsIn;
  std::string activeMsgs;
  std::string fileAreas;
  std::string blts;
  std::string doors;
  int64_t reqSecLevel = 0;
  std::string publicConf;
  bool operator==(const StoredRow&) const = default;
};
void PrintTo(const StoredRow& row, std::ostream* out);

/// The rows of TempConfTable in insertion order, read with SQLite itself (not through
/// the program's store), so that widths, bytes and column types are what is checked.
std::vector<StoredRow> StoredRows(const std::filesystem::path& database);

/// The value of a one-row, one-column query on a database, as text.
std::string QueryText(const std::filesystem::path& database, const std::string& sql);

}  // namespace tamzo::testing
