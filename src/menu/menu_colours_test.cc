// SPDX-License-Identifier: MIT
#include "menu/menu_colours.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "menu_test_board.h"

namespace tamzo {
namespace {

using testing::BoardUnderTest;
using testing::kUsualColourLines;
using testing::Pages;
using testing::RunResult;

TEST(BrightDigit, GivesTheBrightFormOfOneToSevenAndFOtherwise) {
  const std::pair<double, const char*> cases[] = {{1, "9"}, {2, "A"}, {3, "B"},  {4, "C"},
                                                  {5, "D"}, {6, "E"}, {7, "F"},  {0, "F"},
                                                  {8, "F"}, {9, "F"}, {-1, "F"}, {2.5, "F"}};
  for (const auto& [value, digit] : cases) EXPECT_EQ(BrightDigit(value), digit) << value;
}

// Which colour of MenuColours a test case looks at.
using Field = std::string MenuColours::*;

TEST(ApplyColourLine, SetsEachKeyByItsRule) {
  struct Case {
    const char* line;
    Field field;
    const char* colour;
  } cases[] = {
      {"HEADERBAR:4:Y", &MenuColours::headerBar, "C"},
      {"HEADERBAR:4", &MenuColours::headerBar, "4"},
      {"HEADERBAR:9", &MenuColours::headerBar, "4"},
      {"HEADERBAR:9:Y", &MenuColours::headerBar, "4"},
      {"HEADERBAR:8", &MenuColours::headerBar, "8"},
      {"HEADERBAR:8:Y", &MenuColours::headerBar, "F"},
      {"HEADERBAR", &MenuColours::headerBar, ""},
      {"CROSSLINES:12", &MenuColours::crossLines, "4"},
      {"CROSSLINES:3:Y", &MenuColours::crossLines, "B"},
      {"CONFNUMBER:9", &MenuColours::confNumber, "1"},
      {"CONFNAME:2:YES", &MenuColours::confName, "A"},
      {"CONFNAME:0:Y", &MenuColours::confName, "F"},
      {"NETWORKNAME:-3", &MenuColours::networkName, "-3"},
      {"ACTIVEMSGS:A", &MenuColours::activeMsgs, "A"},
      {"FILEAREAS: 5 ", &MenuColours::fileAreas, "5"},
      {"BLTS:2.5:Y", &MenuColours::blts, "F"},
      {"DOORS:7:N", &MenuColours::doors, "7"},
      {"BORDER:8", &MenuColours::border, "8"},
      {"BORDER:9", &MenuColours::border, "0"},
      {"BORDER:3:Y", &MenuColours::border, "3"},
      {"BACKGROUND:8", &MenuColours::background, "7"},
      {"BACKGROUND:7", &MenuColours::background, "7"},
      {"BACKGROUND:1:Y", &MenuColours::background, "1"},
      {"HILIGHT:3", &MenuColours::hilight, "B"},
      {"HILIGHT:0", &MenuColours::hilight, "F"},
      {"HILIGHT:9", &MenuColours::hilight, "F"},
      {"HILIGHT", &MenuColours::hilight, "F"},
      {"hilight:2", &MenuColours::hilight, "A"},
      {"MY BORDER LINE:2", &MenuColours::border, "2"},
  };
  for (const Case& c : cases) {
    MenuColours colours;
    ApplyColourLine(c.line, colours);
    EXPECT_EQ(colours.*c.field, c.colour) << c.line;
  }
}

TEST(ApplyColourLine, SetsEveryKeyItsKeyPartNamesAndNoneFromOtherParts) {
  MenuColours colours;
  ApplyColourLine("CONFNAME+BORDER+BLTS:2:Y", colours);
  EXPECT_EQ(colours.confName, "A");
  EXPECT_EQ(colours.blts, "A");
  EXPECT_EQ(colours.border, "2");
  EXPECT_EQ(colours.doors, "");

  MenuColours untouched;
  untouched.border = "1";
  ApplyColourLine("5:BORDER", untouched);
  ApplyColourLine("0:Local", untouched);
  ApplyColourLine("PPE:Y", untouched);
  EXPECT_EQ(untouched.border, "1");
  EXPECT_EQ(untouched.hilight, "");
}

// Conferences 1-13 in one network: one network page and two conference pages.
boardgen::Board ThreePageBoard() {
  boardgen::Board board;
  board.menuConfigLines = {"1-13:Net"};
  board.menuConfigLines.insert(board.menuConfigLines.end(), kUsualColourLines.begin(),
                               kUsualColourLines.end());
  for (int n = 1; n <= 13; ++n) board.AddConference(n, "C" + std::to_string(n));
  return board;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

using PageLines = std::vector<std::vector<std::string>>;

// A run in which a file is given new content at the nth open of the files whose DOS
// names hold namePart; gives the menu's pages.
PageLines PagesChangedAt(const BoardUnderTest& board, const char* namePart, int nth,
                         const std::filesystem::path& file, const std::string& content) {
  RunResult changed = board.Run({}, [&](FaultyFileSystem& fs) {
    fs.Arm(FsOp::kOpen, nth, kOk, FaultSpan::kOnce, namePart);
    fs.OnFire([&] { std::ofstream(file, std::ios::binary) << content; });
  });
  EXPECT_EQ(changed.status, 0);
  EXPECT_TRUE(changed.faultFired);
  return Pages(board.Read("C:\\PCB\\GEN\\CNFN"));
}

// The first two pages as before, and each line of the third as `third` makes it of the
// line before.
void ExpectOnlyTheThirdPageChanged(
    const PageLines& before, const PageLines& after,
    const std::function<std::string(size_t line, const std::string& before)>& third) {
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);
  ASSERT_EQ(after[2].size(), before[2].size());
  for (size_t i = 0; i < after[2].size(); ++i) {
    EXPECT_EQ(after[2][i], third(i, before[2][i])) << "line " << i + 1;
  }
}

TEST(ReadMenuColours, IsReadAgainAtEveryPageAndKeepsColoursNoLineSets) {
  BoardUnderTest written(ThreePageBoard());
  const std::string menu = "C:\\PCB\\GEN\\CNFN";
  RunResult counting = written.Run({}, [](FaultyFileSystem& fs) {
    fs.Arm(FsOp::kOpen, INT_MAX, kOk, FaultSpan::kOnce, "TAMZO.CFG");
  });
  ASSERT_EQ(counting.status, 0);
  const auto before = Pages(written.Read(menu));
  ASSERT_EQ(before.size(), 3u);

  // The last opening of the file is the third page's header: change BORDER only.
  const int lastOpen = counting.faultCalls;
  const PageLines after =
      PagesChangedAt(written, "TAMZO.CFG", lastOpen, written.Host("C:\\KORVATH\\Tamzo.cfg"),
                     "1-13:Net\r\nBORDER:2\r\n");
  // Title lines come before the colours are read.
  ExpectOnlyTheThirdPageChanged(before, after, [](size_t line, const std::string& was) {
    return line < 2 ? was : Replaced(was, "@X11", "@X12");
  });
}

void MakeOld(const std::filesystem::path& file) {
  std::filesystem::last_write_time(
      file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
}

// How often a run of the board opens the files whose DOS names hold namePart.
int OpensOf(const BoardUnderTest& board, const char* namePart) {
  RunResult counting = board.Run({}, [namePart](FaultyFileSystem& fs) {
    fs.Arm(FsOp::kOpen, INT_MAX, kOk, FaultSpan::kOnce, namePart);
  });
  EXPECT_EQ(counting.status, 0);
  return counting.faultCalls;
}

// Tamzo.cfg (for each page's colours) and TAMZO.HDR (each page's header text): a file
// that has not changed for a while is read at the first page only; one stat a page shows
// a change made while the menu is written, and the following pages take it as before.
TEST(PerPageFiles, UnchangedSinceAWhileAreReadOnceAndAChangeIsStillSeen) {
  const struct {
    const char* file;
    const char* namePart;
    std::optional<int> recentOpens;  // the opens of the file as the run makes them
    // The file is changed at this open of the other one, which comes before the third
    // page reads it.
    const char* otherPart;
    int otherOpen;
    const char* changed;
    std::function<std::string(size_t line, const std::string& before)> thirdPage;
  } cases[] = {
      // The third page's header text is copied just before its colours are read.
      {"C:\\KORVATH\\Tamzo.cfg", "TAMZO.CFG", std::nullopt, "TAMZO.HDR", 3,
       "1-13:Net\r\nBORDER:2\r\n",
       [](size_t line, const std::string& before) {
         return line < 3 ? before : Replaced(before, "@X11", "@X12");
       }},
      // Tamzo.cfg is opened for the run options, then for each page's colours, just after
      // the page's header text is copied: the third open comes during page 2.
      {"C:\\KORVATH\\TAMZO.HDR", "TAMZO.HDR", 3, "TAMZO.CFG", 3, "Changed\r\n",
       [](size_t line, const std::string& before) { return line == 2 ? "Changed" : before; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    boardgen::Board board = ThreePageBoard();
    board.headerLines = {"Header"};
    BoardUnderTest written(board);
    const std::string menu = "C:\\PCB\\GEN\\CNFN";
    const std::filesystem::path host = written.Host(c.file);
    const int recentOpens = OpensOf(written, c.namePart);
    if (c.recentOpens) {
      EXPECT_EQ(recentOpens, *c.recentOpens);
    }
    const auto before = Pages(written.Read(menu));
    ASSERT_EQ(before.size(), 3u);
    MakeOld(host);
    EXPECT_EQ(OpensOf(written, c.namePart), recentOpens - 2) << "pages 2 and 3 do not open it";
    EXPECT_EQ(Pages(written.Read(menu)), before);

    ExpectOnlyTheThirdPageChanged(
        before, PagesChangedAt(written, c.otherPart, c.otherOpen, host, c.changed), c.thirdPage);
  }
}

}  // namespace
}  // namespace tamzo
