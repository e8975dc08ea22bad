// SPDX-License-Identifier: MIT
#include "platform/fingerprint.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <new>

namespace tamzo {
namespace {

void Expect(int ok) {
  if (ok != 1) throw std::bad_alloc();
}

// SHA-256 from the default provider, fetched once. The library starts without reading
// the system's OpenSSL configuration (most of its start-up cost, several times a whole
// sort-only run's hashing): a fingerprint tells contents apart and protects nothing, so
// no configured provider or policy has a say in it, and its digest is the same. None
// (out of memory) fails each digest's start.
const EVP_MD* Sha256() {
  static const EVP_MD* const md = [] {
    OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
    return EVP_MD_fetch(nullptr, "SHA2-256", nullptr);
  }();
  return md;
}

}  // namespace

std::string Fingerprint::Hex() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : sha256) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

FingerprintMaker::FingerprintMaker() : ctx_(EVP_MD_CTX_new()) {
  if (!ctx_) throw std::bad_alloc();
  if (EVP_DigestInit_ex(ctx_, Sha256(), nullptr) != 1) {
    EVP_MD_CTX_free(ctx_);
    throw std::bad_alloc();
  }
}

FingerprintMaker::~FingerprintMaker() {
  EVP_MD_CTX_free(ctx_);
}

void FingerprintMaker::Add(std::string_view bytes) {
  Expect(EVP_DigestUpdate(ctx_, bytes.data(), bytes.size()));
  size_ += bytes.size();
}

Fingerprint FingerprintMaker::Finish() {
  Fingerprint fingerprint;
  unsigned length = 0;
  Expect(EVP_DigestFinal_ex(ctx_, fingerprint.sha256.data(), &length));
  fingerprint.size = size_;
  size_ = 0;
  Expect(EVP_DigestInit_ex(ctx_, Sha256(), nullptr));
  return fingerprint;
}

Fingerprint FingerprintOf(std::string_view bytes) {
  FingerprintMaker maker;
  maker.Add(bytes);
  return maker.Finish();
}

}  // namespace tamzo
