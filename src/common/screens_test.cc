// SPDX-License-Identifier: MIT
#include "common/screens.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/package_files.h"
#include "unit_context.h"

namespace tamzo {
namespace {

using testing::ScreenRow;

const std::string kPrompt = std::string(28, ' ') + "Press a key to continue";

TEST(WaitForKey, WithoutInputCountsFifteenPassesOnTheBottomRowThenBlanksIt) {
  testing::UnitContext unit;
  WaitForKey(unit.ctx);
  EXPECT_DOUBLE_EQ(unit.clock.Waited(), 15 * 18);
  std::vector<std::string> counters;
  for (const std::string& snapshot : unit.console.Snapshots()) {
    std::string row = ScreenRow(snapshot, 25);
    ASSERT_EQ(row.substr(row.find("Press")), "Press a key to continue");
    counters.push_back(row.substr(0, row.find_first_not_of(" 0123456789")));
  }
  ASSERT_EQ(counters.size(), 15u);
  EXPECT_EQ(counters.front(), " 1 " + std::string(25, ' '));
  EXPECT_EQ(counters[9], " 10 " + std::string(24, ' '));
  EXPECT_EQ(counters.back(), " 15 " + std::string(24, ' '));
  EXPECT_EQ(unit.console.Screen().RowText(25), "");
}

TEST(WaitForKey, AKeyEndsTheWaitAtTheNextPass) {
  testing::UnitContext unit;
  unit.console.PressKeyAt(20, 'x');
  WaitForKey(unit.ctx);
  EXPECT_GE(unit.clock.Waited(), 2 * 18);
  EXPECT_LT(unit.clock.Waited(), 3 * 18);
  EXPECT_EQ(ScreenRow(unit.console.Snapshots().back(), 25).substr(0, 3), " 3 ");
  EXPECT_EQ(unit.console.Screen().RowText(25), "");
  // The key was taken.
  EXPECT_EQ(unit.console.PollKey(), -1);
}

TEST(WaitForKey, OnlyAChangeOfTheMouseButtonsEndsTheWait) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, MouseState>> mouse;
    double maxWaited;
  } cases[] = {
      {"moved", {{5, {10, 40, false, false}}, {60, {12, 2, false, false}}}, 270},
      {"pressed", {{40, {1, 1, true, false}}}, 44},
      {"held then released", {{0, {1, 1, false, true}}, {100, {1, 1, false, false}}}, 104},
  };
  for (const Case& c : cases) {
    testing::UnitContext unit;
    for (const auto& [tick, state] : c.mouse) unit.console.SetMouseAt(tick, state);
    WaitForKey(unit.ctx);
    EXPECT_LE(unit.clock.Waited(), c.maxWaited) << c.name;
    EXPECT_GE(unit.clock.Waited(), c.maxWaited == 270 ? 270 : c.maxWaited - 4) << c.name;
  }
}

std::vector<ToneEvent> BeepWith(bool sound, int16_t frequency) {
  testing::UnitContext unit;
  std::string options(285, '\0');
  options[25] = static_cast<char>(frequency & 0xFF);
  options[26] = static_cast<char>((frequency >> 8) & 0xFF);
  options[283] = sound ? '\x40' : '\0';
  unit.dir.Write("KORVATH/Korvath.opt", options);
  unit.ctx.environment = {"KORVATH=C:\\KORVATH"};
  ReadPackageOptions(unit.ctx);
  AttentionBeep(unit.ctx);
  return unit.console.Tones();
}

TEST(AttentionBeep, SoundsTheOptionsFrequencyForHalfATickWhenSoundIsOn) {
  struct Case {
    bool sound;
    int16_t frequency;
    std::vector<ToneEvent> tones;
  } cases[] = {
      {false, 440, {}},
      {false, 0, {}},
      {true, 440, {{440, 0.5}}},
      {true, 6999, {{6999, 0.5}}},
      {true, 0, {{1000, 0.5}}},
      {true, -1, {{1000, 0.5}}},
      {true, -32768, {{1000, 0.5}}},
      {true, 7000, {}},
      {true, 30000, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BeepWith(c.sound, c.frequency), c.tones) << c.sound << " " << c.frequency;
  }
}

// Each report goes to its own line of the panel (the window's row n is screen row n + 4,
// its column c screen column c + 1), in its own colours; a stage after the scan clears
// the status lines before it shows itself.
TEST(StatusPanel, ShowsEachReportInItsPlaceAndColour) {
  const struct {
    const char* label;
    std::function<void(Context&)> show;
    int row, col;
    const char* text;
    int fore, back;
  } cases[] = {
      {"outputs",
       [](Context& c) { ShowOutputs(c, "C:\\PCB\\GEN\\CNFN.TXT", "C:\\PCB\\GEN\\CNFN", true); }, 6,
       6, "Output CNFN : C:\\PCB\\GEN\\CNFN", 14, 1},
      {"output type", [](Context& c) { ShowOutputs(c, "T", "M", false); }, 6, 70, "Non PPE", 14, 1},
      {"stage", [](Context& c) { ShowStage(c, "Scanning 3 Conferences..."); }, 18, 28,
       "Scanning 3 Conferences...", 14, 1},
      {"order", [](Context& c) { ShowOrder(c, "(Sorted by Conference Name)"); }, 19, 27,
       "(Sorted by Conference Name)", 15, 1},
      {"progress", [](Context& c) { ShowProgress(c, "Reading Doors List : X"); }, 20, 29,
       "Reading Doors List : X", 15, 1},
      {"notice", [](Context& c) { ShowNotice(c, "J already runs X"); }, 15, 6, "J already runs X",
       14, 1},
      {"summary", [](Context& c) { ShowSummary(c, "Installed 2"); }, 21, 35, "Installed 2", 15, 1},
      {"writer's stage", [](Context& c) { ShowStage(c, "Writing Menu", "Writing NetWork Totals"); },
       18, 34, "Writing Menu", 14, 1},
      {"writer's first step",
       [](Context& c) { ShowStage(c, "Writing Menu", "Writing NetWork Totals"); }, 20, 29,
       "Writing NetWork Totals", 15, 1},
      {"writer's step", [](Context& c) { ShowStep(c, "Done!"); }, 20, 38, "Done!", 15, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    testing::UnitContext unit;
    ShowStatusPanel(unit.ctx);
    c.show(unit.ctx);
    const TextScreen& screen = unit.console.Screen();
    const std::string text = c.text;
    EXPECT_EQ(testing::ScreenChars(screen, c.row, c.col, static_cast<int>(text.size())), text)
        << screen.RowText(c.row);
    EXPECT_EQ(screen.At(c.row, c.col).attr, MakeAttr(c.fore, c.back));
  }
  testing::UnitContext unit;
  ShowStatusPanel(unit.ctx);
  ShowOrder(unit.ctx, "(Sorted by Conference Number)");
  ShowProgress(unit.ctx, "Reading Message Base : C:\\PCB\\MSGS");
  ShowStage(unit.ctx, "Writing Menu", "Writing NetWork Totals");
  EXPECT_EQ(ScreenRow(unit.console.Screen().Text(), 19).find("Sorted"), std::string::npos);
  EXPECT_EQ(ScreenRow(unit.console.Screen().Text(), 20).find("Message"), std::string::npos);
}

// Nine rows of the panel hold the warnings; where they do not fit, the last row says
// how many are not shown whole.
TEST(ShowPanelWarnings, WrapsEachAndCountsThoseThatDoNotFit) {
  const std::string long3 = std::string(70, 'a') + " " + std::string(72, 'b') + " c";  // 3 rows
  struct Case {
    std::vector<std::string> warnings;
    std::string title;
    std::vector<std::string> rows;  // screen rows 8-16, inside the frame, trimmed
  } cases[] = {
      {{"one"}, " Warning ", {"one"}},
      {{long3, long3, long3},
       " 3 Warnings ",
       {std::string(70, 'a'), "  " + std::string(72, 'b'), "  c", std::string(70, 'a'),
        "  " + std::string(72, 'b'), "  c", std::string(70, 'a'), "  " + std::string(72, 'b'),
        "  c"}},
      {{long3, long3, long3, long3},
       " 4 Warnings ",
       {std::string(70, 'a'), "  " + std::string(72, 'b'), "  c", std::string(70, 'a'),
        "  " + std::string(72, 'b'), "  c", std::string(70, 'a'), "  " + std::string(72, 'b'),
        "... 2 more in \\TAMZO.ERR"}},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
       " 10 Warnings ",
       {"1", "2", "3", "4", "5", "6", "7", "8", "... 2 more in \\TAMZO.ERR"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    testing::UnitContext unit;
    ShowStatusPanel(unit.ctx);
    ShowPanelConference(unit.ctx, "12", "Name", "Net", "20", "Yes");
    ShowPanelWarnings(unit.ctx, c.warnings);
    const TextScreen& screen = unit.console.Screen();
    EXPECT_NE(screen.RowText(7).find(c.title), std::string::npos) << screen.RowText(7);
    for (int row = 8; row <= 16; ++row) {
      const size_t i = static_cast<size_t>(row - 8);
      std::string inside = screen.RowText(row).substr(4);  // the frame, in UTF-8, and a blank
      inside = inside.substr(0, inside.find_last_not_of(" │") + 1);
      EXPECT_EQ(inside, i < c.rows.size() ? c.rows[i] : "") << row;
    }
  }
}

}  // namespace
}  // namespace tamzo
