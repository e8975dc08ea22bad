// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pcbview/board_reader.h"
#include "pcbview/macro_values.h"
#include "pcbview/virtual_screen.h"

namespace tamzo::pcbview {

/// A display file: what tells it from every other file (its resolved path), so that a
/// file already being shown is not included again, how messages name it, and its bytes.
struct DisplayFile {
  std::string identity;
  std::string name;
  ByteSource read;
};

/// A display file whose bytes are at hand; its identity is also its name.
DisplayFile BytesFile(std::string identity, std::string bytes);

/// The file that a "%file" line names, or nothing when it is missing.
using IncludeReader = std::function<std::optional<DisplayFile>(std::string_view name)>;

/// What the board is set up with that changes how a file shows.
struct DisplaySettings {
  /// Sent before every display file and every included one (PCBOARD.DAT line 222).
  TextAttribute defaultColour = kDefaultAttribute;
  /// A lone LF ends a line as CR LF does: a tidy view of a file that lost its CRs.
  bool lfAsNewline = false;
  /// How the caller's terminal behaves, as its family does.
  TerminalRules terminal = RulesOf(TerminalFamily::kAnsiBbs);
};

/// The default sample values on a board named "PCBoard" at 1 January 1993, 13:05.
const MacroValues& SampleValues();

/// What the sysop should hear of a display.
struct DisplayReport {
  /// The names of the files shown that have LF line ends and no CR at all (up to their
  /// Ctrl-Z), each once.
  std::vector<std::string> bareLfFiles;
};

/// Shows the CP437 bytes of a display file as the board sends them to an ANSI caller,
/// handing the screen to sink as it goes, filling the value codes from values and reading
/// "%file" lines through include (may be empty). Only the screen and a few kilobytes of
/// each open file are kept. Stops where the sink stops the display.
DisplayReport ShowDisplayFile(const DisplayFile& file, ScreenSink& sink, const MacroValues& values,
                              const IncludeReader& include, const DisplaySettings& settings = {});

}  // namespace tamzo::pcbview
