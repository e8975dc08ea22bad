// SPDX-License-Identifier: MIT
#include "collect/board_config.h"

#include <optional>

#include "collect/conf_records.h"
#include "collect/work_table.h"
#include "common/error_handler.h"
#include "common/files.h"
#include "common/screens.h"
#include "common/text_utils.h"

namespace tamzo {
namespace {

constexpr int kLinesRead = 42;

// The level as it becomes part of a file name: its integer value in decimal, so that
// nothing of the command line but digits and a sign can reach a path.
std::string LevelSuffix(const std::string& secLevel) {
  return std::to_string(ToInteger(NumericValue(secLevel)));
}

struct BoardLines {
  std::string line8, line31, line42;
};

// Lines 8, 31 and 42 of PCBOARD.DAT in pcbDir; a missing file or one of fewer lines
// ends the run.
BoardLines ReadBoardLines(Context& ctx, const std::string& pcbDir) {
  std::string name = TrimBlanks(pcbDir) + "\\pcboard.dat";
  if (!FileExists(ctx, name)) ShowFatalFileMessage(ctx, name);
  BoardLines lines;
  TextReader reader(ctx, name);
  for (int number = 1; number <= kLinesRead; ++number) {
    std::string line = reader.LineInput();
    if (number == 8) lines.line8 = line;
    if (number == 31) lines.line31 = TrimBlanks(line);
    if (number == 42) lines.line42 = TrimBlanks(line);
  }
  return lines;
}

bool IsRelativeDosPath(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') path.remove_prefix(2);
  return path.empty() || (path[0] != '\\' && path[0] != '/');
}

// Where a relative line 31 was looked for: the sysop who runs tamzo from another
// directory than the board's needs to see it.
std::string RelativeLineHint(Context& ctx, const std::string& line31) {
  const DosPathResolver& paths = ctx.fs.Paths();
  const std::string& cwd = paths.HostCwd();
  const std::string fix = "; run tamzo from the directory the board runs in";
  if (std::optional<std::string> dos = paths.DosOfHost(cwd)) {
    return "Line 31 of PCBOARD.DAT (" + line31 + ") is relative to the working directory " + cwd +
           " (" + *dos + ")" + fix;
  }
  const char drive = paths.CurrentDrive();
  return "Line 31 of PCBOARD.DAT (" + line31 + ") is relative, and the working directory " + cwd +
         " lies on no mapped drive, so it was read from " + std::string(1, drive) + ":\\" + fix;
}

}  // namespace

std::string MenuFileName(const Context& ctx, const RunOptions& options, const std::string& line42,
                         const std::string& allConfsLevel) {
  std::string base = options.ppeOutput ? ctx.package.programDir + "CNFN" : line42;
  if (options.allConfs) return base + TrimBlanks(allConfsLevel);
  if (NumericValue(options.secLevel) > 0) return base + LevelSuffix(options.secLevel);
  return base;
}

BoardConfig ReadBoardConfig(Context& ctx, RunOptions& options, const std::string& pcbDir) {
  const BoardLines lines = ReadBoardLines(ctx, pcbDir);
  BoardConfig config;
  config.confDefFile = lines.line31 + ".@@@";
  config.confAddFile = lines.line31 + ".ADD";
  config.allConfsLevel = lines.line8;
  if (options.allConfs) options.secLevel = config.allConfsLevel;
  config.menuFile = MenuFileName(ctx, options, lines.line42, config.allConfsLevel);
  return config;
}

RunOutputs OutputsOfRuns(Context& ctx) {
  const BoardLines lines = ReadBoardLines(ctx, ctx.package.PcbDir());
  RunOutputs outputs;
  outputs.files = {WorkTableFile(ctx)};
  // The names MenuFileName gives, without the level: the board's menu and the PPE menu.
  outputs.menus = {ctx.package.programDir + "CNFN"};
  if (!lines.line42.empty()) outputs.menus.push_back(lines.line42);
  outputs.level = TrimBlanks(lines.line8);
  return outputs;
}

void CheckMenuFileName(Context& ctx, const RunOptions& options, const BoardConfig& config) {
  // The PPE menu is named from the package directory, which the run already uses.
  if (options.ppeOutput) return;
  std::string why;
  if (config.menuFile.empty()) {
    why = "Line 42 of PCBOARD.DAT (the menu file) is empty";
  } else if (std::string fault = DosNameFault(config.menuFile); !fault.empty()) {
    why = "Line 42 of PCBOARD.DAT: " + fault;
  } else {
    return;
  }
  ctx.errors.currentFileName = config.menuFile;
  HandleFailure(ctx, {kBadFileName, why});
}

void CheckConferenceFile(Context& ctx, const BoardConfig& config) {
  const std::string& name = config.confDefFile;
  ctx.errors.currentFileName = name;
  uint64_t length = 0;
  bool missing = false;
  Attempt(ctx, [&] {
    Failure failure = ctx.fs.Size(name, &length);
    if (failure.code == kFileNotFound || failure.code == kPathNotFound) {
      missing = true;
      return Failure{};
    }
    return failure;
  });
  if (!missing && length >= kConfDefHeaderSize + kConfDefRecordSize) return;
  MissingFileNote note;
  if (!missing) note.problem = "has no record for conference 0.";
  const std::string line31 = name.substr(0, name.size() - 4);
  if (IsRelativeDosPath(line31)) note.hints.push_back(RelativeLineHint(ctx, line31));
  ShowFatalFileMessage(ctx, name, note);
}

}  // namespace tamzo
