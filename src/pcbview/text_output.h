// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "pcbview/virtual_screen.h"

namespace tamzo::pcbview {

/// The UTF-8 text of a row with trailing blanks trimmed.
std::string RowText(const Row& row);

/// The screen as UTF-8 text lines: the rows up to each prompt with the prompt in its
/// row, then the rows written after it, starting with the prompt's erased row when it
/// was written to again; a form feed line between pages.
std::string RenderText(const VirtualScreen& screen);

}  // namespace tamzo::pcbview
