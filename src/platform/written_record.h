// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/fingerprint.h"

namespace tamzo {

/// The record's name in the package directory.
inline constexpr char kWrittenRecordName[] = "TAMZO.SUM";
/// The folder of the package directory that keeps the files the program did not write.
inline constexpr char kSavedFolder[] = "SAVED";

/// What the program put in place: each display file it wrote, by the whole DOS path it
/// resolved to, with the fingerprint of the bytes written. Put in place in the same
/// commit as those files, so it is always in step with them.
class WrittenRecord {
 public:
  /// Reads the record's text. A text that is not such a record, or a line that is not
  /// one of its lines, tells nothing: a file it does not name counts as not written by
  /// the program, and is kept before it is replaced.
  static WrittenRecord Parse(std::string_view text);
  /// The record as text.
  std::string Format() const;
  /// Whether the file at dosPath (RecordedNameOf), holding what has the fingerprint now,
  /// is one the program wrote and nobody changed since.
  bool WroteUnchanged(const std::string& dosPath, const Fingerprint& now) const;
  /// Whether the record names the file at all.
  bool Names(const std::string& dosPath) const;
  /// Notes that the program puts what has this fingerprint at dosPath (RecordedNameOf).
  void Note(const std::string& dosPath, const Fingerprint& written);

 private:
  std::map<std::string, Fingerprint> files_;  // by the DOS path, upper-cased
};

/// The whole DOS path that a name resolves to, as the record names the file: the same
/// however a board line or the current directory spells it; nothing where it does not
/// resolve inside a mapped drive.
std::optional<std::string> RecordedNameOf(FileSystem& fs, std::string_view dosPath);

}  // namespace tamzo
