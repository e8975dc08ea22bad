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

TerminalFamily TerminalOf(const std::string& word) {
  if (word == "ansi-bbs") return TerminalFamily::kAnsiBbs;
  if (word == "vt") return TerminalFamily::kVt;
  throw UsageError("--terminal takes ansi-bbs or vt, not \"" + word + "\"");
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

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

// Two hex digits, background then foreground, as in @X codes.
std::uint8_t ColourOfHex(const std::string& word) {
  const auto high = word.size() == 2 ? HexDigit(word[0]) : std::nullopt;
  const auto low = word.size() == 2 ? HexDigit(word[1]) : std::nullopt;
  if (!high || !low) {
    throw UsageError("--default-colour takes two hex digits such as 07 or 1F, not \"" + word +
                     "\"");
  }
  return static_cast<std::uint8_t>(*high << 4 | *low);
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
    } else if (arg == "--lf-as-newline") {
      options.lfAsNewline = true;
    } else if (const auto hex = ValueOf(args, i, "--default-colour")) {
      options.defaultColour = ColourOfHex(*hex);
    } else if (const auto dat = ValueOf(args, i, "--pcboard-dat")) {
      Require(*dat, "--pcboard-dat needs the name of the board's PCBOARD.DAT");
      options.pcboardDat = *dat;
    } else if (const auto family = ValueOf(args, i, "--terminal")) {
      options.terminal = TerminalOf(*family);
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
         "  --default-colour HH\n"
         "                     the board's default colour, sent before every file and\n"
         "                     included file (hex as in @X codes; default 07)\n"
         "  --pcboard-dat FILE take the default colour from line 222 of the board's\n"
         "                     PCBOARD.DAT (--default-colour wins)\n"
         "  --lf-as-newline    end a line at a lone LF too (the board moves down a row in\n"
         "                     the same column: a file without CRs shows as a staircase)\n"
         "  --terminal=KIND    the caller's terminal: ansi-bbs (default; DOS and BBS\n"
         "                     terminals, as the board's own screen) or vt (xterm-like)\n"
         "  --version          print the version\n"
         "  --help             show this help\n"
         "\n"
         "Value codes show a sample sysop on a board named PCBoard at the current date and\n"
         "time until set otherwise. FILE \"-\" or no FILE reads standard input.\n"
         "Raw ANSI in the file (colours, cursor moves, clears) is shown as the caller's\n"
         "terminal shows it.\n"
         "Exit status: 0 shown, 1 file not readable or usable, page not writable, or out\n"
         "of memory, 2 bad usage.\n";
}

}  // namespace tamzo::pcbview
