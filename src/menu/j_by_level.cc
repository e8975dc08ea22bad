// SPDX-License-Identifier: MIT
#include "menu/j_by_level.h"

#include <algorithm>

namespace tamzo {

JByLevel::JByLevel(std::optional<BoundJ> found) : steps_{{0, std::move(found)}} {}

const std::optional<BoundJ>& JByLevel::At(long level) const {
  auto after = std::upper_bound(steps_.begin(), steps_.end(), level,
                                [](long l, const auto& step) { return l < step.first; });
  return std::prev(after)->second;
}

// The steps anew at the levels given and those there are, each with value(level).
template <typename Value>
void JByLevel::Rebuild(std::vector<long> levels, Value&& value) {
  for (const auto& step : steps_) levels.push_back(step.first);
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  Steps steps;
  for (long level : levels) {
    std::optional<BoundJ> found = value(level);
    if (steps.empty() || steps.back().second != found) steps.emplace_back(level, std::move(found));
  }
  steps_ = std::move(steps);
}

void JByLevel::Set(long level, const std::optional<BoundJ>& found) {
  std::vector<long> levels = {level};
  if (level < kTopLevel) levels.push_back(level + 1);
  Rebuild(std::move(levels), [&](long l) { return l == level ? found : At(l); });
}

void JByLevel::FillFrom(long from, const JByLevel& other) {
  std::vector<long> levels = {from};
  for (const auto& step : other.steps_) levels.push_back(step.first);
  Rebuild(std::move(levels), [&](long l) {
    const std::optional<BoundJ>& here = At(l);
    return here || l < from ? here : other.At(l);
  });
}

bool JByLevel::CompleteFrom(long from) const {
  for (size_t i = 0; i < steps_.size(); ++i) {
    const bool reaches = i + 1 == steps_.size() || steps_[i + 1].first > from;
    if (reaches && !steps_[i].second) return false;
  }
  return true;
}

std::vector<BoundJ> JByLevel::Found() const {
  std::vector<BoundJ> found;
  for (const auto& [level, j] : steps_) {
    if (j && std::find(found.begin(), found.end(), *j) == found.end()) found.push_back(*j);
  }
  return found;
}

std::vector<LevelRange> WithoutLevels(const std::vector<LevelRange>& ranges,
                                      const std::vector<long>& leftOut) {
  std::vector<LevelRange> kept;
  for (LevelRange range : ranges) {
    bool rest = true;  // of the range, past the levels left out so far
    for (long level : leftOut) {
      if (!rest || level < range.from || level > range.to) continue;
      if (level > range.from) kept.push_back({range.from, level - 1});
      if (level == range.to) {
        rest = false;
      } else {
        range.from = level + 1;
      }
    }
    if (rest) kept.push_back(range);
  }
  return kept;
}

std::string LevelsText(const std::vector<LevelRange>& ranges) {
  const LevelRange& first = ranges.front();
  const bool one = ranges.size() == 1 && (first.from == first.to || first.to == kTopLevel);
  std::string text = one ? "at level " : "at levels ";
  for (size_t i = 0; i < ranges.size(); ++i) {
    const LevelRange& range = ranges[i];
    if (i > 0) text += i + 1 == ranges.size() ? " and " : ", ";
    text += std::to_string(range.from);
    if (range.to == kTopLevel) {
      text += " and above";
    } else if (range.to != range.from) {
      text += " to " + std::to_string(range.to);
    }
  }
  return text;
}

}  // namespace tamzo
