// SPDX-License-Identifier: MIT
#include "pcbview/command_line.h"

#include <cstddef>
#include <optional>

namespace tamzo::pcbview {
namespace {

void SetMode(Options& options, OutputMode mode) {
  if (options.mode != OutputMode::kDefault && options.mode != mode) {
    throw UsageError("--text and --html cannot be combined");
  }
  options.mode = mode;
}

void SetInput(Options& options, const std::string& input) {
  if (options.inputGiven) throw UsageError("only one display file can be shown");
  options.input = input;
  options.inputGiven = true;
}

ColourChoice ColourOf(const std::string& word) {
  if (word == "auto") return ColourChoice::kAuto;
  if (word == "always") return ColourChoice::kAlways;
  if (word == "never") return ColourChoice::kNever;
  throw UsageError("--color takes always, never or auto, not \"" + word + "\"");
}

// The argument of an option written "--name VALUE" or "--name=VALUE"; nothing when arg
// is another option.
std::optional<std::string> ValueOf(const std::vector<std::string>& args, std::size_t& i,
                                   std::string_view name) {
  const std::string& arg = args[i];
  if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
    return arg.substr(name.size() + 1);
  }
  if (arg != name) return std::nullopt;
  if (i + 1 >= args.size()) throw UsageError(std::string(name) + " needs a value");
  return args[++i];
}

void Require(const std::string& value, std::string_view what) {
  if (value.empty()) throw UsageError(std::string(what));
}

}  // namespace

Options ParseCommandLine(const std::vector<std::string>& args) {
  Options options;
  bool onlyFiles = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (onlyFiles || arg == "-" || !arg.starts_with("-")) {
      SetInput(options, arg);
    } else if (arg == "--") {
      onlyFiles = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--text") {
      SetMode(options, OutputMode::kText);
    } else if (const auto page = ValueOf(args, i, "--html")) {
      SetMode(options, OutputMode::kHtml);
      Require(*page, "--html needs the name of the page to write (\"-\" for standard output)");
      options.htmlFile = *page;
    } else if (const auto colour = ValueOf(args, i, "--color")) {
      options.colour = ColourOf(*colour);
    } else if (const auto assignment = ValueOf(args, i, "--set")) {
      if (assignment->find('=') == std::string::npos) throw UsageError("--set needs NAME=VALUE");
      options.values.push_back(ValueSource{false, *assignment});
    } else if (const auto file = ValueOf(args, i, "--values")) {
      Require(*file, "--values needs the name of a file");
      options.values.push_back(ValueSource{true, *file});
    } else {
      throw UsageError("unknown option " + arg);
    }
  }
  return options;
}

std::string_view UsageText() {
  return "Usage: pcbview [OPTION]... [FILE]\n"
         "Shows a PCBoard display file (code page 437 with @-codes) as a caller sees it.\n"
         "\n"
         "  (default)          in a terminal: colours, waiting at more prompts, beeps and\n"
         "                     delays; into a pipe or file: the --text form\n"
         "  --text             print it as plain UTF-8 text\n"
         "  --html PAGE        write it as a web page to PAGE (\"-\": standard output)\n"
         "  --color=WHEN       colours in the terminal form: auto (default: when standard\n"
         "                     output is a terminal and NO_COLOR is not set), always, never\n"
         "  --set NAME=VALUE   show VALUE for @NAME@ (repeatable); @ENV=VAR@ takes\n"
         "                     --set ENV=VAR=VALUE\n"
         "  --values FILE      read NAME=VALUE lines from FILE ('#' starts a comment)\n"
         "  --version          print the version\n"
         "  --help             show this help\n"
         "\n"
         "Value codes show a sample sysop on a board named PCBoard at the current date and\n"
         "time until set otherwise. FILE \"-\" or no FILE reads standard input.\n"
         "Exit status: 0 shown, 1 file not readable or page not writable, 2 bad usage.\n";
}

}  // namespace tamzo::pcbview
