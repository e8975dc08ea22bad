// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "collect/conf_records.h"
#include "collect/run_options.h"
#include "common/context.h"

namespace tamzo {

/// What the program takes from PCBOARD.DAT.
struct BoardConfig {
  std::string pcboardDat;     ///< the file's DOS path, for messages
  std::string allConfsLevel;  ///< line 8 as read: the level whose menu lists everything
  std::string confDefFile;    ///< line 31 + ".@@@"
  std::string confAddFile;    ///< line 31 + ".ADD"
  std::string menuBase;       ///< the menu file without its level: line 42, or the PPE's
  std::string menuFile;       ///< the menu display file to write
  /// Line 108: the highest conference number the board has; unknown when the file
  /// stops before it or it is no number.
  std::optional<int64_t> highestConference;
  std::string defaultCmdList;  ///< line 232: the command list of conferences without one
};

/// Whether the board has conference number n at all: the board reads no record above
/// line 108's number and refuses to join such a conference.
bool BoardHasConference(const BoardConfig& config, int64_t number);

/// The records of the conference definition file that the board reads, of `records`
/// whole ones: those up to line 108's number.
uint64_t RecordsOfBoard(const BoardConfig& config, uint64_t records);

/// What the scan does with a conference.
enum class ConferenceFate {
  kNotDefined,     ///< its record has no name
  kNotConfigured,  ///< no line of the menu configuration gives it a network
  kAboveBoard,     ///< defined and configured, but the board has no such number
  kEntered,        ///< defined and configured: it goes into the work table
};
struct ConferenceEntry {
  ConferenceFate fate = ConferenceFate::kNotDefined;
  std::string network;  ///< the configuration's network, once it is configured
};
/// The one rule of which conferences are entered: defined, configured and within the
/// board (BoardHasConference). The scan, its gatherer and the warning of conferences
/// above the board all ask it.
ConferenceEntry EntryOf(const RunOptions& options, const BoardConfig& config, int64_t number,
                        const ConfDefRecord& record);

/// Names, in one warning, the conferences left out because the board has no such
/// number (above line 108). Numbers ascending; none: no warning.
void WarnConferencesAboveBoard(Context& ctx, const BoardConfig& config,
                               const std::vector<int64_t>& numbers);
/// Names, in one warning, listed conferences without a message base, which the board
/// refuses to join. Numbers ascending; none: no warning.
void WarnConferencesWithoutMessageBase(Context& ctx, const BoardConfig& config,
                                       const std::vector<int64_t>& numbers);

/// What is wrong with a PCBOARD.DAT that stops before line 42: "C:\PCB\PCBOARD.DAT has
/// 30 lines; tamzo reads 42: is it a PCBOARD.DAT?".
std::string TooFewBoardLines(const std::string& pcboardDat, size_t lines);

/// Line 108's number: a text of digits (blanks stripped); nothing for any other text.
std::optional<int64_t> HighestConferenceOfLine(const std::string& line);

/// Makes KORVATH_CWD, when set, the current DOS directory that relative paths of the
/// board start from, in place of the working directory; ends the run when it names no
/// directory inside a mapped drive.
void UseBoardDirectorySetting(Context& ctx);

/// Reads lines 8, 31 and 42 of PCBOARD.DAT in pcbDir (and, when the file has them, 108
/// and 232) and names the menu file; with AllConfs the security level becomes the
/// board's line-8 level.
BoardConfig ReadBoardConfig(Context& ctx, RunOptions& options, const std::string& pcbDir);

/// Ends the run (bad file name) when the menu file from line 42 is empty or could not
/// be a DOS name, naming the cause.
void CheckMenuFileName(Context& ctx, const RunOptions& options, const BoardConfig& config);
/// The files that runs put in place in the package directory under their own name (the
/// work table, the record of what they wrote), known before PCBOARD.DAT is read:
/// RunOutputs::files.
std::vector<std::string> PackageOutputs(const Context& ctx);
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
