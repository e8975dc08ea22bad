// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tamzo::bench {

/// SHA-256, so that a menu's checksum can be compared with sha256sum's.
class Sha256 {
 public:
  Sha256();
  void Add(std::string_view bytes);
  /// The digest in lower-case hex; the object is spent afterwards.
  std::string HexDigest();

 private:
  void Block(const unsigned char* block);

  uint32_t state_[8];
  unsigned char buffer_[64];
  size_t buffered_ = 0;
  uint64_t length_ = 0;
};

}  // namespace tamzo::bench
