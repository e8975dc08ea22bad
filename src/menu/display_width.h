// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamzo {

/// A value code counted at the widest value the board can put in its place.
struct WidestCode {
  std::string code;  ///< as written in the line ("@USER@", "@USER:20@")
  size_t columns;    ///< the columns it takes then
};

/// The columns a display-file line can take on a caller's screen, and the value codes
/// that take more than their written width.
struct DisplayedWidth {
  size_t columns = 0;
  std::vector<WidestCode> widest;
};

/// The columns that a display-file line takes at most on a caller's screen, from its
/// first column: colour and action codes take none, @POS:n@ moves to column n, and a
/// value code takes the widest value the board can put there (a name 25 columns, a
/// date 8), or the width written in it where that is more or cuts it (T); a code whose
/// value has no known bound (@ENV=...@, @BOARDNAME@) takes only its written width. None
/// for a line that the board replaces or runs (a first byte of %, ! or $) or swallows
/// (@HANGUP@).
std::optional<DisplayedWidth> WidestDisplayedWidth(std::string_view line);

/// The widest line that a caller's 80-column screen shows without wrapping into an
/// empty row.
inline constexpr size_t kWidestScreenLine = 79;

}  // namespace tamzo
