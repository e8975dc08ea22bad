// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/commit_journal.h"
#include "platform/file_system.h"
#include "platform/file_version.h"

namespace tamzo {

/// The index of Replace's *failed that stands for the commit journal itself.
inline constexpr size_t kJournalFailed = static_cast<size_t>(-1);

/// Thrown when a test has a commit abandoned after a chosen step, as a run killed there
/// would leave it.
struct CommitAbandoned {};

/// The files that runs of the program put in place, as DOS paths: the only finals a
/// commit journal may name.
struct RunOutputs {
  /// Files put in place under their own name (the work table).
  std::vector<std::string> files;
  /// Menus: each with or without a level appended (digits, or `level`), and each with
  /// its text copy (".TXT" appended).
  std::vector<std::string> menus;
  /// The level of the menu of all conferences as the board's configuration spells it.
  std::string level;
};

/// What recovery would make of a journal that a dead run left, as Judge finds it.
struct PendingRecovery {
  bool journal = false;  ///< a journal is there, and recovery would act on it
  CommitJournal::State state = CommitJournal::State::kForward;
  /// The outputs (DOS paths) it would put in place (FORWARD) or back (BACK).
  std::vector<std::string> moved;
};

/// A file that must still be the one a run read when its commit goes forward (the
/// work table that a sort-only run wrote its menu from).
struct CommitGuard {
  std::string dosPath;
  std::optional<FileVersion> read;  ///< its version when it was read; none: not checked
  bool changed = false;             ///< set when it had changed: nothing was put in place
};

/// Puts a run's files in place together and recoverably, completes or undoes a commit
/// that a killed run left, and sweeps what dead runs left of the program's files. It
/// works only through the file system's primitives (sync, link, rename, unlink, lstat,
/// the journal's read and write, a listing), so the fault seam reaches each step and
/// each primitive on its own (FsOp). One per run, in its Context.
///
/// Replace, recoverable like a database's commit:
///   1. every temporary file is synced, but for those synced already: the menu and its
///      text copy as they were finished, and the work table at its commit on the
///      table's thread;
///   2. each old file gets a backup link (TEMP.old), and their directories are synced;
///   3. the journal TAMZO.JNL is written whole under a temporary name, synced and
///      linked into place (a link cannot replace another run's journal, so commits are
///      serialised). It names the writer (host, boot id, pid and its start time, a run
///      token) and its current DOS directory, and for each file the whole DOS path it
///      resolved to, the temporary serial, whether an old file was backed up, and the
///      identity (device, inode, size) of the temporary file and of the backup. From
///      here on the commit goes forward;
///   4. the temporary files are renamed over the old ones, the menu last;
///   5. the journal is removed, then the backups.
/// When a rename fails, the journal is rewritten as BACK, the new files go back to
/// their temporary names (so the error handler can retry) and the old ones back to
/// theirs; a signal before step 3 keeps the old files. A guard (a sort-only run's
/// CMENU.MDB as it read it) that changed once the journal is in place puts nothing in
/// place: the run reads the new table and writes its menu again, so the files on disk
/// always belong together.
///
/// Recover trusts nothing it reads back. It opens the journal without following a
/// link and without waiting, and refuses one that is not a regular file, is over
/// 64 KiB or does not parse (checked conversions, each key once, at most
/// CommitJournal::kMaxFiles files);
/// one gone by then is none, and one whose writer may be alive (same host and boot,
/// the pid alive with its start time, or another host) is a locked file. The finals it
/// may name are derived from what runs write (RunOutputs); only the program's own
/// spelling of such a name is resolved, never the journal's text, a relative one from
/// the writer's recorded directory (a journal of the format before, without it, from
/// this run's). Every file is checked before anything moves: a temporary file or
/// backup must be a regular file with the identity recorded and one name (or two while
/// the output at the final name is the same file); a new file that BACK would remove
/// must be the one put there (device numbers compared only within one boot). Anything
/// else is refused with 75 and every file stays. A name that cannot be looked at (an
/// lstat failing otherwise than with ENOENT) is a failure of that file, never a missing
/// one: every file stays and so does the journal, for a later run. Otherwise FORWARD
/// renames the temporary files still there, BACK restores the backups and removes a new
/// file where none stood, and the journal is removed. Judge goes through the same
/// reading and checks and changes nothing, for a check of the run.
///
/// The trust model: whoever can write the package directory can write a journal, and
/// so can make recovery act on the program's own outputs (the menus runs write, their
/// text copies, CMENU.MDB, TAMZO.SUM) as a sysop with the same rights could; every
/// other name is refused before anything moves, and DOS paths cannot leave the drives.
///
/// The sweep removes leftovers of dead runs (names whose pid is not alive; this
/// process's own only when no live run needs them), and only names the program makes
/// for one of its outputs, in that output's directory: before a temporary file is made
/// for an output (CreateTemp), and in every run that reaches the recovery for the
/// package directory's outputs and the journal's temporary names, after a recovery
/// also for the files it checked.
class FileCommit {
 public:
  explicit FileCommit(FileSystem& fs);
  ~FileCommit();
  FileCommit(const FileCommit&) = delete;
  FileCommit& operator=(const FileCommit&) = delete;

  /// Removes what dead runs left of the file dosPath (its temporary and backup names),
  /// then starts its temporary file (FileSystem::CreateTemp).
  Failure CreateTemp(std::string_view dosPath, FileId* id);
  /// Puts finished temporary files in place of the files they replace, durably and all
  /// or none: when one rename fails, the files already replaced are put back. With a
  /// journal (a DOS path), a run killed at any instant leaves what the next run's
  /// Recover completes or undoes, and commits are serialised: while one journal is in
  /// place another run's is refused (permission denied); a journal holds at most
  /// CommitJournal::kMaxFiles files. With a guard whose file changed, nothing is put in
  /// place. On failure *failed is the index of the file that
  /// could not be put in place, or kJournalFailed.
  Failure Replace(const std::vector<HostReplacement>& group, std::string_view journalDos,
                  size_t* failed = nullptr, CommitGuard* guard = nullptr);
  /// Completes or undoes the commit of a dead run whose journal is left, then sweeps
  /// the leftovers of dead runs of the journal, of packageFiles (the outputs in the
  /// package directory, DOS paths) and of the files it recovered; outputs is asked only
  /// when there is a journal. A journal whose writer may still
  /// be alive is permission denied. One that is not a regular file, is damaged, names
  /// a file that is not one of the outputs (relative ones taken from the writer's
  /// directory), or whose files are not those it recorded (regular files with no name
  /// elsewhere) is refused (kPathFileAccess), and nothing is touched. Where a file it
  /// names could not be looked at, *failedDos is that file's DOS path (else empty).
  Failure Recover(std::string_view journalDos, const std::vector<std::string>& packageFiles,
                  const std::function<RunOutputs()>& outputs, std::string* failedDos = nullptr);
  /// What Recover would do, found out as Recover does and changing nothing (no rename,
  /// removal or sweep): the failure it would return, else *pending.
  Failure Judge(std::string_view journalDos, const std::function<RunOutputs()>& outputs,
                PendingRecovery* pending, std::string* failedDos = nullptr);

  /// For tests: at the nth step of a commit (a sync, link, rename or removal), stop as a
  /// killed run would: onAbandon is called (to keep the file system from removing
  /// anything), then CommitAbandoned is thrown.
  void AbandonAtStep(int nth, std::function<void()> onAbandon = {});
  /// The steps the commits so far have taken.
  int Steps() const { return steps_; }

 private:
  struct Plan;
  struct Checked;
  // Replace's steps, in order.
  Failure SyncTemporaries(Plan& plan);
  Failure KeepOldFiles(Plan& plan);
  Failure KeepOldFile(Plan& plan, size_t i, CommitJournal::File* file);
  Failure PlaceJournal(Plan& plan);
  bool GuardSaysChanged(Plan& plan, CommitGuard* guard);
  Failure RenameIntoPlace(Plan& plan);
  void RemoveJournalAndBackups(Plan& plan);
  void Undo(Plan& plan, size_t done);
  void DropBackups(Plan& plan);
  Failure WriteJournal(const std::string& host, const CommitJournal& journal, bool replace);
  Failure LinkJournal(const std::string& temp, const std::string& host);
  // Recover's steps; Examine is all that Judge shares.
  struct Examined;
  Failure Examine(std::string_view journalDos, const std::function<RunOutputs()>& outputs,
                  Examined* examined);
  Failure ReadJournal(const std::string& host, std::optional<CommitJournal>* journal);
  Failure CheckJournal(Examined& examined, const RunOutputs& outputs);
  Failure CheckFile(Examined& examined, const CommitJournal::File& file, Checked* checked);
  Failure Inspect(Examined& examined, const std::string& host, HostFileInfo* info);
  std::string FailedDos(const Examined& examined) const;
  Failure Apply(const CommitJournal& journal, const std::vector<Checked>& checked);
  void Finish(const std::string& host, const std::vector<Checked>& checked);
  void SweepPackage(const std::string& journalHost, const std::vector<std::string>& packageFiles);

  void SweepLeftoversOf(const std::string& finalHost);
  void Step();
  void Remove(const std::string& host);

  FileSystem& fs_;
  RunIdentity run_;
  std::set<std::string> swept_;   // finals whose leftovers are gone
  std::map<std::string, std::vector<std::string>> listings_;  // directories swept in
  std::set<std::string> extras_;  // backup links of a commit under way
  int abandonAt_ = 0;
  int steps_ = 0;
  bool abandoned_ = false;
  std::function<void()> onAbandon_;
};

}  // namespace tamzo
