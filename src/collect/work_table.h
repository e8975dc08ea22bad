// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/context.h"
#include "platform/file_version.h"
#include "platform/work_table_store.h"

namespace tamzo {

class TableBuilder;

/// The work table's file in the package directory, "CMENU.MDB".
std::string WorkTableFile(const Context& ctx);

/// The work table of a run, with failures going to the current error handler. The rows
/// are kept in memory and walked there in the order of an index; a new CMENU.MDB is
/// built from them under a temporary name by a thread of its own while the scan and
/// the menu go on, and replaces the old one only with the menu; a run that fails
/// leaves the old one as it was.
class WorkTable {
 public:
  explicit WorkTable(Context& ctx);
  ~WorkTable();
  WorkTable(const WorkTable&) = delete;
  WorkTable& operator=(const WorkTable&) = delete;

  /// Starts a new, empty table with its five indexes to replace dosName.
  void CreateNew(const std::string& dosName);
  /// Reads the table an earlier run left in dosName; one that is not such a table, or
  /// damage found while reading it, ends the run with a clear message.
  void OpenExisting(const std::string& dosName, std::optional<TableIndex> walked = std::nullopt);
  /// Adds a row (the scan's inserts form one transaction).
  void Insert(const ConfTableRow& row);
  /// Ends the scan: the indexes are built and the rows committed in the background.
  void FinishScan();
  /// For a new table: waits until it is built (its failure goes to the error handler
  /// here), closes it and gives what ReplaceTogether needs; nothing for a kept one.
  std::optional<HostReplacement> Pending();
  /// Whether a new table is being built, which Pending waits for.
  bool Building() const { return builder_ != nullptr || storeHere_; }
  /// Marks the new table as put in place.
  void Replaced() { replaced_ = true; }
  /// The version of the kept table that OpenExisting read (none when it could not be told).
  const std::optional<FileVersion>& VersionRead() const { return read_; }
  /// Chooses the order of the next walk.
  void SetIndex(TableIndex index) { index_ = index; }
  /// Moves to the first row of the chosen order (equal keys in insertion order, which
  /// the scan makes conference-number order).
  void First();
  /// Moves to the next row.
  void Next();
  /// Whether the walk has passed the last row.
  bool AtEnd() const { return at_ >= order_.size(); }
  /// The row the walk is on.
  const ConfTableRow& Current() const { return current_; }

 private:
  void Touch();
  void Load();
  void Settle();
  Failure BuildHere();

  Context& ctx_;
  WorkTableStore store_;
  std::string name_;
  FileId tempId_ = 0;
  HostReplacement pending_;
  bool replaced_ = false;
  std::vector<PackedRow> rows_;
  std::vector<uint32_t> order_;
  size_t at_ = 0;
  TableIndex index_ = TableIndex::kIdx1;
  ConfTableRow current_;
  std::unique_ptr<TableBuilder> builder_;
  bool storeHere_ = false;  // no builder could start: Settle stores the rows
  std::optional<FileVersion> read_;
};

}  // namespace tamzo
