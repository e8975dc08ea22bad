// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace tamzo {

/// Upper-cases the ASCII letters a-z only, as DOS folds names; every other byte (CP437
/// letters above 127 included) stays as it is.
constexpr unsigned char FoldAscii(unsigned char byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

/// A text with its ASCII letters upper-cased (FoldAscii on every byte).
inline std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(FoldAscii(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace tamzo
