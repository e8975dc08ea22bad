// SPDX-License-Identifier: MIT
#include "common/files.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "common/error_handler.h"
#include "common/run_check.h"
#include "common/warnings.h"
#include "platform/program_end.h"

namespace tamzo {
namespace {

// Gives the program file access by DOS name on top of ctx.fs, handing failures to the current
// error handler through Attempt. Functions that take a name store it in ctx.errors.currentFileName
// before the attempt, while reads and writes on an open id leave it alone, so their caller must
// have set it. TextReader pulls chunks through ReadBytes and cuts them into lines. Output goes
// through ReplacementFile, which buffers into a temporary file; ReplaceTogether puts a group of
// finished ones in place, and Replaced() then stops the destructor from discarding them.
// RecoverInterruptedCommit works on the same journal as ReplaceTogether.
constexpr size_t kFirstReadChunk = 4 * 1024;
constexpr size_t kReadChunk = 64 * 1024;
constexpr char kCtrlZ = 0x1A;

}  // namespace

FileId OpenShared(Context& ctx, std::string_view name, OpenMode mode, Create create) {
  ctx.errors.currentFileName = std::string(name);
  FileId id = 0;
  Attempt(ctx, [&] { return ctx.fs.Open(name, mode, create, &id); });
  return id;
}

FileId OpenForRecords(Context& ctx, std::string_view name, OpenMode mode) {
  ctx.errors.currentFileName = std::string(name);
  FileId id = 0;
  bool missing = false;
  // A missing file or directory is turned into success plus a flag, so the error handler never
  // hears of it. Any other failure, such as a lock, is still passed on.
  Attempt(ctx, [&] {
    Failure failure = ctx.fs.Open(name, mode, Create::kNo, &id);
    if (failure.code == kFileNotFound || failure.code == kPathNotFound) {
      missing = true;
      return Failure{};
    }
    return failure;
  });
  return missing ? kEmptyFile : id;
}

uint64_t MeasuredLength(Context& ctx, std::string_view name) {
  return MeasuredLengthIfThere(ctx, name).value_or(0);
}

std::optional<uint64_t> MeasuredLengthIfThere(Context& ctx, std::string_view name) {
  ctx.errors.currentFileName = std::string(name);
  uint64_t length = 0;
  bool missing = false;
  Attempt(ctx, [&] {
    // The size is asked for by name, so no handle is opened and none has to be closed.
    Failure failure = ctx.fs.Size(name, &length);
    missing = failure.code == kFileNotFound || failure.code == kPathNotFound;
    return missing ? Failure{} : failure;
  });
  if (missing) return std::nullopt;
  return length;
}

size_t ReadBytes(Context& ctx, FileId id, uint64_t offset, void* buffer, size_t n) {
  // kEmptyFile is no handle of ctx.fs, so it is answered here. Zero bytes is also what a read at
  // the end of a file gives, so callers need no special case.
  if (id == kEmptyFile) return 0;
  size_t got = 0;
  Attempt(ctx, [&] { return ctx.fs.Read(id, offset, buffer, n, &got); });
  return got;
}

std::string ReadRecordBytes(Context& ctx, FileId id, uint64_t offset, size_t n) {
  // The zero fill happens before the read, and the count read is dropped: with n = 16 and 10 bytes
  // left in the file, bytes 10 to 15 stay NUL. The result has n bytes even for kEmptyFile.
  std::string record(n, '\0');
  ReadBytes(ctx, id, offset, record.data(), n);
  return record;
}

uint64_t FileLength(Context& ctx, FileId id) {
  if (id == kEmptyFile) return 0;
  uint64_t length = 0;
  Attempt(ctx, [&] { return ctx.fs.Length(id, &length); });
  return length;
}

void WriteBytesAt(Context& ctx, FileId id, uint64_t offset, std::string_view data) {
  Attempt(ctx, [&] { return ctx.fs.WriteAt(id, offset, data.data(), data.size()); });
}

void AppendBytes(Context& ctx, FileId id, std::string_view data) {
  Attempt(ctx, [&] { return ctx.fs.Append(id, data.data(), data.size()); });
}

void CloseFile(Context& ctx, FileId id) {
  if (id == kEmptyFile || id == 0) return;
  ctx.fs.Close(id);
  // Forgetting the id here keeps ReadTextRecord, which takes 0 as "no text file", from reading
  // through a closed handle.
  if (id == ctx.package.textFile) ctx.package.textFile = 0;
}

void CloseAllFiles(Context& ctx) {
  ctx.fs.CloseAll();
  ctx.package.textFile = 0;
}

bool FileExists(Context& ctx, std::string_view name) {
  size_t nul = name.find('\0');
  if (nul != std::string_view::npos) name = name.substr(0, nul);
  name = name.substr(0, 79);
  if (name.empty()) return false;
  // The lookup does not go through Attempt, so asking never brings up the error handler, and a
  // standard exception counts as "not there".
  try {
    return ctx.fs.Exists(name);
  } catch (const std::exception&) {
    return false;
  }
}

// notDeleted is only ever set to true, never cleared, so the caller must start it at false. It can
// then be shared by several calls to learn whether any of them left something undone.
void DeleteIfExists(Context& ctx, std::string_view name, bool& notDeleted) {
  if (!FileExists(ctx, name)) {
    notDeleted = true;
    return;
  }
  if (ctx.fs.Remove(name)) notDeleted = true;
}

void DeleteIfExists(Context& ctx, std::string_view name) {
  bool notDeleted = false;
  DeleteIfExists(ctx, name, notDeleted);
}

TextReader::TextReader(Context& ctx, std::string_view name)
    : ctx_(&ctx), id_(OpenShared(ctx, name, OpenMode::kRead)) {}

TextReader::TextReader(Context& ctx, FromText, std::string text)
    : TextReader(FromText{}, std::move(text)) {
  ctx_ = &ctx;
}

// With ended_ set from the start, Fill returns before it touches ctx_ or id_, which is what lets
// this reader work with a null context. kEmptyFile makes the destructor's CloseFile do nothing
// when the other constructor adds a context.
TextReader::TextReader(FromText, std::string text)
    : ctx_(nullptr), id_(kEmptyFile), buffer_(std::move(text)), ended_(true) {
  size_t ctrlZ = buffer_.find(kCtrlZ);
  if (ctrlZ != std::string::npos) buffer_.resize(ctrlZ);
}

bool RequiredFileExists(Context& ctx, std::string_view name) {
  if (FileExists(ctx, name)) return true;
  HostFileInfo info;
  if (ctx.fs.StatFile(name, &info) || info.kind != HostFileInfo::Kind::kRegular) return false;
  // Opened only for the failure this should raise. If the open succeeds after all, for instance
  // once a lock is gone, the handle is closed again and the file counts as there.
  CloseFile(ctx, OpenShared(ctx, name, OpenMode::kRead));
  return true;
}

std::string SpelledAsOnDrive(Context& ctx, std::string_view name) {
  std::string host;
  if (ctx.fs.HostPath(name, PathPurpose::kExisting, &host)) return std::string(name);
  // The directory part stays as the caller wrote it; only the last name comes from the host path.
  // Without a slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole string is
  // taken.
  return JoinDosPath(SplitDosPath(name).first, host.substr(host.find_last_of('/') + 1));
}

std::vector<std::string> ListDirectory(Context& ctx, const std::string& directory,
                                       Entries entries) {
  std::vector<std::string> names;
  ctx.errors.currentFileName = directory;
  Attempt(ctx, [&] {
    return entries == Entries::kFiles ? ctx.fs.ListFiles(directory, &names)
                                      : ctx.fs.ListDirectories(directory, &names);
  });
  return names;
}

std::string ReadWholeFile(Context& ctx, std::string_view name) {
  FileId id = OpenShared(ctx, name, OpenMode::kRead);
  std::string bytes(FileLength(ctx, id), '\0');
  // The buffer is cut to what was really read, in case the file became shorter after its length
  // was taken.
  bytes.resize(ReadBytes(ctx, id, 0, bytes.data(), bytes.size()));
  CloseFile(ctx, id);
  return bytes;
}

TextReader::~TextReader() {
  if (ctx_) CloseFile(*ctx_, id_);
}

bool TextReader::Fill() {
  if (ended_) return false;
  // Consumed text is dropped before more is added, so the buffer holds just the unfinished line
  // and the new piece. This shifts positions, so Next has to search again from pos_ after a fill.
  buffer_.erase(0, pos_);
  pos_ = 0;
  // Most lists are small: the first read is short, so that thousands of them cost
  // little, and a read that comes back short shows the end of the file.
  size_t want = offset_ == 0 ? kFirstReadChunk : kReadChunk;
  if (!scratch_) scratch_.reset(new char[kReadChunk]);
  size_t got = ReadBytes(*ctx_, id_, offset_, scratch_.get(), want);
  offset_ += got;
  // A 100-byte file ends with its first read, as 100 is less than 4096. One of exactly 4096 bytes
  // needs a second read, which gives 0.
  if (got < want) ended_ = true;
  std::string_view piece(scratch_.get(), got);
  size_t ctrlZ = piece.find(kCtrlZ);
  if (ctrlZ != std::string_view::npos) {
    piece = piece.substr(0, ctrlZ);
    ended_ = true;
  }
  buffer_.append(piece);
  return !piece.empty();
}

bool TextReader::Next(std::string* line) {
  for (;;) {
    size_t end = pos_;
    while (end < buffer_.size() && buffer_[end] != '\r' && buffer_[end] != '\n') ++end;
    // A CR at the end of the buffer may still have its LF to come.
    bool needMore =
        end == buffer_.size() || (buffer_[end] == '\r' && end + 1 == buffer_.size() && !ended_);
    if (!needMore) {
      line->assign(buffer_, pos_, end - pos_);
      pos_ = end + 1;
      // The LF of a CR LF pair is skipped here, or it would come out as an extra empty line.
      // "A\r\nB\rC" gives A, B and C.
      if (buffer_[end] == '\r' && pos_ < buffer_.size() && buffer_[pos_] == '\n') ++pos_;
      return true;
    }
    if (!Fill()) {
      if (end < buffer_.size()) continue;
      // Text after the last line end is still a line. It is handed out once, since pos_ then moves
      // to the end of the buffer and the next call returns false.
      if (pos_ >= buffer_.size()) return false;
      line->assign(buffer_, pos_, std::string::npos);
      pos_ = buffer_.size();
      return true;
    }
  }
}

std::string TextReader::LineInput() {
  std::string line;
  if (!Next(&line)) {
    // There is no line to return, so the failure is raised again each time the handler comes back;
    // only an exception leaves this loop.
    for (;;) HandleFailure(*ctx_, {kInputPastEnd, ""});
  }
  return line;
}

ReplacementFile::ReplacementFile(Context& ctx, std::string_view name) : ctx_(ctx), name_(name) {
  ctx.errors.currentFileName = name_;
  // A check writes the file into nothing, once it knows that the run could write it.
  if (Checking(ctx)) {
    CheckWritable(ctx, name_, WriteKind::kReplace);
    return;
  }
  Attempt(ctx, [&] { return ctx.commit.CreateTemp(name_, &id_); });
}

ReplacementFile::~ReplacementFile() {
  // Finish does not count as committed: the temporary file is discarded here unless Replaced() was
  // called. Keep the object alive until ReplaceTogether has succeeded, then call Replaced().
  if (!committed_ && id_ != 0) ctx_.fs.DiscardTemp(id_);
}

void ReplacementFile::Write(std::string_view data) {
  buffer_.append(data);
  if (buffer_.size() >= kWriteChunk) Flush();
}

void ReplacementFile::Flush() {
  if (buffer_.empty()) return;
  // The fingerprint is taken before the check for id_ 0, so a check gets the same fingerprint as a
  // run that writes the same bytes.
  fingerprint_.Add(buffer_);
  if (id_ == 0) {
    buffer_.clear();  // a check's: written into nothing
    return;
  }
  // Other files may have been used since the last flush, and AppendBytes does not set the name
  // itself.
  ctx_.errors.currentFileName = name_;
  AppendBytes(ctx_, id_, buffer_);
  buffer_.clear();
}

HostReplacement ReplacementFile::Finish(bool sync) {
  // The flush must come first, or the fingerprint and the file would lack the bytes still
  // buffered.
  Flush();
  written_ = fingerprint_.Finish();
  if (id_ == 0) {
    HostReplacement none;  // a check's: nothing was written
    none.name = name_;
    return none;
  }
  HostReplacement replacement = ctx_.fs.FinishTemp(id_);
  replacement.name = name_;
  if (sync) {
    ctx_.errors.currentFileName = name_;
    Attempt(ctx_, [&] { return ctx_.fs.SyncHostFile(replacement.temp); });
    replacement.synced = true;
  }
  return replacement;
}

std::string CommitJournalName(const Context& ctx) {
  // programDir is either empty or ends in a backslash, so the name can simply be added:
  // "C:\KORVATH\" gives "C:\KORVATH\TAMZO.JNL".
  return ctx.package.programDir + "TAMZO.JNL";
}

bool ReplaceTogether(Context& ctx, const std::vector<HostReplacement>& group,
                     CommitGuard* guard) {
  const std::string journal = CommitJournalName(ctx);
  for (;;) {
    // Reset on each pass, so that a failure that names no entry is reported under the last file of
    // the group.
    size_t failed = group.size() - 1;
    Failure failure = ctx.commit.Replace(group, journal, &failed, guard);
    if (!failure) return !guard || !guard->changed;
    // kJournalFailed is tested before the index is limited to the group; otherwise a journal
    // failure would be blamed on the last file.
    ctx.errors.currentFileName =
        failed == kJournalFailed ? journal : group[std::min(failed, group.size() - 1)].name;
    // If the handler returns, the whole group is tried again; it gives up by throwing.
    HandleFailure(ctx, failure);
  }
}

namespace {

// The DOS paths of outputs, for a sentence.
std::string Listed(const std::vector<std::string>& files) {
  std::string text;
  for (const std::string& file : files) text += (text.empty() ? "" : ", ") + file;
  return text;
}

// A check judges the journal as the recovery does, and moves nothing. Recovery comes
// before anything is read, so a journal that stops the run stops the check there too.
void JudgeInterruptedCommit(Context& ctx, const std::string& journal,
                            const std::function<RunOutputs()>& outputs) {
  PendingRecovery pending;
  std::string failedDos;
  const Failure failure = ctx.commit.Judge(journal, outputs, &pending, &failedDos);
  if (failure) {
    ctx.errors.currentFileName = failedDos.empty() ? journal : failedDos;
    try {
      HandleFailure(ctx, failure);
    } catch (const ProgramEnd&) {
      // The handler has already decided to end the program; the exception is caught only to add
      // the reason to the report, and goes on unchanged.
      ctx.errors.failureReport +=
          "; tamzo completes or undoes a stopped run's commit before it reads anything else, "
          "so it stops here, and so does this check";
      throw;
    }
  }
  if (!pending.journal) return;
  const bool forward = pending.state == CommitJournal::State::kForward;
  // Builds the middle of the warning. Going forward with A and B moved, it reads "completes it,
  // putting the new A, B in place,".
  std::string next = forward ? "completes it" : "undoes it";
  if (!pending.moved.empty()) {
    next += forward ? ", putting the new " + Listed(pending.moved) + " in place,"
                    : ", putting the old " + Listed(pending.moved) + " back,";
  }
  Warn(ctx, journal,
       "a run that was stopped while it put its files in place left this journal; the next "
       "run " +
           next +
           " before it reads anything (what this check says of those files is of "
           "them as they are now)");
}

}  // namespace

void RecoverInterruptedCommit(Context& ctx, const std::vector<std::string>& packageFiles,
                              const std::function<RunOutputs()>& outputs) {
  const std::string journal = CommitJournalName(ctx);
  std::optional<RunOutputs> known;  // asked once, however often a live writer is waited for
  auto outputsOnce = [&] {
    if (!known) known = outputs();
    // outputs() may itself use files and change the current name, so the journal's name is put
    // back before the recovery goes on.
    ctx.errors.currentFileName = journal;
    return *known;
  };
  if (Checking(ctx)) {
    JudgeInterruptedCommit(ctx, journal, outputsOnce);
    return;
  }
  ctx.errors.currentFileName = journal;
  Attempt(ctx, [&] {
    // Declared inside the attempt, so a retry does not blame a file that failed in an earlier try.
    std::string failedDos;
    Failure failure = ctx.commit.Recover(journal, packageFiles, outputsOnce, &failedDos);
    // A file the journal names that could not be looked at is the failure's own.
    ctx.errors.currentFileName = failedDos.empty() ? journal : failedDos;
    return failure;
  });
}

}  // namespace tamzo
