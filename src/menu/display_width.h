// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tamzo {

/// The columns that a display-file line takes at least on a caller's screen, from its
/// first column: colour and action codes take none, @POS:n@ moves to column n, a value
/// code with a width takes that width (its value may be longer) and one without is
/// counted as empty, since its value is not known here. None for a line that the
/// board replaces or runs (a first byte of %, ! or $) or swallows (@HANGUP@).
std::optional<size_t> LeastDisplayedWidth(std::string_view line);

/// The widest line that a caller's 80-column screen shows without wrapping into an
/// empty row.
inline constexpr size_t kWidestScreenLine = 79;

}  // namespace tamzo
