// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/file_system.h"

namespace tamzo {

/// What tells one version of a file's contents from another, read with one stat.
struct FileVersion {
  uint64_t device = 0, inode = 0, size = 0;
  int64_t modifiedNs = 0, changedNs = 0;
  /// Whether the modification time lies far enough in the past that a later change
  /// cannot carry the same one (timestamps are as coarse as 2 s on some file systems).
  bool settled = false;
  bool operator==(const FileVersion& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modifiedNs == other.modifiedNs && changedNs == other.changedNs;
  }
};

/// The version of the file at a DOS path; nothing when it cannot be told (a missing
/// file, a failure), so that the caller reads the file as usual and meets the failure
/// there.
std::optional<FileVersion> VersionOf(FileSystem& fs, std::string_view dosPath);

/// Whether a file read at version `read` is still as it was, `now` taken later: only a
/// settled version is trusted, and anything the stat could not tell is a change.
inline bool StillAsRead(const std::optional<FileVersion>& read,
                        const std::optional<FileVersion>& now) {
  return read && now && read->settled && *read == *now;
}

}  // namespace tamzo
