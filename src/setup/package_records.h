// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tamzo::setup {

/// Longest PCBoard directory that Korvath.cfg holds.
inline constexpr size_t kPcbDirWidth = 50;
/// Longest command file a command-list record holds (40 bytes, a C string).
inline constexpr size_t kCommandFileWidth = 39;
/// Korvath.dat must reach the end of the last record tamzo reads (214).
inline constexpr size_t kPackageTextMinSize = 70 * 214 - 1 + 70;
/// The version tag Korvath.opt starts with.
inline constexpr std::string_view kOptionsVersion = "v1.0 ";

/// Korvath.opt: the tag, the beep frequency at 25 (16-bit little-endian) and the
/// sound flag (0x40 of byte 283); everything else zero.
std::string PackageOptionsBytes(bool sound, int beepHz);
/// Korvath.cfg: one 87-byte record, PcbDir blank-padded at 4, blanks elsewhere.
std::string PackageConfigBytes(std::string_view pcbDir);

/// The settings read back from Korvath.opt.
struct PackageOptions {
  bool sound = false;
  int beepHz = 0;
};
/// Decodes a Korvath.opt of at least 285 bytes.
PackageOptions DecodePackageOptions(std::string_view bytes);
/// PcbDir of record 1 of Korvath.cfg (at least 87 bytes), blanks stripped.
std::string DecodePcbDir(std::string_view bytes);

}  // namespace tamzo::setup
