// SPDX-License-Identifier: MIT
#include "platform/file_version.h"

#include <time.h>

#include <string>

namespace tamzo {
namespace {

constexpr int64_t kSettledNs = 3'000'000'000;

int64_t Nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

std::optional<FileVersion> VersionOf(FileSystem& fs, std::string_view dosPath) {
  HostFileInfo info;
  if (fs.StatFile(dosPath, &info) || info.kind != HostFileInfo::Kind::kRegular) {
    return std::nullopt;
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  FileVersion version;
  version.device = info.device;
  version.inode = info.inode;
  version.size = info.size;
  version.modifiedNs = info.modifiedNs;
  version.changedNs = info.changedNs;
  version.settled = version.modifiedNs + kSettledNs < Nanoseconds(now);
  return version;
}

}  // namespace tamzo
