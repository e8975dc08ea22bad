// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tamzo {

/// DOS drive letters mapped to host directories, as KORVATH_DRIVES gives them:
/// "C=/srv/pcb/c;D=/srv/pcb/d".
class DriveMap {
 public:
  /// Parses the variable's value; a malformed value leaves Error() set.
  static DriveMap Parse(std::string_view value);

  /// The host directory of a drive letter (either case), or empty when unmapped.
  const std::string& Root(char letter) const;
  /// The first drive listed, or 0 when none.
  char FirstDrive() const { return first_; }
  /// Why the variable could not be read; empty when it was fine.
  const std::string& Error() const { return error_; }
  /// The drive whose host directory holds the host path, the deepest one winning.
  std::optional<char> DriveOfHostPath(std::string_view hostPath) const;
  /// The DOS form (upper-case drive letter, backslashes) of an absolute host path
  /// that lies inside a mapped drive.
  std::optional<std::string> ToDos(std::string_view hostPath) const;

 private:
  std::array<std::string, 26> roots_;
  char first_ = 0;
  std::string error_;
};

/// The message that tells the sysop how to map a drive.
std::string UnmappedDriveMessage(char letter);
/// The message for a drive whose host directory cannot be used, from the errno of
/// looking at it: "KORVATH_DRIVES maps D: to /home/bbs/dso, which does not exist".
std::string DriveRootMessage(char letter, const std::string& root, int err);

}  // namespace tamzo
