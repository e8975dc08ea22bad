// SPDX-License-Identifier: MIT
#include "setup/package_records.h"

#include "common/context.h"
#include "common/text_utils.h"

namespace tamzo::setup {
namespace {

constexpr size_t kBeepOffset = 25;
constexpr size_t kFlagsOffset = 283;
constexpr size_t kPcbDirOffset = 4;
constexpr char kSoundFlag = 0x40;  // flag 2, most significant bit first

}  // namespace

std::string PackageOptionsBytes(bool sound, int beepHz) {
  std::string bytes(kOptionsRecordSize, '\0');
  bytes.replace(0, kOptionsVersion.size(), kOptionsVersion);
  const auto bits = static_cast<uint16_t>(static_cast<int16_t>(beepHz));
  bytes[kBeepOffset] = static_cast<char>(bits & 0xFF);
  bytes[kBeepOffset + 1] = static_cast<char>(bits >> 8);
  if (sound) bytes[kFlagsOffset] = kSoundFlag;
  return bytes;
}

std::string PackageConfigBytes(std::string_view pcbDir) {
  std::string bytes(kConfigRecordSize, ' ');
  bytes.replace(kPcbDirOffset, kPcbDirWidth, PadRight(pcbDir, kPcbDirWidth));
  return bytes;
}

PackageOptions DecodePackageOptions(std::string_view bytes) {
  PackageOptions options;
  auto low = static_cast<uint8_t>(bytes[kBeepOffset]);
  auto high = static_cast<uint8_t>(bytes[kBeepOffset + 1]);
  options.beepHz = static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
  options.sound = (bytes[kFlagsOffset] & kSoundFlag) != 0;
  return options;
}

std::string DecodePcbDir(std::string_view bytes) {
  return TrimBlanks(bytes.substr(kPcbDirOffset, kPcbDirWidth));
}

}  // namespace tamzo::setup
