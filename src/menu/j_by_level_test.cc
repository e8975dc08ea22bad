// SPDX-License-Identifier: MIT
#include "menu/j_by_level.h"

#include <gtest/gtest.h>

namespace tamzo {
namespace {

const BoundJ kOurs{"C:\\KORVATH\\CNFN.PPE", "C:\\CMD.LST"};
const BoundJ kOther{"C:\\OTHER.PPE", "C:\\INC.LST"};

// Includes at levels 200 and 100, a variant for level 150, then a J for all.
TEST(JByLevel, FillsOnlyWhereNothingWasFoundYet) {
  JByLevel found;
  found.FillFrom(200, JByLevel(kOther));
  EXPECT_FALSE(found.At(199));
  EXPECT_EQ(found.At(200), kOther);
  EXPECT_EQ(found.At(kTopLevel), kOther);
  EXPECT_TRUE(found.CompleteFrom(200));
  EXPECT_FALSE(found.CompleteFrom(0));

  JByLevel variant;
  variant.Set(150, kOurs);
  found.FillFrom(100, variant);
  EXPECT_FALSE(found.At(149));
  EXPECT_EQ(found.At(150), kOurs);
  EXPECT_FALSE(found.At(151));

  found.FillFrom(0, JByLevel(kOurs));
  EXPECT_TRUE(found.CompleteFrom(0));
  EXPECT_EQ(found.At(199), kOurs);
  EXPECT_EQ(found.At(200), kOther);
  EXPECT_EQ(found.Found(), (std::vector<BoundJ>{kOurs, kOther}));
  EXPECT_EQ(found.Where([](const std::optional<BoundJ>& j) { return j == kOther; }),
            (std::vector<LevelRange>{{200, kTopLevel}}));
}

TEST(JByLevel, LevelsLeftOutAndSaid) {
  const struct {
    std::vector<LevelRange> ranges;
    std::vector<long> leftOut;
    const char* text;  // nullptr: none left
  } cases[] = {
      {{{200, kTopLevel}}, {}, "at level 200 and above"},
      {{{150, 150}}, {}, "at level 150"},
      {{{100, 199}}, {}, "at levels 100 to 199"},
      {{{0, kTopLevel}}, {20, 110}, "at levels 0 to 19, 21 to 109 and 111 and above"},
      {{{100, 199}, {300, kTopLevel}}, {100, 199}, "at levels 101 to 198 and 300 and above"},
      {{{20, 20}}, {20}, nullptr},
      {{{20, 21}}, {20}, "at level 21"},
  };
  for (const auto& c : cases) {
    const std::vector<LevelRange> kept = WithoutLevels(c.ranges, c.leftOut);
    if (!c.text) {
      EXPECT_TRUE(kept.empty());
    } else {
      EXPECT_EQ(LevelsText(kept), c.text);
    }
  }
}

}  // namespace
}  // namespace tamzo
