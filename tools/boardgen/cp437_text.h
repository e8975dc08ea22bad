// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace tamzo::boardgen {

/// CP437 bytes of description text: UTF-8 characters map to their CP437 byte and \xNN is
/// the byte NN; throws BoardError for a character CP437 lacks.
std::string ToCp437(std::string_view text);

}  // namespace tamzo::boardgen
