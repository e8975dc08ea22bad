// SPDX-License-Identifier: MIT
#include "setup/package_check.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "collect/run_options.h"
#include "common/context.h"
#include "common/text_utils.h"
#include "menu/menu_colours.h"
#include "menu/menus_shown_instead.h"
#include "platform/dos_path_resolver.h"
#include "setup/board_survey.h"
#include "setup/package_records.h"
#include "setup/setup_files.h"

namespace tamzo::setup {
namespace {

class Report {
 public:
  explicit Report(std::ostream& out) : out_(out) {}
  void Ok(const std::string& text) { out_ << "  ok       " << text << "\n"; }
  void Problem(const std::string& text) {
    out_ << "  PROBLEM  " << text << "\n";
    ++problems_;
  }
  int Problems() const { return problems_; }

 private:
  std::ostream& out_;
  int problems_ = 0;
};

std::string Plural(size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::string Conferences(const std::vector<int64_t>& numbers) {
  return (numbers.size() == 1 ? "conference " : "conferences ") + NumberRanges(numbers);
}

// Reads a package file; a failure is reported and gives false.
bool ReadPackageFile(FileSystem& fs, const std::string& path, std::string* bytes, Report& report) {
  if (Failure failure = ReadDosFile(fs, path, bytes)) {
    report.Problem(path + ": " + FailureText(failure) + " (korvath-setup writes it)");
    return false;
  }
  return true;
}

void CheckOptions(FileSystem& fs, const std::string& dir, Report& report) {
  std::string bytes, path = dir + "Korvath.opt";
  if (!ReadPackageFile(fs, path, &bytes, report)) return;
  if (bytes.size() != kOptionsRecordSize) {
    report.Problem(path + ": " + Plural(bytes.size(), "byte") + ", must be 285");
  } else if (!bytes.starts_with(kOptionsVersion)) {
    report.Problem(path + ": version tag is not \"v1.0 \"");
  } else {
    PackageOptions options = DecodePackageOptions(bytes);
    report.Ok(path + ": 285 bytes, version v1.0, sound " + (options.sound ? "on" : "off") +
              ", beep " + std::to_string(options.beepHz) + " Hz");
  }
}

// Gives PcbDir, or empty when the configuration cannot tell it.
std::string CheckConfig(FileSystem& fs, const std::string& dir, Report& report) {
  std::string bytes, path = dir + "Korvath.cfg";
  if (!ReadPackageFile(fs, path, &bytes, report)) return "";
  if (bytes.size() < kConfigRecordSize) {
    report.Problem(path + ": " + Plural(bytes.size(), "byte") + ", needs at least 87 (one record)");
    return "";
  }
  std::string pcbDir = DecodePcbDir(bytes);
  if (pcbDir.empty()) {
    report.Problem(path + ": PcbDir (bytes 4-53 of record 1) is empty");
    return "";
  }
  report.Ok(path + ": PcbDir " + pcbDir);
  return pcbDir;
}

void CheckText(FileSystem& fs, const std::string& dir, Report& report) {
  std::string bytes, path = dir + "Korvath.dat";
  if (!ReadPackageFile(fs, path, &bytes, report)) return;
  if (bytes.size() < kPackageTextMinSize) {
    report.Problem(path + ": " + Plural(bytes.size(), "byte") + ", too short to hold record 214");
  } else {
    report.Ok(path + ": " + Plural(bytes.size(), "byte"));
  }
}

bool IsConferenceLine(const std::string& line) {
  std::string key = TrimBlanks(line.substr(0, line.find(':')));
  return !key.empty() && key[0] >= '0' && key[0] <= '9';
}

// Whether the first line that matches a conference gives it a network, as the scan does.
bool Maps(const std::vector<NetworkLine>& lines, int64_t conference) {
  for (const NetworkLine& line : lines) {
    if (line.low <= conference && conference <= line.high) return !line.network.empty();
  }
  return false;
}

// The first line must be conference 0's, where the scan looks for it.
void CheckFirstLine(const std::string& path, const std::vector<std::string>& lines,
                    const std::vector<NetworkLine>& parsed, Report& report) {
  if (lines.empty() || !IsConferenceLine(lines[0]) || parsed[0].low > 0 || parsed[0].high < 0) {
    report.Problem(path + ": the first line must be the one for conference 0 (like 0:Local); " +
                   "every line whose key is not a number also counts for conference 0");
  } else {
    report.Ok(path + ": first line \"" + lines[0] + "\" is for conference 0");
  }
}

void CheckColourLines(const std::string& path, const std::vector<std::string>& lines,
                      Report& report) {
  std::vector<std::string> missing;
  for (const std::string& word : ColourKeyWords()) {
    bool found = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return UpperAscii(line.substr(0, line.find(':'))).find(word) != std::string::npos;
    });
    if (!found) missing.push_back(word);
  }
  if (missing.empty()) {
    report.Ok(path + ": all 12 colour lines");
  } else {
    std::string names;
    for (const std::string& word : missing) names += (names.empty() ? "" : ", ") + word;
    report.Problem(path + ": no colour line for " + names + " (the menu would show bare @X codes)");
  }
}

// Which of the board's conferences the lines map, and what of them the menu would offer
// that the board refuses to join.
void CheckMappedConferences(const std::string& path, const std::vector<NetworkLine>& parsed,
                            const BoardSurvey& board, Report& report) {
  auto mappedOf = [&](const std::vector<int64_t>& numbers) {
    std::vector<int64_t> found;
    std::copy_if(numbers.begin(), numbers.end(), std::back_inserter(found),
                 [&](int64_t n) { return Maps(parsed, n); });
    return found;
  };
  const size_t mapped = mappedOf(board.defined).size();
  const std::string defined = Plural(board.defined.size(), "defined conference");
  if (mapped == 0) {
    report.Problem(path + ": maps none of the board's " + defined);
  } else {
    report.Ok(path + ": maps " + std::to_string(mapped) + " of " + defined);
  }
  if (std::vector<int64_t> above = mappedOf(board.aboveBoard); !above.empty()) {
    report.Problem(path + ": maps " + Conferences(above) +
                   " above the board's highest conference number " +
                   std::to_string(*board.highestConference) +
                   " (line 108 of PCBOARD.DAT): the board has no such conference, and tamzo "
                   "leaves " +
                   (above.size() == 1 ? "it" : "them") + " out");
  }
  if (std::vector<int64_t> none = mappedOf(board.withoutMessageBase); !none.empty()) {
    report.Problem(path + ": maps " + Conferences(none) +
                   " without a message base: the board refuses to join " +
                   (none.size() == 1 ? "it" : "them"));
  }
}

void CheckMenuConfig(FileSystem& fs, const std::string& dir, const BoardSurvey* board,
                     Report& report) {
  std::string text, path = dir + "Tamzo.cfg";
  if (!ReadPackageFile(fs, path, &text, report)) return;
  std::vector<std::string> lines = DosTextLines(text);
  std::vector<NetworkLine> parsed;
  for (const std::string& line : lines) parsed.push_back(ParseNetworkLine(line));
  CheckFirstLine(path, lines, parsed, report);
  CheckColourLines(path, lines, report);
  if (board) CheckMappedConferences(path, parsed, *board, report);
}

// Where relative paths of PCBOARD.DAT start, as tamzo takes it.
void CheckBoardDirectory(FileSystem& fs, const BoardDirectory& boardDir, Report& report) {
  const std::string what = "relative paths of PCBOARD.DAT start from ";
  if (boardDir.dir.empty()) {
    const DosPathResolver& paths = fs.Paths();
    std::optional<std::string> dos = paths.DosOfHost(paths.HostCwd());
    report.Ok(what + paths.CurrentDirectory() + " (the working directory " + paths.HostCwd() +
              (dos ? "" : ", on no mapped drive") + "; KORVATH_CWD is not set)");
    return;
  }
  if (Failure failure = fs.SetCurrentDirectory(boardDir.dir)) {
    report.Problem(boardDir.source + " " + boardDir.dir + ": " + FailureText(failure) +
                   " (tamzo stops there)");
    return;
  }
  report.Ok(what + fs.Paths().CurrentDirectory() + " (" + boardDir.source + ")");
}

// The level menus that tamzo wrote beside the menu (its name and a level in decimal).
std::vector<std::string> MenuLevels(FileSystem& fs, const std::string& menu) {
  auto [dir, menuName] = SplitDosPath(menu);
  const std::string name = DosUpper(menuName);
  std::vector<std::string> files, levels = {""};
  if (fs.ListFiles(dir, &files)) return levels;
  for (const std::string& file : files) {
    const std::string upper = DosUpper(file);
    if (upper.size() <= name.size() || !upper.starts_with(name)) continue;
    const std::string digits = upper.substr(name.size());
    if (digits[0] == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    levels.push_back(digits);
  }
  std::sort(levels.begin(), levels.end());
  return levels;
}

// Files the board would show instead of the generic menu or a level menu beside it.
void CheckMenusShownInstead(FileSystem& fs, const std::string& menu, Report& report) {
  const std::string name = SplitDosPath(menu).second;
  for (const std::string& level : MenuLevels(fs, menu)) {
    for (const MenuShownInstead& file : MenusLookedForFirst(menu, level, false)) {
      if (!fs.Exists(file.path)) continue;
      report.Problem(AbsoluteForMessage(fs, file.path) + " hides " + name + level + " from " +
                     file.whom + ": the board shows it instead");
    }
  }
}

std::unique_ptr<BoardSurvey> CheckBoard(FileSystem& fs, const std::string& pcbDir, Report& report) {
  if (pcbDir.size() > kPcbDirWidth) {
    report.Problem("PcbDir " + pcbDir + " is over 50 characters");
    return nullptr;
  }
  auto survey = std::make_unique<BoardSurvey>();
  std::string problem;
  if (!ReadBoardLines(fs, pcbDir, survey.get(), &problem)) {
    report.Problem(problem);
    return nullptr;
  }
  report.Ok(survey->pcboardDat + " (" + HostForMessage(fs, survey->pcboardDat) +
            "): " + Plural(survey->lineCount, "line"));
  std::string host;
  if (survey->line42.empty()) {
    report.Problem("line 42 of " + survey->pcboardDat +
                   " (the conference menu file) is empty: set it in the board's setup");
  } else if (Failure failure = fs.HostPath(survey->line42, PathPurpose::kCreate, &host)) {
    report.Problem("menu file (line 42) " + AbsoluteForMessage(fs, survey->line42) +
                   " cannot be written there: " + FailureText(failure));
  } else {
    report.Ok("menu file (line 42): " + AbsoluteForMessage(fs, survey->line42));
    CheckMenusShownInstead(fs, survey->line42, report);
  }
  if (!ReadDefinedConferences(fs, survey.get(), &problem)) {
    report.Problem(problem);
    return nullptr;
  }
  const std::string confDefFile = AbsoluteForMessage(fs, survey->confDefFile);
  if (!survey->hasConferenceZero) {
    report.Problem(confDefFile + " has no record for conference 0 (tamzo stops there)");
    return nullptr;
  }
  report.Ok(confDefFile + ": " + Plural(survey->defined.size(), "defined conference") +
            (survey->highestConference ? "; line 108: the highest conference number is " +
                                             std::to_string(*survey->highestConference)
                                       : ""));
  return survey;
}

}  // namespace

int CheckPackage(FileSystem& fs, const std::string& programDir, const BoardDirectory& boardDir,
                 std::ostream& out) {
  Report report(out);
  std::string host;
  if (Failure failure = fs.HostPath(programDir, PathPurpose::kExisting, &host)) {
    report.Problem("package directory " + programDir + ": " + FailureText(failure));
    return report.Problems();
  }
  report.Ok("package directory " + programDir + " is " + host);
  CheckBoardDirectory(fs, boardDir, report);
  CheckOptions(fs, programDir, report);
  std::string pcbDir = CheckConfig(fs, programDir, report);
  CheckText(fs, programDir, report);
  std::unique_ptr<BoardSurvey> board = pcbDir.empty() ? nullptr : CheckBoard(fs, pcbDir, report);
  CheckMenuConfig(fs, programDir, board.get(), report);
  return report.Problems();
}

}  // namespace tamzo::setup
