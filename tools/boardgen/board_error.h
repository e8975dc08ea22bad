// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>

namespace tamzo::boardgen {

/// A board that cannot be described or written as asked.
class BoardError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tamzo::boardgen
