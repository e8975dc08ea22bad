// pcbview: shows a PCBoard display file as a caller sees it.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pcbview/ansi_output.h"
#include "pcbview/command_line.h"
#include "pcbview/display_parser.h"
#include "pcbview/file_io.h"
#include "pcbview/html_output.h"
#include "pcbview/terminal_console.h"
#include "pcbview/text_output.h"

namespace tamzo::pcbview {
namespace {

void Print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

std::string PageTitle(const Options& options) {
  if (options.input == "-") return "standard input";
  return std::filesystem::path(options.input).filename().string();
}

void Show(const Options& options) {
  // Reading a display file typed at the keyboard is never what was meant.
  if (!options.input_given && isatty(STDIN_FILENO)) throw UsageError("no display file given");
  const VirtualScreen screen = ParseDisplayFile(ReadWholeFile(options.input));
  switch (options.mode) {
    case OutputMode::kText:
      Print(stdout, RenderText(screen));
      break;
    case OutputMode::kHtml:
      WriteWholeFile(options.html_file, RenderHtml(screen, PageTitle(options)));
      break;
    case OutputMode::kTerminal: {
      TerminalConsole console;
      RenderAnsi(screen, console,
                 console.interactive() ? Interaction::kWaitForKeys : Interaction::kShowOnly);
      break;
    }
  }
}

int Run(const std::vector<std::string>& args) {
  try {
    const Options options = ParseCommandLine(args);
    if (options.help) {
      Print(stdout, UsageText());
      return 0;
    }
    Show(options);
    return std::fflush(stdout) == 0 ? 0 : 1;
  } catch (const UsageError& e) {
    Print(stderr, std::string("pcbview: ") + e.what() + "\n");
    Print(stderr, UsageText());
    return 2;
  } catch (const FileError& e) {
    Print(stderr, std::string("pcbview: ") + e.what() + "\n");
    return 1;
  }
}

}  // namespace
}  // namespace tamzo::pcbview

int main(int argc, char** argv) {
  return tamzo::pcbview::Run(std::vector<std::string>(argv + 1, argv + argc));
}
