// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pcbview/text_attribute.h"

namespace tamzo::pcbview {

/// How a value is fitted to the width written after a code's colon.
enum class Alignment { kLeft, kRight, kCentre, kTruncate };

/// One @-code as the board recognises it at the start of some text.
struct DisplayCode {
  std::size_t length = 0;                  ///< Bytes of the code, both "@" included.
  std::optional<TextAttribute> colour;     ///< Set for an @Xhh colour code.
  std::string name;                        ///< Upper-case name; "ENV=NAME" for @ENV=...@.
  std::optional<std::uint8_t> width;       ///< The number after ':', wrapped to a byte.
  Alignment alignment = Alignment::kLeft;  ///< The letter after the number.
};

/// Whether the board has an action code of this name.
bool IsActionCode(std::string_view name);

/// The code at the start of text (which starts with '@'), or nothing when the board shows
/// the '@' as text; colours are recognised only when colourCodes is set.
std::optional<DisplayCode> RecogniseCode(std::string_view text, bool colourCodes);

/// A value fitted to the code's width the way the board pads and cuts it.
std::u32string FitToWidth(std::u32string value, const DisplayCode& code);

}  // namespace tamzo::pcbview
