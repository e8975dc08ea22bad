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

// Relative paths of PCBOARD.DAT start from the current DOS directory, as tamzo reads
// them; line 108 and the message bases tell which conferences the board refuses.
TEST(SurveyBoard, ReadsTheBoardsLinesAndConferencesAsTamzoDoes) {
  testing::UnitContext unit;
  unit.dir.MakeDir("PCB/NODE1");
  ASSERT_FALSE(unit.fs.SetCurrentDirectory("C:\\PCB\\NODE1"));
  std::string dat;
  for (int n = 1; n <= 110; ++n) {
    dat += n == 31 ? "..\\MAIN\\CNAMES  " : n == 42 ? "C:\\PCB\\GEN\\CNFN" : n == 108 ? "3" : "x";
    dat += "\n";
  }
  unit.dir.Write("PCB/PCBOARD.DAT", dat);
  std::string records = "\x24\x02"s + std::string(6 * kConfDefRecordSize, '\0');
  auto define = [&](int n, const std::string& title, const std::string& messages) {
    records.replace(2 + n * kConfDefRecordSize, title.size(), title);
    records.replace(2 + n * kConfDefRecordSize + 27, messages.size(), messages);
  };
  define(0, "Main", "MSGS");
  define(2, "Third", "");
  define(3, "Fourth", "MSGS");
  define(5, "Sixth", "MSGS");
  records += std::string(100, '\0');  // a partial record is not one
  unit.dir.Write("PCB/MAIN/CNAMES.@@@", records);

  BoardSurvey survey;
  std::string problem;
  ASSERT_TRUE(SurveyBoard(unit.fs, "C:\\PCB", &survey, &problem)) << problem;
  EXPECT_EQ(survey.lineCount, 110u);
  EXPECT_EQ(survey.line31, "..\\MAIN\\CNAMES");
  EXPECT_EQ(survey.line42, "C:\\PCB\\GEN\\CNFN");
  EXPECT_EQ(survey.confDefFile, "..\\MAIN\\CNAMES.@@@");
  EXPECT_EQ(AbsoluteForMessage(unit.fs, survey.confDefFile), "C:\\PCB\\MAIN\\CNAMES.@@@");
  EXPECT_EQ(survey.highestConference, 3);
  EXPECT_TRUE(survey.hasConferenceZero);
  EXPECT_EQ(survey.defined, (std::vector<int64_t>{0, 2, 3, 5}));
  EXPECT_EQ(survey.aboveBoard, (std::vector<int64_t>{5}));
  EXPECT_EQ(survey.withoutMessageBase, (std::vector<int64_t>{2}));
  EXPECT_EQ(survey.Joinable(), (std::vector<int64_t>{0, 3}));

  unit.dir.Write("PCB/PCBOARD.DAT", "only\r\nthree\r\nlines\r\n");
  EXPECT_FALSE(SurveyBoard(unit.fs, "C:\\PCB", &survey, &problem));
  EXPECT_EQ(problem, "C:\\PCB\\PCBOARD.DAT has 3 lines; tamzo reads 42: is it a PCBOARD.DAT?");
}

}  // namespace
}  // namespace tamzo::setup
