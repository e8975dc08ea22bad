// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace tamzo::pcbview {

/// The 8x16 console font (code page 437 glyphs of GNU Unifont) as base64 WOFF; empty when
/// the build found no font.
std::string_view ConsoleFontWoffBase64();

}  // namespace tamzo::pcbview
