// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace tamzo {

/// What tells one content of a file from another: its size and its SHA-256 digest.
struct Fingerprint {
  uint64_t size = 0;
  std::array<unsigned char, 32> sha256{};
  bool operator==(const Fingerprint&) const = default;
  /// The digest in lower-case hex.
  std::string Hex() const;
};

/// A fingerprint of bytes given in pieces (libcrypto's SHA-256). Out of memory in the
/// library throws std::bad_alloc.
class FingerprintMaker {
 public:
  FingerprintMaker();
  ~FingerprintMaker();
  FingerprintMaker(const FingerprintMaker&) = delete;
  FingerprintMaker& operator=(const FingerprintMaker&) = delete;

  /// Adds the next bytes.
  void Add(std::string_view bytes);
  /// The fingerprint of all bytes added; the maker starts afresh.
  Fingerprint Finish();

 private:
  evp_md_ctx_st* ctx_;
  uint64_t size_ = 0;
};

/// The fingerprint of bytes.
Fingerprint FingerprintOf(std::string_view bytes);

}  // namespace tamzo
