// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace tamzo::pcbview {

/// Where a form's text goes, piece by piece.
class Output {
 public:
  virtual ~Output() = default;
  /// Writes text as it stands.
  virtual void Write(std::string_view text) = 0;
};

}  // namespace tamzo::pcbview
