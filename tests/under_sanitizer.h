// SPDX-License-Identifier: MIT
#pragma once

namespace tamzo::testing {

/// Whether the build runs under AddressSanitizer or ThreadSanitizer, whose runtime
/// reserves more address space than any limit a test sets (ulimit -v).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kUnderSanitizer = true;
#else
inline constexpr bool kUnderSanitizer = false;
#endif
#else
inline constexpr bool kUnderSanitizer = false;
#endif

}  // namespace tamzo::testing
