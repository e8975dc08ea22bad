// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/context.h"

namespace tamzo {

/// One line of the menu configuration file as the conference lookup reads it.
struct NetworkLine {
  bool range = false;
  int64_t low = 0;   ///< the number, or the low end of a range
  int64_t high = 0;  ///< the high end of a range
  std::string network;
};

/// What this run builds, from the command line and the menu configuration file.
struct RunOptions {
  std::string cfgFile;      ///< DOS path of the menu configuration file
  std::string secLevel;     ///< security level of the menu; empty for the generic menu
  bool allConfs = false;    ///< list every conference, private ones included
  bool ppeOutput = false;   ///< menu for the package's CNFN.PPE instead of the board
  bool sortCmd = false;     ///< rewrite the menu from the kept work table
  int16_t sortCmdType = 0;  ///< order asked for by the sort-only switch
  bool install = false;     ///< bind "J" to CNFN.PPE in every command list
  int16_t sortType = 0;     ///< menu order 1-4
  /// Lines counted in the menu configuration file. Counted past 32,767 (the board's
  /// own tools overflowed there) so that long files are looked up whole.
  int32_t cfgLineCount = 0;
  bool cfgValueUnsafe = false;        ///< the last CFG value tried to leave the package directory
  bool ppeSwitch = false;             ///< the command line gave /PPE
  int ppeLine = 0;       ///< the file's line (from 1) that last set PPE output; 0: none
  int sortTypeLine = 0;  ///< the file's line (from 1) that last set SortType; 0: none
  std::vector<std::string> cfgLines;  ///< the file's lines as read, kept for lookups
  std::vector<NetworkLine> networkLines;  ///< cfgLines parsed for the conference lookup
};

/// Gives the run options for a command line: switches, security normalisation, the
/// existence check of the menu configuration file, and its first pass.
RunOptions ReadRunOptions(Context& ctx, const std::string& commandLine);
/// The command-line rules alone.
void ParseCommandLine(Context& ctx, const std::string& commandLine, RunOptions& options);
/// Turns "ALL" into AllConfs and a zero level into the generic menu.
void NormaliseSecurity(RunOptions& options);
/// Warns of each doubtful part of the command line, saying what the run does with it:
/// an unknown switch, a level that is empty or no number, a sort order outside 1-4,
/// switches past the fourth, and text before the first "/". The options are those
/// that the whole line gave, so each warning names the menu actually written.
void WarnDoubtfulSwitches(Context& ctx, const std::string& commandLine, const RunOptions& options);
/// The first pass over the menu configuration file: PPE, SORTTYPE and the line count.
void ReadMenuConfig(Context& ctx, RunOptions& options);
/// Warns of the file's settings that surely are not what was meant: a PPE line that
/// overrides /PPE, a SORTTYPE outside 1-4 (where it counts), each naming its line.
void WarnDoubtfulSettings(Context& ctx, const RunOptions& options);
/// Parses a configuration line as the conference lookup sees it.
NetworkLine ParseNetworkLine(const std::string& line);

/// The outcome of a conference lookup.
struct NetworkLookup {
  bool found = false;
  std::string network;
};
/// The network of a conference: the first of the CfgLineCount lines that matches.
NetworkLookup FindConfNetwork(const RunOptions& options, int64_t confNumber);

}  // namespace tamzo
