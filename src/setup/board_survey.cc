// SPDX-License-Identifier: MIT
#include "setup/board_survey.h"

#include "collect/conf_records.h"
#include "common/text_utils.h"
#include "setup/setup_files.h"

namespace tamzo::setup {
namespace {

constexpr size_t kLinesRead = 42;

}  // namespace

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

std::string FromBoardDir(const std::string& pcbDir, const std::string& path) {
  bool absolute = path.starts_with("\\") || (path.size() >= 2 && path[1] == ':');
  return absolute ? path : pcbDir + "\\" + path;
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
    *problem = survey->pcboardDat + " has " + std::to_string(lines.size()) +
               " lines; tamzo reads 42 (is it a PCBOARD.DAT?)";
    return false;
  }
  survey->line31 = TrimBlanks(lines[30]);
  survey->line42 = TrimBlanks(lines[41]);
  if (survey->line31.empty()) {
    *problem = "line 31 of " + survey->pcboardDat + " (the conference files) is empty";
    return false;
  }
  survey->confDefFile = FromBoardDir(pcbDir, survey->line31) + ".@@@";
  return true;
}

bool ReadDefinedConferences(FileSystem& fs, BoardSurvey* survey, std::string* problem) {
  std::string records;
  if (Failure failure = ReadDosFile(fs, survey->confDefFile, &records)) {
    *problem = "conference file " + survey->confDefFile +
               " (line 31 of PCBOARD.DAT): " + FailureText(failure);
    return false;
  }
  survey->defined.clear();
  for (size_t at = kConfDefHeaderSize, n = 0; at + kConfDefRecordSize <= records.size();
       at += kConfDefRecordSize, ++n) {
    ConfDefRecord record = DecodeConfDef(std::string_view(records).substr(at, kConfDefRecordSize));
    if (!record.confTitle.empty()) survey->defined.push_back(static_cast<int64_t>(n));
  }
  return true;
}

bool SurveyBoard(FileSystem& fs, const std::string& pcbDir, BoardSurvey* survey,
                 std::string* problem) {
  return ReadBoardLines(fs, pcbDir, survey, problem) && ReadDefinedConferences(fs, survey, problem);
}

}  // namespace tamzo::setup
