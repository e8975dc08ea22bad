// SPDX-License-Identifier: MIT
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tamzo {

/// The highest caller level, for "and above".
inline constexpr long kTopLevel = std::numeric_limits<long>::max();

/// A J the board finds first, and the list that holds it.
struct BoundJ {
  std::string commandFile;  ///< as the board runs it; empty for a J without a program
  std::string list;         ///< the list read or one it includes
  bool operator==(const BoundJ&) const = default;
};

/// Levels from..to, both included (to may be kTopLevel).
struct LevelRange {
  long from = 0;
  long to = kTopLevel;
  bool operator==(const LevelRange&) const = default;
};

/// What callers find for J, by their level (0 and up): the board expands an include
/// only for callers at or above its level, and loads a list's per-level variant for
/// callers at that level only, so the answer is a step function of the level.
class JByLevel {
 public:
  /// The same for every level; nothing found by default.
  explicit JByLevel(std::optional<BoundJ> found = std::nullopt);
  /// What callers at level find.
  const std::optional<BoundJ>& At(long level) const;
  /// Gives callers at level, and only them, found.
  void Set(long level, const std::optional<BoundJ>& found);
  /// Where callers at from and above find nothing yet, they find what other gives.
  void FillFrom(long from, const JByLevel& other);
  /// Whether callers of every level from on find a J.
  bool CompleteFrom(long from) const;
  /// The different J found, in the order of the levels that first find each.
  std::vector<BoundJ> Found() const;
  /// The levels at which callers find what pick accepts, as ranges in order.
  template <typename Pick>
  std::vector<LevelRange> Where(Pick&& pick) const {
    std::vector<LevelRange> ranges;
    for (size_t i = 0; i < steps_.size(); ++i) {
      if (!pick(steps_[i].second)) continue;
      const long to = i + 1 < steps_.size() ? steps_[i + 1].first - 1 : kTopLevel;
      ranges.push_back({steps_[i].first, to});
    }
    return ranges;
  }

 private:
  // From each level on (the first at 0), what callers find up to the next step.
  using Steps = std::vector<std::pair<long, std::optional<BoundJ>>>;
  template <typename Value>
  void Rebuild(std::vector<long> levels, Value&& value);

  Steps steps_;
};

/// The ranges without the levels left out (sorted).
std::vector<LevelRange> WithoutLevels(const std::vector<LevelRange>& ranges,
                                      const std::vector<long>& leftOut);

/// Levels as a message says them: "at level 200 and above", "at levels 20 to 29 and 110".
std::string LevelsText(const std::vector<LevelRange>& ranges);

}  // namespace tamzo
