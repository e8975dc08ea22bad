// SPDX-License-Identifier: MIT
#include "setup/starter_config.h"

#include <gtest/gtest.h>

#include "collect/run_options.h"

namespace tamzo::setup {
namespace {

const std::vector<std::string> kColours = {"HEADERBAR:6:Y",   "CONFNUMBER:6:Y", "CONFNAME:7:Y",
                                           "NETWORKNAME:2:Y", "ACTIVEMSGS:5:Y", "FILEAREAS:3:Y",
                                           "BLTS:6:Y",        "DOORS:2:Y",      "BACKGROUND:1",
                                           "CROSSLINES:3",    "HILIGHT:3",      "BORDER:7"};

TEST(StarterConfig, ConferenceZeroFirstThenRangesOfJoinableOnesSortPpeAndTwelveColours) {
  const struct {
    std::vector<int64_t> joinable;
    std::vector<int64_t> refused;  // defined, but the board refuses to join them
    std::vector<std::string> conferenceLines;
  } cases[] = {
      {{}, {}, {"0:Net"}},
      {{0}, {}, {"0:Net"}},
      {{0, 1}, {}, {"0:Net", "1:Net"}},
      // Numbers without a conference lie inside a range.
      {{0, 3, 7}, {}, {"0:Net", "3-7:Net"}},
      {{2, 5}, {}, {"0:Net", "2-5:Net"}},
      // A refused conference breaks the range; refused ones above the last are outside.
      {{0, 1, 2, 6, 9}, {4, 12, 13}, {"0:Net", "1-2:Net", "6-9:Net"}},
      {{0, 1, 3}, {2}, {"0:Net", "1:Net", "3:Net"}},
      {{3}, {0, 1}, {"0:Net", "3:Net"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> expected = c.conferenceLines;
    expected.push_back("SORTTYPE:1");
    expected.push_back(kPpeNote);
    expected.insert(expected.end(), kColours.begin(), kColours.end());
    EXPECT_EQ(StarterConfigLines(c.joinable, c.refused, "Net"), expected);
  }
}

// tamzo takes every line whose key is not a number for conference 0, so no line after
// the first may change what conference 0 or the range maps to.
TEST(StarterConfig, EveryDefinedConferenceGetsTheNetwork) {
  std::vector<std::string> lines = StarterConfigLines({0, 2, 9}, {}, "Local");
  for (int64_t n : {0, 2, 9}) {
    for (const std::string& line : lines) {
      NetworkLine parsed = ParseNetworkLine(line);
      if (parsed.low <= n && n <= parsed.high) {
        EXPECT_EQ(parsed.network, "Local") << n << ": " << line;
        break;
      }
    }
  }
  EXPECT_EQ(DosText({"a", "b"}), "a\r\nb\r\n");
}

}  // namespace
}  // namespace tamzo::setup
