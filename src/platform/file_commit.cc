// SPDX-License-Identifier: MIT
#include "platform/file_commit.h"

#include <cerrno>

#include "platform/program_end.h"

namespace tamzo {
namespace {

constexpr size_t kJournalLimit = 64 * 1024;

std::string DirectoryOf(const std::string& hostPath) {
  return SplitHostPath(hostPath).first;
}

std::string NameOf(const std::string& hostPath) {
  return SplitHostPath(hostPath).second;
}

CommitJournal::Identity IdentityOf(const HostFileInfo& info) {
  return {info.device, info.inode, info.size};
}

// Device numbers can change with a reboot; the inode and the size cannot.
bool SameFile(const HostFileInfo& now, const CommitJournal::Identity& recorded, bool sameBoot) {
  return now.inode == recorded.inode && now.size == recorded.size &&
         (!sameBoot || now.device == recorded.device);
}

// A name the program made holds a file of its own: the regular file recorded, with no
// other name but, while a commit is under way, the output it was made from or for. A
// FIFO, a link or a second name of another file (PCBOARD.DAT) planted there is not.
bool OwnFile(const HostFileInfo& info, const CommitJournal::Identity& recorded,
             const HostFileInfo& final, bool sameBoot) {
  const bool sameAsFinal = final.kind == HostFileInfo::Kind::kRegular &&
                           final.device == info.device && final.inode == info.inode;
  return info.kind == HostFileInfo::Kind::kRegular && SameFile(info, recorded, sameBoot) &&
         (info.links == 1 || (info.links == 2 && sameAsFinal));
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Names made absolute as the journal's writer made them: from the directory it
// recorded, or, in a journal of the format before, from this run's own.
class WriterPaths {
 public:
  WriterPaths(const DosPathResolver& paths, const CommitJournal& journal)
      : paths_(paths), directory_(journal.directory) {}

  // The absolute DOS path, empty when there is none.
  std::string Text(std::string_view dosPath) const {
    AbsoluteDosPath absolute;
    if (dosPath.empty()) return "";
    Failure failure = directory_.empty() ? paths_.Absolute(dosPath, &absolute)
                                         : paths_.AbsoluteFrom(directory_, dosPath, &absolute);
    return failure ? "" : absolute.Text();
  }
  std::string Upper(std::string_view dosPath) const { return DosUpper(Text(dosPath)); }

 private:
  const DosPathResolver& paths_;
  const std::string& directory_;
};

// The output that a journal's final names, spelled as the program spells it and made
// absolute: a file as named, or a menu with or without a level, each with or without
// ".TXT".
std::optional<std::string> OutputNamed(const WriterPaths& writer, const RunOutputs& outputs,
                                       const std::string& dosFinal) {
  const std::string final = writer.Upper(dosFinal);
  if (final.empty()) return std::nullopt;
  for (const std::string& file : outputs.files) {
    if (writer.Upper(file) == final) return writer.Text(file);
  }
  const bool text = final.ends_with(".TXT");
  const std::string stem = text ? final.substr(0, final.size() - 4) : final;
  for (const std::string& menu : outputs.menus) {
    const std::string base = writer.Upper(menu);
    if (base.empty() || !stem.starts_with(base)) continue;
    std::string level = stem.substr(base.size());
    if (!outputs.level.empty() && level == DosUpper(outputs.level)) level = outputs.level;
    if (!level.empty() && !(AllDigits(level) && level.size() <= 20) && level != outputs.level) {
      continue;
    }
    return writer.Text(menu + level + (text ? ".TXT" : ""));
  }
  return std::nullopt;
}

// A journal that recovery will not act on: every file stays as it is.
Failure Refused(const std::string& host, const std::string& why) {
  return {kPathFileAccess,
          "the commit journal " + why +
              "; nothing was changed: check the menu files, then delete the journal",
          host, 0};
}

}  // namespace

// A commit under way.
struct FileCommit::Plan {
  Plan(const std::vector<HostReplacement>& files, size_t* failedAt)
      : group(files), failed(failedAt) {}
  const std::vector<HostReplacement>& group;
  size_t* failed;
  std::string journalHost;
  CommitJournal journal;
  std::vector<std::string> backups;
  std::set<std::string> dirs;

  Failure Fail(size_t index, Failure failure) const {
    if (failed) *failed = index;
    return failure;
  }
};

// One file of a dead run's journal, checked: where its names are and what is there.
struct FileCommit::Checked {
  std::string output;  // the DOS path, as the program spells it
  std::string final, temp, backup;
  bool tempThere = false;    // the new file, still under its temporary name
  bool backupThere = false;  // the old file's backup link
  bool finalIsNew = false;   // the new file at the final name, where none stood before
};

// A dead run's journal, read and checked: what recovery would act on.
struct FileCommit::Examined {
  std::string host;                      // the journal's
  std::optional<CommitJournal> journal;  // none: no journal is there
  std::vector<Checked> checked;
  std::string failedHost;  // a name recovery had to look at and could not
};

FileCommit::FileCommit(FileSystem& fs) : fs_(fs), run_(NewRunIdentity()) {
  NoteRunAlive(run_.token);
}

FileCommit::~FileCommit() {
  for (const std::string& extra : extras_) NoteTempGone(extra);
  NoteRunEnded(run_.token);
}

void FileCommit::AbandonAtStep(int nth, std::function<void()> onAbandon) {
  abandonAt_ = nth;
  onAbandon_ = std::move(onAbandon);
}

void FileCommit::Step() {
  ++steps_;
  if (abandonAt_ > 0 && steps_ == abandonAt_) {
    abandoned_ = true;
    if (onAbandon_) onAbandon_();
    throw CommitAbandoned{};
  }
}

void FileCommit::Remove(const std::string& host) {
  NoteTempGone(host);
  if (abandoned_) return;  // a killed run removes nothing
  fs_.UnlinkHost(host);
}

Failure FileCommit::CreateTemp(std::string_view dosPath, FileId* id) {
  std::string final;
  // A path that cannot be resolved meets its failure in CreateTemp itself.
  if (!fs_.HostPath(dosPath, PathPurpose::kCreate, &final)) SweepLeftoversOf(final);
  return fs_.CreateTemp(dosPath, id);
}

Failure FileCommit::Replace(const std::vector<HostReplacement>& group, std::string_view journalDos,
                            size_t* failed, CommitGuard* guard) {
  ThrowIfInterrupted();
  Plan plan(group, failed);
  if (Failure failure = SyncTemporaries(plan)) return failure;
  Step();
  if (!journalDos.empty()) {
    if (Failure failure = fs_.HostPath(journalDos, PathPurpose::kCreate, &plan.journalHost)) {
      return plan.Fail(kJournalFailed, failure);
    }
  }
  if (Failure failure = KeepOldFiles(plan)) return failure;
  // Until the journal is in place a signal still keeps the old files.
  if (InterruptPending()) {
    DropBackups(plan);
    ThrowIfInterrupted();
  }
  if (Failure failure = PlaceJournal(plan)) return failure;
  if (GuardSaysChanged(plan, guard)) return {};
  if (Failure failure = RenameIntoPlace(plan)) return failure;
  RemoveJournalAndBackups(plan);
  return {};
}

// Step 1: every temporary file is durable; one synced as it was finished is (a second
// fsync finds nothing to write but may still flush the disk's cache).
Failure FileCommit::SyncTemporaries(Plan& plan) {
  for (size_t i = 0; i < plan.group.size(); ++i) {
    if (plan.group[i].synced) continue;
    if (Failure failure = fs_.SyncHostFile(plan.group[i].temp)) return plan.Fail(i, failure);
  }
  return {};
}

// Step 2: the old files are kept under a second name until every new one is in place,
// so that a rename that fails, or the run after a killed one, can put the old set back.
Failure FileCommit::KeepOldFiles(Plan& plan) {
  plan.journal.writer = run_;
  plan.journal.directory = fs_.Paths().CurrentDirectory();
  plan.backups.assign(plan.group.size(), "");
  for (size_t i = 0; i < plan.group.size(); ++i) {
    CommitJournal::File file;
    if (Failure failure = KeepOldFile(plan, i, &file)) {
      DropBackups(plan);
      return plan.Fail(i, failure);
    }
    plan.journal.files.push_back(file);
  }
  return {};
}

// The journal records which file each name holds: recovery acts only on those.
Failure FileCommit::KeepOldFile(Plan& plan, size_t i, CommitJournal::File* file) {
  const HostReplacement& r = plan.group[i];
  file->serial = r.serial;
  file->dosFinal = fs_.Paths().DosOfHost(r.final).value_or("");
  if (file->dosFinal.empty() && !plan.journalHost.empty()) {
    return {kPathFileAccess, "not inside a mapped drive", r.final, 0};
  }
  plan.dirs.insert(DirectoryOf(r.final));
  HostFileInfo temp, old;
  if (Failure failure = fs_.InspectHost(r.temp, &temp)) return failure;
  if (temp.kind != HostFileInfo::Kind::kRegular) return HostFailure(ENOENT, r.temp);
  file->temp = IdentityOf(temp);
  // An old file that cannot be looked at is not taken as none: a commit undone would
  // then remove what stands there.
  if (Failure failure = fs_.InspectHost(r.final, &old)) return failure;
  if (old.kind == HostFileInfo::Kind::kMissing) return {};
  const std::string backup = BackupNameFor(r.temp);
  fs_.UnlinkHost(backup);
  file->old = CommitJournal::Old::kNotBackedUp;
  if (!fs_.LinkHost(r.final, backup)) {
    plan.backups[i] = backup;
    NoteLiveTemp(backup);
    extras_.insert(backup);
    file->old = CommitJournal::Old::kBackedUp;
    file->backup = IdentityOf(old);
  }
  Step();
  return {};
}

// Step 3: the journal, once the names it relies on are durable: a journal that goes
// forward must find every temporary file it names. From here on the commit goes forward.
Failure FileCommit::PlaceJournal(Plan& plan) {
  if (plan.journalHost.empty()) return {};
  for (const std::string& dir : plan.dirs) fs_.SyncHostDirectory(dir);
  if (Failure failure = WriteJournal(plan.journalHost, plan.journal, false)) {
    DropBackups(plan);
    return plan.Fail(kJournalFailed, failure);
  }
  Step();
  return {};
}

// Under the journal no other run can put files in place, so a file that is still as
// it was read now stays so until this commit is done.
bool FileCommit::GuardSaysChanged(Plan& plan, CommitGuard* guard) {
  if (!guard || !guard->read) return false;
  std::optional<FileVersion> now = VersionOf(fs_, guard->dosPath);
  if (now && *now == *guard->read) return false;
  guard->changed = true;
  if (!plan.journalHost.empty()) Remove(plan.journalHost);
  DropBackups(plan);
  return true;
}

// Step 4: the renames, the menu last; when one fails, the journal says BACK and what
// was done is undone.
Failure FileCommit::RenameIntoPlace(Plan& plan) {
  for (size_t done = 0; done < plan.group.size(); ++done) {
    const HostReplacement& r = plan.group[done];
    if (Failure failure = fs_.RenameHost(r.temp, r.final)) {
      if (!plan.journalHost.empty()) {
        plan.journal.state = CommitJournal::State::kBack;
        WriteJournal(plan.journalHost, plan.journal, true);
      }
      Undo(plan, done);
      if (!plan.journalHost.empty()) Remove(plan.journalHost);
      DropBackups(plan);
      return plan.Fail(done, failure);
    }
    NoteTempGone(r.temp);
    Step();
  }
  return {};
}

// Step 5: the renames are durable before the journal goes; its removal need not be: a
// journal whose temporary files are gone completes nothing and is removed.
void FileCommit::RemoveJournalAndBackups(Plan& plan) {
  for (const std::string& dir : plan.dirs) fs_.SyncHostDirectory(dir);
  if (!plan.journalHost.empty()) {
    Remove(plan.journalHost);
    Step();
  }
  for (const std::string& backup : plan.backups) {
    if (backup.empty()) continue;
    Remove(backup);
    Step();
  }
}

// The new files go back to their temporary names, so that a retry can put them in
// place again, and the old ones back to theirs.
void FileCommit::Undo(Plan& plan, size_t done) {
  for (size_t j = done; j-- > 0;) {
    const HostReplacement& r = plan.group[j];
    if (!plan.backups[j].empty()) {
      if (!fs_.LinkHost(r.final, r.temp)) NoteLiveTemp(r.temp);
      fs_.RenameHost(plan.backups[j], r.final);
    } else if (plan.journal.files[j].old == CommitJournal::Old::kNone) {
      if (!fs_.RenameHost(r.final, r.temp)) NoteLiveTemp(r.temp);
    }
  }
}

void FileCommit::DropBackups(Plan& plan) {
  for (const std::string& backup : plan.backups) {
    if (!backup.empty()) Remove(backup);
  }
}

// Written whole under a temporary name, then linked into place (a link cannot replace
// another run's journal) or, for the BACK rewrite, renamed over the run's own.
Failure FileCommit::WriteJournal(const std::string& host, const CommitJournal& journal,
                                 bool replace) {
  const std::string temp =
      JoinHost(DirectoryOf(host), TempNameFor(NameOf(host), run_.pid, NextTempSerial()));
  NoteLiveTemp(temp);
  Failure failure = fs_.WriteNewHostFile(temp, journal.Format());
  if (!failure) failure = replace ? fs_.RenameHost(temp, host) : LinkJournal(temp, host);
  fs_.UnlinkHost(temp);
  NoteTempGone(temp);
  if (failure) return failure;
  fs_.SyncHostDirectory(DirectoryOf(host));
  return {};
}

Failure FileCommit::LinkJournal(const std::string& temp, const std::string& host) {
  Failure failure = fs_.LinkHost(temp, host);
  if (failure.sysError == EEXIST) {
    return {kPermissionDenied, "another run is putting its menu in place", host, 0};
  }
  HostFileInfo there;
  if (failure && !fs_.InspectHost(host, &there) && there.kind == HostFileInfo::Kind::kMissing) {
    return fs_.RenameHost(temp, host);  // file systems without hard links still rename
  }
  return failure;
}

std::string FileCommit::FailedDos(const Examined& examined) const {
  if (examined.failedHost.empty()) return "";
  return fs_.Paths().DosOfHost(examined.failedHost).value_or("");
}

Failure FileCommit::Recover(std::string_view journalDos,
                            const std::vector<std::string>& packageFiles,
                            const std::function<RunOutputs()>& outputs, std::string* failedDos) {
  Examined examined;
  Failure failure = Examine(journalDos, outputs, &examined);
  if (failedDos) *failedDos = FailedDos(examined);
  if (failure) return failure;
  if (examined.journal) {
    if (Failure applied = Apply(*examined.journal, examined.checked)) return applied;
    Finish(examined.host, examined.checked);
  }
  SweepPackage(examined.host, packageFiles);
  return {};
}

Failure FileCommit::Judge(std::string_view journalDos, const std::function<RunOutputs()>& outputs,
                          PendingRecovery* pending, std::string* failedDos) {
  Examined examined;
  Failure failure = Examine(journalDos, outputs, &examined);
  if (failedDos) *failedDos = FailedDos(examined);
  *pending = {};
  if (failure || !examined.journal) return failure;
  pending->journal = true;
  pending->state = examined.journal->state;
  const bool forward = pending->state == CommitJournal::State::kForward;
  for (const Checked& file : examined.checked) {
    if (forward ? file.tempThere : (file.backupThere || file.finalIsNew)) {
      pending->moved.push_back(file.output);
    }
  }
  return {};
}

// Everything Recover does before it moves a file: the journal read, its writer asked
// after and every file it names checked. It only reads.
Failure FileCommit::Examine(std::string_view journalDos, const std::function<RunOutputs()>& outputs,
                            Examined* examined) {
  if (Failure failure = fs_.HostPath(journalDos, PathPurpose::kCreate, &examined->host)) {
    return failure.sysError == EISDIR ? Refused(failure.hostPath, "is not a regular file")
                                      : failure;
  }
  if (Failure failure = ReadJournal(examined->host, &examined->journal)) return failure;
  if (!examined->journal) return {};
  const RunIdentity& writer = examined->journal->writer;
  if (RunMayBeAlive(writer)) {
    return {kPermissionDenied,
            "run " + std::to_string(writer.pid) + " on " + writer.host +
                " is putting its menu in place",
            examined->host, 0};
  }
  return CheckJournal(*examined, outputs());
}

// Read without following a link and without waiting for a FIFO's writer. A journal
// that is gone (another run finished between the listing and the open) is none.
Failure FileCommit::ReadJournal(const std::string& host, std::optional<CommitJournal>* journal) {
  std::string text;
  HostFileInfo info;
  Failure failure = fs_.ReadHostFile(host, kJournalLimit + 1, &text, &info);
  if (failure.code == kFileNotFound) return {};
  if (failure) return failure;
  if (info.kind != HostFileInfo::Kind::kRegular) return Refused(host, "is not a regular file");
  if (text.size() > kJournalLimit) return Refused(host, "is too large");
  std::string why;
  *journal = CommitJournal::Parse(text, &why);
  if (!*journal) return Refused(host, "is damaged (" + why + ")");
  return {};
}

// Every file is checked before anything is done, so a refused journal changes nothing.
Failure FileCommit::CheckJournal(Examined& examined, const RunOutputs& outputs) {
  const CommitJournal& journal = *examined.journal;
  std::set<std::string> finals;
  const WriterPaths writer(fs_.Paths(), journal);
  for (const CommitJournal::File& file : journal.files) {
    std::optional<std::string> output = OutputNamed(writer, outputs, file.dosFinal);
    if (!output) {
      return Refused(examined.host, "names " + file.dosFinal + ", which tamzo does not write");
    }
    Checked one;
    one.output = *output;
    // The program's own spelling is resolved, never the journal's.
    if (Failure failure = fs_.HostPath(*output, PathPurpose::kCreate, &one.final)) return failure;
    if (!finals.insert(one.final).second) {
      return Refused(examined.host, "names " + *output + " twice");
    }
    if (Failure failure = CheckFile(examined, file, &one)) return failure;
    examined.checked.push_back(std::move(one));
  }
  return {};
}

// The temporary file and the backup must be the program's own files the journal
// recorded, and a new file that BACK would remove the one put there.
Failure FileCommit::CheckFile(Examined& examined, const CommitJournal::File& file,
                              Checked* checked) {
  const CommitJournal& journal = *examined.journal;
  const bool sameBoot = OfThisBoot(journal.writer);
  checked->temp = JoinHost(DirectoryOf(checked->final),
                           TempNameFor(NameOf(checked->final), journal.writer.pid, file.serial));
  checked->backup = BackupNameFor(checked->temp);
  auto mismatch = [&](const char* what) {
    return Refused(examined.host,
                   std::string("does not match the ") + what + " of " + checked->output);
  };
  HostFileInfo temp, backup, final;
  if (Failure failure = Inspect(examined, checked->final, &final)) return failure;
  if (Failure failure = Inspect(examined, checked->temp, &temp)) return failure;
  checked->tempThere = temp.kind != HostFileInfo::Kind::kMissing;
  if (checked->tempThere && !OwnFile(temp, file.temp, final, sameBoot)) {
    return mismatch("temporary file");
  }
  if (file.old == CommitJournal::Old::kBackedUp) {
    if (Failure failure = Inspect(examined, checked->backup, &backup)) return failure;
    checked->backupThere = backup.kind != HostFileInfo::Kind::kMissing;
    if (checked->backupThere && !OwnFile(backup, file.backup, final, sameBoot)) {
      return mismatch("backup");
    }
  }
  if (journal.state == CommitJournal::State::kBack && file.old == CommitJournal::Old::kNone &&
      !checked->tempThere) {
    checked->finalIsNew = final.kind != HostFileInfo::Kind::kMissing;
    if (checked->finalIsNew && !SameFile(final, file.temp, sameBoot)) return mismatch("new file");
  }
  return {};
}

// What is at a name the journal has recovery look at. One that cannot be looked at is
// not taken as missing: FORWARD would skip its rename and drop the journal, leaving the
// outputs out of step. Nothing has moved yet, and the journal stays for a later run.
Failure FileCommit::Inspect(Examined& examined, const std::string& host, HostFileInfo* info) {
  Failure failure = fs_.InspectHost(host, info);
  if (!failure) return {};
  examined.failedHost = host;
  if (failure.hostPath.empty()) failure.hostPath = host;
  const std::string journal = fs_.Paths().DosOfHost(examined.host).value_or(examined.host);
  const std::string why = "needed to recover the commit in " + journal +
                          "; nothing was changed, and the next run recovers it";
  failure.detail = failure.detail.empty() ? why : failure.detail + "; " + why;
  return failure;
}

// FORWARD renames the temporary files that are still there; BACK puts the backups in
// place and removes a new file where no old one stood.
Failure FileCommit::Apply(const CommitJournal& journal, const std::vector<Checked>& checked) {
  for (const Checked& file : checked) {
    Failure failure;
    if (journal.state == CommitJournal::State::kForward) {
      if (file.tempThere) failure = fs_.RenameHost(file.temp, file.final);
    } else if (file.backupThere) {
      failure = fs_.RenameHost(file.backup, file.final);
    } else if (file.finalIsNew) {
      failure = fs_.UnlinkHost(file.final);
    }
    if (failure) return failure;
  }
  return {};
}

// The journal goes once its work is durable; what is left of the dead run (backups,
// temporary files) goes with the sweep.
void FileCommit::Finish(const std::string& host, const std::vector<Checked>& checked) {
  std::set<std::string> dirs;
  for (const Checked& file : checked) dirs.insert(DirectoryOf(file.final));
  for (const std::string& dir : dirs) fs_.SyncHostDirectory(dir);
  fs_.UnlinkHost(host);
  fs_.SyncHostDirectory(DirectoryOf(host));
  for (const Checked& file : checked) SweepLeftoversOf(file.final);
}

// What dead runs left of the journal and of the files put in place in the package
// directory goes in every run, also in one that writes none of them (a sort-only run
// keeps the table).
void FileCommit::SweepPackage(const std::string& journalHost,
                              const std::vector<std::string>& packageFiles) {
  SweepLeftoversOf(journalHost);
  for (const std::string& dos : packageFiles) {
    std::string host;
    if (!fs_.HostPath(dos, PathPurpose::kCreate, &host)) SweepLeftoversOf(host);
  }
}

// Only the names the program makes for this one file, in its own directory, whose run
// is not alive.
// A directory is listed once a run: what is named in it later is no dead run's.
void FileCommit::SweepLeftoversOf(const std::string& finalHost) {
  if (!swept_.insert(finalHost).second) return;
  const auto [dir, name] = SplitHostPath(finalHost);
  auto listed = listings_.find(dir);
  if (listed == listings_.end()) {
    std::vector<std::string> entries;
    if (fs_.ListHostDirectory(dir, &entries)) return;
    listed = listings_.emplace(dir, std::move(entries)).first;
  }
  for (const std::string& entry : listed->second) {
    const int64_t pid = PidOfTempName(entry, name);
    if (pid == 0) continue;
    const std::string path = JoinHost(dir, entry);
    const bool alive = pid == run_.pid ? IsLiveTemp(path) : ProcessExists(pid);
    if (!alive) fs_.UnlinkHost(path);
  }
}

}  // namespace tamzo
