// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "pcbview/virtual_screen.h"

namespace tamzo::pcbview {

/// Text with the characters that HTML gives a meaning to escaped.
std::string EscapeHtml(std::string_view text);

/// A standalone UTF-8 web page showing each page of the screen as an 80-column block.
std::string RenderHtml(const VirtualScreen& screen, std::string_view title);

}  // namespace tamzo::pcbview
