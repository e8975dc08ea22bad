// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/run_identity.h"

namespace tamzo {

/// The record that makes putting several files in place recoverable. It is written
/// whole (under a temporary name, then linked into place) once every new file is
/// complete and every old one has a backup link, and removed when the last rename is
/// done. A run that finds one left by a dead run completes the renames (kForward) or,
/// when the writer was undoing a failed commit, puts the old files back (kBack).
struct CommitJournal {
  enum class State { kForward, kBack };
  /// What stood at a file's place before the commit.
  enum class Old { kNone, kBackedUp, kNotBackedUp };
  /// Which file a name held when the journal was written, so that recovery acts only
  /// on that file.
  struct Identity {
    uint64_t device = 0, inode = 0, size = 0;
    bool operator==(const Identity&) const = default;
  };
  struct File {
    Old old = Old::kNone;
    unsigned serial = 0;   ///< of the temporary file's name (TempNameFor)
    Identity temp;         ///< the new file, under its temporary name
    Identity backup;       ///< the old file's backup link (kBackedUp)
    std::string dosFinal;  ///< the final file, the whole DOS path it resolved to
  };
  /// A run puts at most this many files in place together (the record of what it wrote,
  /// the work table, the text copy, the menu).
  static constexpr size_t kMaxFiles = 4;

  RunIdentity writer;
  State state = State::kForward;
  /// The writer's current DOS directory, which its relative names started from, so that
  /// a run in any other directory derives the same outputs. Empty in a journal of the
  /// format before it: its relative names are taken from the reader's own directory.
  std::string directory;
  std::vector<File> files;

  /// The journal as text (in the format before the directory was recorded when there
  /// is none).
  std::string Format() const;
  /// Reads a journal; nothing when the text is not a whole, well-formed journal, with
  /// the reason in *why.
  static std::optional<CommitJournal> Parse(const std::string& text, std::string* why = nullptr);
};

/// The temporary name of a file that a run writes to replace the file `name`:
/// ".NAME.tamzo-PID-SERIAL", hidden beside the file it replaces.
std::string TempNameFor(const std::string& name, int64_t pid, unsigned serial);
/// The pid in a directory entry that TempNameFor made for the file `name` (letter case
/// aside; with ".old" for a backup link), or 0 for any other entry. Older versions
/// named the work table ".NAME.tamzo-PID".
int64_t PidOfTempName(const std::string& entry, const std::string& name);
/// The name of the link that keeps the old file while a commit is under way.
std::string BackupNameFor(const std::string& tempName);
/// A serial for a temporary name, unique in the process, so that the runs tests make
/// in one process never share a name.
unsigned NextTempSerial();

}  // namespace tamzo
