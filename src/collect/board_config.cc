// SPDX-License-Identifier: MIT
#include "collect/board_config.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "collect/conf_records.h"
#include "collect/work_table.h"
#include "common/error_handler.h"
#include "common/files.h"
#include "common/screens.h"
#include "common/text_utils.h"
#include "common/warnings.h"
#include "common/written_files.h"

namespace tamzo {
namespace {

constexpr int kLinesRequired = 42;
constexpr int kHighestConferenceLine = 108;
constexpr int kDefaultCmdListLine = 232;

// The level as it becomes part of a file name: its integer value in decimal, so that
// nothing of the command line but digits and a sign can reach a path.
std::string LevelSuffix(const std::string& secLevel) {
  return std::to_string(ToInteger(NumericValue(secLevel)));
}

struct BoardLines {
  std::string pcboardDat;  // the file's DOS path, for messages
  std::string line8, line31, line42;
  std::optional<int64_t> line108;  // when the file has it and it is a number
  std::string line232;
};

// Lines 8, 31 and 42 of PCBOARD.DAT in pcbDir, and 108 and 232 when the file has them;
// a missing file or one of fewer than 42 lines ends the run.
BoardLines ReadBoardLines(Context& ctx, const std::string& pcbDir) {
  std::string name = TrimBlanks(pcbDir) + "\\pcboard.dat";
  if (!RequiredFileExists(ctx, name)) ShowFatalFileMessage(ctx, name);
  BoardLines lines;
  lines.pcboardDat = SpelledAsOnDrive(ctx, name);
  TextReader reader(ctx, lines.pcboardDat);
  for (int number = 1; number <= kLinesRequired; ++number) {
    std::string line;
    // Input past the end of the file, saying what is wrong with it.
    while (!reader.Next(&line)) {
      HandleFailure(ctx, {kInputPastEnd, TooFewBoardLines(lines.pcboardDat, number - 1)});
    }
    if (number == 8) lines.line8 = line;
    if (number == 31) lines.line31 = TrimBlanks(line);
    if (number == 42) lines.line42 = TrimBlanks(line);
  }
  // Files that stop early (some tools write only what they need) say nothing more.
  std::string line;
  for (int number = kLinesRequired + 1; number <= kDefaultCmdListLine && reader.Next(&line);
       ++number) {
    if (number == kHighestConferenceLine) lines.line108 = HighestConferenceOfLine(line);
    if (number == kDefaultCmdListLine) lines.line232 = TrimBlanks(line);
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
  if (paths.CurrentDirectorySet()) {
    return "Line 31 of PCBOARD.DAT (" + line31 + ") is relative to " + paths.CurrentDirectory() +
           " (KORVATH_CWD); set KORVATH_CWD to the directory the board runs in";
  }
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

std::string TooFewBoardLines(const std::string& pcboardDat, size_t lines) {
  return pcboardDat + " has " + std::to_string(lines) + (lines == 1 ? " line" : " lines") +
         "; tamzo reads " + std::to_string(kLinesRequired) + ": is it a PCBOARD.DAT?";
}

std::string MenuFileName(const Context& ctx, const RunOptions& options, const std::string& line42,
                         const std::string& allConfsLevel) {
  std::string base = options.ppeOutput ? ctx.package.programDir + "CNFN" : line42;
  if (options.allConfs) return base + TrimBlanks(allConfsLevel);
  if (NumericValue(options.secLevel) > 0) return base + LevelSuffix(options.secLevel);
  return base;
}

void UseBoardDirectorySetting(Context& ctx) {
  constexpr std::string_view kName = "KORVATH_CWD=";
  for (const std::string& entry : ctx.environment) {
    if (!entry.starts_with(kName)) continue;
    const std::string dir = TrimBlanks(entry.substr(kName.size()));
    if (dir.empty()) return;
    ctx.errors.currentFileName = dir;
    Attempt(ctx, [&] {
      Failure failure = ctx.fs.SetCurrentDirectory(dir);
      if (failure) failure.detail = "KORVATH_CWD: " + failure.detail;
      return failure;
    });
    return;
  }
}

bool BoardHasConference(const BoardConfig& config, int64_t number) {
  return !config.highestConference || number <= *config.highestConference;
}

uint64_t RecordsOfBoard(const BoardConfig& config, uint64_t records) {
  if (!config.highestConference || *config.highestConference < 0) return records;
  return std::min(records, static_cast<uint64_t>(*config.highestConference) + 1);
}

ConferenceEntry EntryOf(const RunOptions& options, const BoardConfig& config, int64_t number,
                        const ConfDefRecord& record) {
  ConferenceEntry entry;
  if (record.confTitle.empty()) return entry;
  NetworkLookup lookup = FindConfNetwork(options, number);
  if (!lookup.found) {
    entry.fate = ConferenceFate::kNotConfigured;
    return entry;
  }
  entry.network = std::move(lookup.network);
  entry.fate =
      BoardHasConference(config, number) ? ConferenceFate::kEntered : ConferenceFate::kAboveBoard;
  return entry;
}

void WarnConferencesAboveBoard(Context& ctx, const BoardConfig& config,
                               const std::vector<int64_t>& numbers) {
  if (numbers.empty() || !config.highestConference) return;
  const bool one = numbers.size() == 1;
  Warn(ctx, config.pcboardDat + " line " + std::to_string(kHighestConferenceLine),
       std::string(one ? "conference " : "conferences ") + NumberRanges(numbers) +
           (one ? " is" : " are") + " above the board's highest conference number " +
           std::to_string(*config.highestConference) + (one ? " and was" : " and were") +
           " left out");
}

void WarnConferencesWithoutMessageBase(Context& ctx, const BoardConfig& config,
                                       const std::vector<int64_t>& numbers) {
  if (numbers.empty()) return;
  const bool one = numbers.size() == 1;
  Warn(ctx, config.confDefFile,
       std::string(one ? "conference " : "conferences ") + NumberRanges(numbers) +
           (one ? " has" : " have") + " no message base; the board refuses to join " +
           (one ? "it" : "them"));
}

std::optional<int64_t> HighestConferenceOfLine(const std::string& line) {
  const std::string digits = TrimBlanks(line);
  int64_t value = 0;
  const char* end = digits.data() + digits.size();
  auto [stop, error] = std::from_chars(digits.data(), end, value);
  if (digits.empty() || digits[0] == '-' || error != std::errc() || stop != end) return {};
  return value;
}

BoardConfig ReadBoardConfig(Context& ctx, RunOptions& options, const std::string& pcbDir) {
  const BoardLines lines = ReadBoardLines(ctx, pcbDir);
  BoardConfig config;
  config.pcboardDat = lines.pcboardDat;
  config.confDefFile = lines.line31 + ".@@@";
  config.confAddFile = lines.line31 + ".ADD";
  config.allConfsLevel = lines.line8;
  config.highestConference = lines.line108;
  config.defaultCmdList = lines.line232;
  if (options.allConfs) options.secLevel = config.allConfsLevel;
  config.menuBase = options.ppeOutput ? ctx.package.programDir + "CNFN" : lines.line42;
  config.menuFile = MenuFileName(ctx, options, lines.line42, config.allConfsLevel);
  return config;
}

std::vector<std::string> PackageOutputs(const Context& ctx) {
  return {WorkTableFile(ctx), WrittenRecordFile(ctx)};
}

RunOutputs OutputsOfRuns(Context& ctx) {
  const BoardLines lines = ReadBoardLines(ctx, ctx.package.PcbDir());
  RunOutputs outputs;
  outputs.files = PackageOutputs(ctx);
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
  const std::optional<uint64_t> length = MeasuredLengthIfThere(ctx, name);
  if (length && *length >= kConfDefHeaderSize + kConfDefRecordSize) return;
  MissingFileNote note;
  if (length) note.problem = "has no record for conference 0.";
  const std::string line31 = name.substr(0, name.size() - 4);
  if (IsRelativeDosPath(line31)) note.hints.push_back(RelativeLineHint(ctx, line31));
  ShowFatalFileMessage(ctx, name, note);
}

}  // namespace tamzo
