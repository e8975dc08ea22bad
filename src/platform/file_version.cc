// SPDX-License-Identifier: MIT
#include "platform/file_version.h"

#include <sys/stat.h>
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
  struct stat info {};
  if (fs.StatFile(dosPath, &info) || !S_ISREG(info.st_mode)) return std::nullopt;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  FileVersion version;
  version.device = info.st_dev;
  version.inode = info.st_ino;
  version.size = static_cast<uint64_t>(info.st_size);
  version.modifiedNs = Nanoseconds(info.st_mtim);
  version.changedNs = Nanoseconds(info.st_ctim);
  version.settled = version.modifiedNs + kSettledNs < Nanoseconds(now);
  return version;
}

}  // namespace tamzo
