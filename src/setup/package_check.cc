// SPDX-License-Identifier: MIT
#include "setup/package_check.h"

#include <algorithm>
#include <vector>

#include "collect/run_options.h"
#include "common/context.h"
#include "common/text_utils.h"
#include "menu/menu_colours.h"
#include "platform/real_file_system.h"
#include "setup/board_survey.h"
#include "setup/package_records.h"
#include "setup/setup_files.h"

namespace tamzo::setup {
namespace {

// What the run does when the package files do not match.
constexpr char kMismatch[] = " (the run shows the package mismatch notice and goes on)";

std::string Plural(size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// Whether the run stops without the file, and names it then.
enum class Required { kNo, kYes };

// Reads a package file; a failure gives false, and a warning where the run goes on.
bool ReadPackageFile(FileSystem& fs, const std::string& path, std::string* bytes,
                     CheckReport& report, Required required = Required::kNo) {
  Failure failure = ReadDosFile(fs, path, bytes);
  if (!failure) return true;
  if (required == Required::kNo) {
    report.Warning(path + ": " + FailureText(failure) + " (korvath-setup writes it)");
  }
  return false;
}

void CheckOptions(FileSystem& fs, const std::string& dir, CheckReport& report) {
  std::string bytes, path = dir + "Korvath.opt";
  if (!ReadPackageFile(fs, path, &bytes, report)) return;
  if (bytes.size() != kOptionsRecordSize) {
    report.Warning(path + ": " + Plural(bytes.size(), "byte") + ", must be 285" + kMismatch);
  } else if (!bytes.starts_with(kOptionsVersion)) {
    report.Warning(path + ": version tag is not \"v1.0 \"" + kMismatch);
  } else {
    PackageOptions options = DecodePackageOptions(bytes);
    report.Ok(path + ": 285 bytes, version v1.0, sound " + (options.sound ? "on" : "off") +
              ", beep " + std::to_string(options.beepHz) + " Hz");
  }
}

// Gives PcbDir, or empty when the configuration cannot tell it.
std::string CheckConfig(FileSystem& fs, const std::string& dir, CheckReport& report) {
  std::string bytes, path = dir + "Korvath.cfg";
  if (!ReadPackageFile(fs, path, &bytes, report)) return "";
  if (bytes.size() < kConfigRecordSize) {
    report.Warning(path + ": " + Plural(bytes.size(), "byte") + ", needs at least 87 (one record)" +
                   kMismatch);
    return "";
  }
  std::string pcbDir = DecodePcbDir(bytes);
  if (pcbDir.empty()) {
    report.Warning(path + ": PcbDir (bytes 4-53 of record 1) is empty");
    return "";
  }
  report.Ok(path + ": PcbDir " + pcbDir);
  return pcbDir;
}

void CheckText(FileSystem& fs, const std::string& dir, CheckReport& report) {
  std::string bytes, path = dir + "Korvath.dat";
  if (!ReadPackageFile(fs, path, &bytes, report, Required::kYes)) return;
  if (bytes.size() < kPackageTextMinSize) {
    report.Warning(path + ": " + Plural(bytes.size(), "byte") +
                   ", too short to hold record 214 (screens of the run lack their texts)");
  } else {
    report.Ok(path + ": " + Plural(bytes.size(), "byte"));
  }
}

bool IsConferenceLine(const std::string& line) {
  std::string key = TrimBlanks(line.substr(0, line.find(':')));
  return !key.empty() && key[0] >= '0' && key[0] <= '9';
}

// The menu configuration as korvath-setup writes it; whether it gives the board's
// conferences networks the run says.
void CheckMenuConfig(FileSystem& fs, const std::string& dir, CheckReport& report) {
  std::string text, path = dir + "Tamzo.cfg";
  if (!ReadPackageFile(fs, path, &text, report, Required::kYes)) return;
  std::vector<std::string> lines = DosTextLines(text);
  if (lines.empty() || !IsConferenceLine(lines[0]) || ParseNetworkLine(lines[0]).low > 0 ||
      ParseNetworkLine(lines[0]).high < 0) {
    report.Warning(path + ": the first line must be the one for conference 0 (like 0:Local); " +
                   "every line whose key is not a number also counts for conference 0");
  } else {
    report.Ok(path + ": first line \"" + lines[0] + "\" is for conference 0");
  }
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
    report.Warning(path + ": no colour line for " + names + " (the menu would show bare @X codes)");
  }
}

}  // namespace

void CheckPackage(const CheckTarget& target, CheckReport& report) {
  RealFileSystem fs(DriveMap::Parse(target.drives), target.workingDir);
  const std::string& dir = target.programDir;
  std::string host;
  // Without the directory the run says what it misses first.
  if (!fs.HostPath(dir, PathPurpose::kExisting, &host)) {
    report.Ok("package directory " + dir + " is " + host);
    CheckOptions(fs, dir, report);
    CheckConfig(fs, dir, report);
    CheckText(fs, dir, report);
    CheckMenuConfig(fs, dir, report);
  }
  CheckBoardRun(target, report);
}

}  // namespace tamzo::setup
