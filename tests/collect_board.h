// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "board_under_test.h"
#include "boardgen/board.h"
#include "boardgen/board_writer.h"
#include "scratch_dir.h"

namespace tamzo::testing {

/// The boards of the collection tests.
using CollectBoard = BoardUnderTest;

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
