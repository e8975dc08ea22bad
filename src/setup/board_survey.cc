// SPDX-License-Identifier: MIT
#include "setup/board_survey.h"

#include <algorithm>

#include "collect/board_config.h"
#include "collect/conf_records.h"
#include "common/text_utils.h"
#include "setup/setup_files.h"

namespace tamzo::setup {
namespace {

constexpr size_t kLinesRead = 42;
constexpr size_t kHighestConferenceLine = 108;

}  // namespace

std::vector<int64_t> BoardSurvey::Joinable() const {
  std::vector<int64_t> joinable;
  for (int64_t n : defined) {
    if (!std::binary_search(aboveBoard.begin(), aboveBoard.end(), n) &&
        !std::binary_search(withoutMessageBase.begin(), withoutMessageBase.end(), n)) {
      joinable.push_back(n);
    }
  }
  return joinable;
}

std::vector<std::string> DosTextLines(std::string_view text) {
  text = text.substr(0, text.find('\x1A'));
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

std::string AbsoluteForMessage(const FileSystem& fs, const std::string& path) {
  AbsoluteDosPath absolute;
  if (fs.Paths().Absolute(path, &absolute)) return path;
  return absolute.Text();
}

bool ReadBoardLines(FileSystem& fs, const std::string& pcbDir, BoardSurvey* survey,
                    std::string* problem) {
  survey->pcboardDat = pcbDir + "\\PCBOARD.DAT";
  std::string text;
  if (Failure failure = ReadDosFile(fs, survey->pcboardDat, &text)) {
    *problem = survey->pcboardDat + ": " + FailureText(failure);
    return false;
  }
  std::vector<std::string> lines = DosTextLines(text);
  survey->lineCount = lines.size();
  if (lines.size() < kLinesRead) {
    *problem = TooFewBoardLines(survey->pcboardDat, lines.size());
    return false;
  }
  survey->line31 = TrimBlanks(lines[30]);
  survey->line42 = TrimBlanks(lines[41]);
  survey->highestConference.reset();
  if (lines.size() >= kHighestConferenceLine) {
    survey->highestConference = HighestConferenceOfLine(lines[kHighestConferenceLine - 1]);
  }
  if (survey->line31.empty()) {
    *problem = "line 31 of " + survey->pcboardDat + " (the conference files) is empty";
    return false;
  }
  survey->confDefFile = survey->line31 + ".@@@";
  return true;
}

bool ReadDefinedConferences(FileSystem& fs, BoardSurvey* survey, std::string* problem) {
  std::string records;
  if (Failure failure = ReadDosFile(fs, survey->confDefFile, &records)) {
    *problem = "conference file " + AbsoluteForMessage(fs, survey->confDefFile) +
               " (line 31 of PCBOARD.DAT): " + FailureText(failure);
    return false;
  }
  survey->defined.clear();
  survey->aboveBoard.clear();
  survey->withoutMessageBase.clear();
  survey->hasConferenceZero = records.size() >= kConfDefHeaderSize + kConfDefRecordSize;
  for (size_t at = kConfDefHeaderSize, n = 0; at + kConfDefRecordSize <= records.size();
       at += kConfDefRecordSize, ++n) {
    ConfDefRecord record = DecodeConfDef(std::string_view(records).substr(at, kConfDefRecordSize));
    if (record.confTitle.empty()) continue;
    const auto number = static_cast<int64_t>(n);
    survey->defined.push_back(number);
    if (survey->highestConference && number > *survey->highestConference) {
      survey->aboveBoard.push_back(number);
    } else if (record.msgBasePath.empty()) {
      survey->withoutMessageBase.push_back(number);
    }
  }
  return true;
}

bool SurveyBoard(FileSystem& fs, const std::string& pcbDir, BoardSurvey* survey,
                 std::string* problem) {
  return ReadBoardLines(fs, pcbDir, survey, problem) && ReadDefinedConferences(fs, survey, problem);
}

}  // namespace tamzo::setup
