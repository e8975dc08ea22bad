// SPDX-License-Identifier: MIT
#include "setup/board_survey.h"

#include <gtest/gtest.h>

#include "collect/conf_records.h"
#include "unit_context.h"

namespace tamzo::setup {
namespace {

using std::string_literals::operator""s;

TEST(DosTextLines, TakesCrLfOrLfAndEndsAtCtrlZ) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\r\n\r\nb\r\n\x1A"
       "junk\r\n",
       {"a", "", "b"}},
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(DosTextLines(text), lines) << text;
}

// The board resolves relative paths of PCBOARD.DAT from the directory it runs in.
TEST(SurveyBoard, ReadsLines31And42AndTheDefinedConferencesFromTheBoardsDirectory) {
  testing::UnitContext unit;
  std::string dat;
  for (int n = 1; n <= 45; ++n) {
    dat += n == 31 ? "..\\PCB\\MAIN\\CNAMES  " : n == 42 ? "C:\\PCB\\GEN\\CNFN" : "x";
    dat += "\n";
  }
  unit.dir.Write("PCB/PCBOARD.DAT", dat);
  std::string records = "\x24\x02"s + std::string(3 * kConfDefRecordSize, '\0');
  records.replace(2, 4, "Main");
  records.replace(2 + 2 * kConfDefRecordSize, 5, "Third");
  records += std::string(100, '\0');  // a partial record is not one
  unit.dir.Write("PCB/MAIN/CNAMES.@@@", records);

  BoardSurvey survey;
  std::string problem;
  ASSERT_TRUE(SurveyBoard(unit.fs, "C:\\PCB", &survey, &problem)) << problem;
  EXPECT_EQ(survey.lineCount, 45u);
  EXPECT_EQ(survey.line31, "..\\PCB\\MAIN\\CNAMES");
  EXPECT_EQ(survey.line42, "C:\\PCB\\GEN\\CNFN");
  EXPECT_EQ(survey.confDefFile, "C:\\PCB\\..\\PCB\\MAIN\\CNAMES.@@@");
  EXPECT_EQ(survey.defined, (std::vector<int64_t>{0, 2}));

  unit.dir.Write("PCB/PCBOARD.DAT", "only\r\nthree\r\nlines\r\n");
  EXPECT_FALSE(SurveyBoard(unit.fs, "C:\\PCB", &survey, &problem));
  EXPECT_EQ(problem, "C:\\PCB\\PCBOARD.DAT has 3 lines; tamzo reads 42 (is it a PCBOARD.DAT?)");
}

}  // namespace
}  // namespace tamzo::setup
