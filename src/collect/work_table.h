#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/context.h"
#include "platform/work_table_store.h"

namespace tamzo {

/// The work table of a run, with failures going to the current error handler. A new
/// table is built under a temporary name and replaces the old CMENU.MDB only when the
/// scan has completed; a run that fails leaves the old one as it was.
class WorkTable {
 public:
  explicit WorkTable(Context& ctx) : ctx_(ctx) {}
  ~WorkTable();
  WorkTable(const WorkTable&) = delete;
  WorkTable& operator=(const WorkTable&) = delete;

  /// Starts a new, empty table with its five indexes to replace dosName.
  void CreateNew(const std::string& dosName);
  /// Opens the table an earlier run left in dosName; one that is not such a table
  /// ends the run with a clear message.
  void OpenExisting(const std::string& dosName);
  /// Adds a row (the scan's inserts form one transaction).
  void Insert(const ConfTableRow& row);
  /// Ends the scan: builds the indexes and commits the rows. The new table takes the
  /// place of the old one only with the menu (Pending, Replaced).
  void FinishScan();
  /// For a new table: closes it and gives what ReplaceTogether needs; nothing for a
  /// kept one.
  std::optional<HostReplacement> Pending();
  /// Marks the new table as put in place.
  void Replaced() { replaced_ = true; }
  /// Makes an index current.
  void SetIndex(TableIndex index) { store_.SetIndex(index); }
  /// Moves to the first row of the current order.
  void First();
  /// Moves to the next row.
  void Next();
  /// Whether the walk has passed the last row.
  bool AtEnd() const { return store_.AtEnd(); }
  /// The row the walk is on.
  const ConfTableRow& Current() const { return store_.Current(); }
  /// Closes the table.
  void Close() { store_.Close(); }

 private:
  void Run(const std::function<Failure()>& op);

  Context& ctx_;
  WorkTableStore store_;
  std::string name_;
  FileId tempId_ = 0;
  HostReplacement pending_;
  bool replaced_ = false;
};

}  // namespace tamzo
