// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "collect/board_config.h"
#include "collect/conf_records.h"
#include "collect/run_options.h"
#include "collect/work_table.h"
#include "common/context.h"
#include "common/files.h"

namespace tamzo {

/// Work that the scan hands each conference it enters into the work table, in the
/// scan's order, without knowing what the work is (the menu command's installation).
class ConferenceStep {
 public:
  virtual ~ConferenceStep() = default;
  /// A defined, configured conference was entered; addition is its additional record.
  virtual void Entered(const ConfAddRecord& addition) = 0;
  /// The scan has passed the last conference.
  virtual void ScanDone() = 0;
};

/// What the collection leaves for the menu writer: the run's settings, the work table
/// (filled by the scan, or the kept one of a sort-only run) and the menu's two files,
/// started before the scan so that a name that cannot be written stops the run first.
struct Collection {
  explicit Collection(Context& ctx) : table(ctx) {}
  RunOptions options;
  BoardConfig board;
  WorkTable table;
  std::optional<ReplacementFile> display;  ///< the menu display file
  std::optional<ReplacementFile> text;     ///< its text copy
};

/// Reads the package settings, the run options and the board's configuration (after
/// completing a commit that a killed run left), shows the status panel, and starts or
/// opens the work table and the two menu files.
void PrepareCollection(Context& ctx, const std::string& commandLine, Collection& collection);

/// For a sort-only run whose kept table another run replaced before this one could
/// put its menu in place: reads the table again and starts the menu's files afresh.
void ReadKeptTableAgain(Context& ctx, Collection& collection);

/// Fills the work table from the conference records (nothing in a sort-only run),
/// handing step every conference entered when a step is given.
void CollectConferences(Context& ctx, Collection& collection, ConferenceStep* step);

}  // namespace tamzo
