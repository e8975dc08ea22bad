// SPDX-License-Identifier: MIT
// pcbview: shows a PCBoard display file as a caller sees it.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "pcbview/ansi_output.h"
#include "pcbview/command_line.h"
#include "pcbview/display_parser.h"
#include "pcbview/file_io.h"
#include "pcbview/html_output.h"
#include "pcbview/pcboard_dat.h"
#include "pcbview/terminal_console.h"
#include "pcbview/text_output.h"

#ifndef TAMZO_VERSION
#define TAMZO_VERSION "unknown"
#endif

namespace tamzo::pcbview {
namespace {

// A PCBOARD.DAT has a few hundred short lines.
constexpr std::size_t kPcboardDatMost = 64 * 1024;

void Print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// The board shows such a file as a staircase; the sysop wants to know why.
void WarnOfBareLfLineEnds(const DisplayReport& report) {
  for (const std::string& name : report.bareLfFiles) {
    Print(stderr, "pcbview: " + name +
                      " has LF line ends without CR; the board shows it as a staircase; "
                      "convert it with unix2dos or `sed 's/$/\\r/'`\n");
  }
}

// How messages name the display file.
std::string NameOf(const std::string& input) {
  return input == "-" ? "standard input" : input;
}

// What tells a file from others: its resolved path (standard input has none).
std::string IdentityOf(const std::string& path) {
  if (path == "-") return "";
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  return error ? path : resolved.string();
}

DisplaySettings SettingsFor(const Options& options) {
  DisplaySettings settings;
  settings.lfAsNewline = options.lfAsNewline;
  settings.terminal = RulesOf(options.terminal);
  if (options.defaultColour) {
    settings.defaultColour = *options.defaultColour;
  } else if (!options.pcboardDat.empty()) {
    settings.defaultColour = DefaultColourOf(
        ReadBoardFile(options.pcboardDat, kPcboardDatMost, "a PCBOARD.DAT"), options.pcboardDat);
  }
  return settings;
}

std::string PageTitle(const Options& options) {
  if (options.input == "-") return "standard input";
  return std::filesystem::path(options.input).filename().string();
}

MacroValues ValuesFor(const Options& options) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  MacroValues values("PCBoard", local);
  for (const ValueSource& source : options.values) {
    if (source.isFile) {
      values.AssignLines(ReadWholeFile(source.text));
    } else {
      values.Assign(source.text);
    }
  }
  return values;
}

// NO_COLOR counts when set to anything but the empty string.
bool ColoursWanted(ColourChoice choice, bool terminal) {
  if (choice != ColourChoice::kAuto) return choice == ColourChoice::kAlways;
  const char* noColour = std::getenv("NO_COLOR");
  return terminal && (noColour == nullptr || *noColour == '\0');
}

// The forms take the screen as it goes; only the page is put in place at the end.
DisplayReport ShowIn(const Options& options, const DisplayFile& file, const MacroValues& values,
                     const IncludeReader& include, const DisplaySettings& settings) {
  const bool terminal = isatty(STDOUT_FILENO);
  const bool colours = ColoursWanted(options.colour, terminal);
  if (options.mode == OutputMode::kHtml) {
    OutputFile page(options.htmlFile);
    HtmlOutput html(page, PageTitle(options));
    DisplayReport report = ShowDisplayFile(file, html, values, include, settings);
    html.Finish();
    page.Commit();
    return report;
  }
  if (options.mode == OutputMode::kText || (!terminal && !colours)) {
    OutputFile out("-");
    TextOutput text(out);
    DisplayReport report = ShowDisplayFile(file, text, values, include, settings);
    out.Commit();
    return report;
  }
  TerminalConsole console;
  AnsiOutput ansi(console,
                  console.Interactive() ? Interaction::kWaitForKeys : Interaction::kShowOnly,
                  colours ? Colours::kOn : Colours::kOff);
  DisplayReport report = ShowDisplayFile(file, ansi, values, include, settings);
  ansi.Finish();
  return report;
}

void Show(const Options& options) {
  // Reading a display file typed at the keyboard is never what was meant.
  if (!options.inputGiven && isatty(STDIN_FILENO)) throw UsageError("no display file given");
  const MacroValues values = ValuesFor(options);
  const DisplaySettings settings = SettingsFor(options);
  const std::string dir = std::filesystem::path(options.input).parent_path().string();
  const IncludeReader include = [&](std::string_view name) -> std::optional<DisplayFile> {
    const std::optional<std::string> path = FindIncludedFile(name, dir);
    if (!path) return std::nullopt;
    return DisplayFile{IdentityOf(*path), *path, OpenInput(*path)};
  };
  const DisplayFile file{IdentityOf(options.input), NameOf(options.input),
                         OpenInput(options.input)};
  WarnOfBareLfLineEnds(ShowIn(options, file, values, include, settings));
}

int Run(const std::vector<std::string>& args) {
  std::string shown = "the display file";
  try {
    const Options options = ParseCommandLine(args);
    shown = NameOf(options.input);
    if (options.help) {
      Print(stdout, UsageText());
    } else if (options.version) {
      Print(stdout, "pcbview (tamzo) " TAMZO_VERSION "\n");
    } else {
      Show(options);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
  } catch (const UsageError& e) {
    Print(stderr, std::string("pcbview: ") + e.what() + "\n");
    Print(stderr, UsageText());
    return 2;
  } catch (const MacroError& e) {
    Print(stderr, std::string("pcbview: ") + e.what() + "\n");
    return 2;
  } catch (const FileError& e) {
    Print(stderr, std::string("pcbview: ") + e.what() + "\n");
    return 1;
  } catch (const std::bad_alloc&) {
    Print(stderr, "pcbview: out of memory showing " + shown + "\n");
    return 1;
  }
}

}  // namespace
}  // namespace tamzo::pcbview

int main(int argc, char** argv) {
  return tamzo::pcbview::Run(std::vector<std::string>(argv + 1, argv + argc));
}
