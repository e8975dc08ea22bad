// SPDX-License-Identifier: MIT
#include "setup/starter_config.h"

#include <algorithm>
#include <optional>

#include "menu/menu_colours.h"

namespace tamzo::setup {
namespace {

// Bright text on blue, a cyan frame: readable on every terminal.
struct SchemeColour {
  const char* key;
  const char* value;
};
const SchemeColour kScheme[] = {
    {"HEADERBAR", "6:Y"},  {"CONFNUMBER", "6:Y"}, {"CONFNAME", "7:Y"}, {"NETWORKNAME", "2:Y"},
    {"ACTIVEMSGS", "5:Y"}, {"FILEAREAS", "3:Y"},  {"BLTS", "6:Y"},     {"DOORS", "2:Y"},
    {"BACKGROUND", "1"},   {"CROSSLINES", "3"},   {"HILIGHT", "3"},    {"BORDER", "7"},
};

}  // namespace

std::vector<std::string> StarterConfigLines(const std::vector<int64_t>& joinable,
                                            const std::vector<int64_t>& refused,
                                            const std::string& network) {
  std::vector<std::string> lines = {"0:" + network};
  auto range = [&](int64_t low, int64_t high) {
    lines.push_back(std::to_string(low) + (high > low ? "-" + std::to_string(high) : "") + ":" +
                    network);
  };
  std::optional<int64_t> low, high;
  for (int64_t n : joinable) {
    if (n <= 0) continue;
    // Numbers without a conference may lie inside a range; a refused one may not.
    bool broken = false;
    if (high) {
      auto next = std::upper_bound(refused.begin(), refused.end(), *high);
      broken = next != refused.end() && *next < n;
    }
    if (low && broken) {
      range(*low, *high);
      low.reset();
    }
    if (!low) low = n;
    high = n;
  }
  if (low) range(*low, *high);
  lines.push_back("SORTTYPE:1");
  // No PPE line, which would override /PPE: a line that says what one would do. It is
  // read as a line for conference 0, after the one that maps it, and sets nothing.
  lines.push_back(kPpeNote);
  for (const std::string& word : ColourKeyWords()) {
    for (const SchemeColour& colour : kScheme) {
      if (word == colour.key) lines.push_back(word + ":" + colour.value);
    }
  }
  return lines;
}

std::string DosText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace tamzo::setup
