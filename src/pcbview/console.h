// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "pcbview/output.h"

namespace tamzo::pcbview {

/// Where the terminal output goes and keys come from; abstract so that tests can script keys.
class Console : public Output {
 public:
  /// The next key pressed, or nothing when the timeout passed or no key can be read.
  virtual std::optional<char> ReadKey(std::optional<std::chrono::seconds> timeout) = 0;
  /// Shows what was written so far, then waits.
  virtual void Pause(std::chrono::milliseconds duration) = 0;
};

}  // namespace tamzo::pcbview
