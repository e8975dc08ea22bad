// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/context.h"

namespace tamzo {

/// A problem that would stop a run, as a check of the run meets it.
struct CheckedProblem {
  int64_t conference = -1;  ///< the conference being entered, or -1
  std::string text;         ///< the DOS file, its host path and the cause
  int status = 0;           ///< the exit status the run ends with there
  bool operator==(const CheckedProblem&) const = default;
};

/// What a check of the run found: the run goes through its stages writing nothing, and
/// where it would stop, the problem is noted and the check goes on wherever what follows
/// does not depend on it (the next conference, the next file to write).
///
/// A check (Context::check set) writes nothing and waits for nothing: the error handler
/// notes a failure as the line on standard error would say it, with its status, and
/// throws ProgramEnd without a log, a box or retries; the scan catches that per
/// conference and goes on with the next (NoteCheckedEnd). Where a file would be made or
/// written (the work table's and the menu's temporaries, a command list),
/// CheckWritable asks FileSystem::CheckWritable and notes a refusal, explained by
/// FileSystem::WhyRefused, and the stage goes on: the work table keeps its rows in
/// memory, the menu files write into nothing, and the commit and the log are left out.
/// A journal left by a stopped run is judged as its recovery would judge it
/// (FileCommit::Judge), moving nothing: what would stop the run ends the check there,
/// and what the next run would complete or undo is a warning.
struct RunCheck {
  std::vector<CheckedProblem> problems;  ///< in the order the run meets them
  std::set<std::string> noted;           ///< what was noted, each once
  int64_t conference = -1;               ///< the conference the scan is entering
  int64_t entered = 0;                   ///< the conferences entered into the work table
};

/// Whether the run is a check, which writes nothing.
inline bool Checking(const Context& ctx) {
  return ctx.check != nullptr;
}

/// For a check: the run would end here with status, for what ctx.errors.failureReport
/// says; noted as a problem of the conference being entered, if any.
void NoteCheckedEnd(Context& ctx, int status);

/// For a check: notes a problem where this process could not write dosPath as the run
/// will (its directory, or the file written in place), and goes on.
void CheckWritable(Context& ctx, std::string_view dosPath, WriteKind kind);

/// For a check: warns when this process could not write the error log. A run goes on
/// without it, but one that fails cannot log why, and warnings go unlogged.
void CheckLogWritable(Context& ctx);

}  // namespace tamzo
