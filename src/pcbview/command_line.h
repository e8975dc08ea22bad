// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pcbview/virtual_screen.h"

namespace tamzo::pcbview {

/// How the display file is shown; kDefault leaves it to where standard output goes.
enum class OutputMode { kDefault, kText, kHtml };

/// Whether the terminal form uses colours.
enum class ColourChoice { kAuto, kAlways, kNever };

/// One --set or --values, in command-line order.
struct ValueSource {
  bool isFile = false;  ///< A file of NAME=VALUE lines rather than one assignment.
  std::string text;     ///< The assignment or the file's name.
};

/// What the command line asks for.
struct Options {
  OutputMode mode = OutputMode::kDefault;
  ColourChoice colour = ColourChoice::kAuto;
  std::string htmlFile;     ///< The page to write in kHtml mode; "-" is standard output.
  std::string input = "-";  ///< The display file; "-" is standard input.
  bool inputGiven = false;  ///< Whether a file (or "-") was named.
  std::vector<ValueSource> values;
  std::optional<std::uint8_t> defaultColour;  ///< --default-colour, over PCBOARD.DAT's.
  std::string pcboardDat;                     ///< The board's PCBOARD.DAT, if named.
  bool lfAsNewline = false;                   ///< A lone LF ends a line.
  TerminalFamily terminal = TerminalFamily::kAnsiBbs;  ///< The caller's kind of terminal.
  bool help = false;
  bool version = false;
};

/// A command line that cannot be run; its message says why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The options of the arguments after the program name; throws UsageError.
Options ParseCommandLine(const std::vector<std::string>& args);

/// The usage text printed by --help and after a usage error.
std::string_view UsageText();

}  // namespace tamzo::pcbview
