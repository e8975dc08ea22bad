#include "pcbview/command_line.h"

namespace tamzo::pcbview {
namespace {

void SetMode(Options& options, OutputMode mode) {
  if (options.mode != OutputMode::kTerminal && options.mode != mode) {
    throw UsageError("--text and --html cannot be combined");
  }
  options.mode = mode;
}

void SetInput(Options& options, const std::string& input) {
  if (options.input_given) throw UsageError("only one display file can be shown");
  options.input = input;
  options.input_given = true;
}

}  // namespace

Options ParseCommandLine(const std::vector<std::string>& args) {
  Options options;
  bool only_files = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (only_files || arg == "-" || !arg.starts_with("-")) {
      SetInput(options, arg);
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--text") {
      SetMode(options, OutputMode::kText);
    } else if (arg == "--html" || arg.starts_with("--html=")) {
      SetMode(options, OutputMode::kHtml);
      if (arg != "--html") {
        options.html_file = arg.substr(7);
      } else if (i + 1 < args.size()) {
        options.html_file = args[++i];
      }
      if (options.html_file.empty()) throw UsageError("--html needs the name of the page to write");
    } else {
      throw UsageError("unknown option " + arg);
    }
  }
  return options;
}

std::string_view UsageText() {
  return "Usage: pcbview [--text | --html PAGE] [FILE]\n"
         "Shows a PCBoard display file (code page 437 with @-codes) as a caller sees it.\n"
         "\n"
         "  (default)    draw it in this terminal with colours, waiting at more prompts\n"
         "  --text       print it as plain UTF-8 text\n"
         "  --html PAGE  write it as a web page to PAGE\n"
         "  --help       show this help\n"
         "\n"
         "FILE \"-\" or no FILE reads standard input.\n"
         "Exit status: 0 shown, 1 file not readable or page not writable, 2 bad usage.\n";
}

}  // namespace tamzo::pcbview
