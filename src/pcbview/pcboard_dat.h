// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "pcbview/text_attribute.h"

namespace tamzo::pcbview {

/// The board's default colour from the text of its PCBOARD.DAT (line 222, a decimal
/// attribute); throws FileError naming path when the line is missing or no colour.
TextAttribute DefaultColourOf(std::string_view pcboardDat, const std::string& path);

}  // namespace tamzo::pcbview
