#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tamzo::pcbview {

/// How the display file is shown.
enum class OutputMode { kTerminal, kText, kHtml };

/// What the command line asks for.
struct Options {
  OutputMode mode = OutputMode::kTerminal;
  std::string html_file;     ///< The page to write in kHtml mode.
  std::string input = "-";   ///< The display file; "-" is standard input.
  bool input_given = false;  ///< Whether a file (or "-") was named.
  bool help = false;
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
