// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pcbview/macro_values.h"
#include "pcbview/virtual_screen.h"

namespace tamzo::pcbview {

/// A display file's bytes and what tells it from every other file (its resolved path),
/// so that a file already being shown is not included again.
struct DisplayFile {
  std::string identity;
  std::string bytes;
};

/// The file that a "%file" line names, or nothing when it is missing.
using IncludeReader = std::function<std::optional<DisplayFile>(std::string_view name)>;

/// What the board is set up with that changes how a file shows.
struct DisplaySettings {
  /// Sent before every display file and every included one (PCBOARD.DAT line 222).
  TextAttribute defaultColour = kDefaultAttribute;
  /// A lone LF ends a line as CR LF does: a tidy view of a file that lost its CRs.
  bool lfAsNewline = false;
};

/// The default sample values on a board named "PCBoard" at 1 January 1993, 13:05.
const MacroValues& SampleValues();

/// Whether the file (up to its Ctrl-Z) has LF line ends and no CR at all.
bool HasBareLfLineEnds(std::string_view bytes);

/// Shows the CP437 bytes of a display file on the screen as the board sends them to an
/// ANSI caller, filling the value codes from values and reading "%file" lines through
/// include (may be empty).
void ShowDisplayFile(const DisplayFile& file, VirtualScreen& screen, const MacroValues& values,
                     const IncludeReader& include, const DisplaySettings& settings = {});

/// The same for bytes that include no files, with the board's default settings.
void ShowDisplayFile(std::string_view bytes, VirtualScreen& screen,
                     const MacroValues& values = SampleValues());

/// The screen a caller sees for a whole display file, with SampleValues() and no files
/// to include.
VirtualScreen ParseDisplayFile(std::string_view bytes);

}  // namespace tamzo::pcbview
