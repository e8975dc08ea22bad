// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "collect/run_options.h"
#include "common/context.h"

namespace tamzo {

/// What the program takes from PCBOARD.DAT.
struct BoardConfig {
  std::string allConfsLevel;  ///< line 8 as read: the level whose menu lists everything
  std::string confDefFile;    ///< line 31 + ".@@@"
  std::string confAddFile;    ///< line 31 + ".ADD"
  std::string menuFile;       ///< the menu display file to write
};

/// Reads lines 8, 31 and 42 of PCBOARD.DAT in pcbDir and names the menu file; with
/// AllConfs the security level becomes the board's line-8 level.
BoardConfig ReadBoardConfig(Context& ctx, RunOptions& options, const std::string& pcbDir);

/// Ends the run (bad file name) when the menu file from line 42 is empty or could not
/// be a DOS name, naming the cause.
void CheckMenuFileName(Context& ctx, const RunOptions& options, const BoardConfig& config);
/// The files that runs on this board put in place (the menus named from line 42 and
/// the PPE menu, with or without a level, their text copies, the work table): all that
/// a commit journal may name. Reads PCBOARD.DAT as ReadBoardConfig does.
RunOutputs OutputsOfRuns(Context& ctx);
/// Ends the run with the missing-file message when the conference definition file is
/// missing or holds no whole record: a board always has its main conference 0, and
/// reading such a file as empty would put an empty menu in place of a good one.
void CheckConferenceFile(Context& ctx, const BoardConfig& config);
/// The menu file for the run options, line 42 and the line-8 level.
std::string MenuFileName(const Context& ctx, const RunOptions& options, const std::string& line42,
                         const std::string& allConfsLevel);

}  // namespace tamzo
