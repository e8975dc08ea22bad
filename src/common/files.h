// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/context.h"
#include "platform/fingerprint.h"

namespace tamzo {

/// A handle that stands for a missing file read as empty.
inline constexpr FileId kEmptyFile = -1;

/// Opens a file shared, with CurrentFileName set to its name; failures go to the
/// current error handler (which may retry the open).
FileId OpenShared(Context& ctx, std::string_view name, OpenMode mode, Create create = Create::kNo);
/// Opens a file of records or bytes for reading; a missing file reads as empty
/// (kEmptyFile) and is not created.
FileId OpenForRecords(Context& ctx, std::string_view name, OpenMode mode = OpenMode::kRead);
/// The length of a file of records or bytes that is only measured, not read: a missing
/// file is empty, and a lock on it does not matter.
uint64_t MeasuredLength(Context& ctx, std::string_view name);
/// The same, telling a missing file (or one in a missing directory) apart: nothing then.
std::optional<uint64_t> MeasuredLengthIfThere(Context& ctx, std::string_view name);
/// Reads up to n bytes at offset; fewer only at the end of the file.
size_t ReadBytes(Context& ctx, FileId id, uint64_t offset, void* buffer, size_t n);
/// Reads n bytes at offset, zero-filled past the end of the file (as a record read).
std::string ReadRecordBytes(Context& ctx, FileId id, uint64_t offset, size_t n);
/// The length of an open file.
uint64_t FileLength(Context& ctx, FileId id);
/// Writes bytes at an offset in one write.
void WriteBytesAt(Context& ctx, FileId id, uint64_t offset, std::string_view data);
/// Writes bytes at the end of a file opened for appending.
void AppendBytes(Context& ctx, FileId id, std::string_view data);
/// Closes a file (kEmptyFile and 0 are ignored).
void CloseFile(Context& ctx, FileId id);
/// Closes every open file, the package text file included.
void CloseAllFiles(Context& ctx);

/// True when the file can be opened for reading. The name is cut at its first NUL and
/// at 79 characters; a directory, a missing file and a locked file answer false.
bool FileExists(Context& ctx, std::string_view name);
/// For a file the run cannot go on without: true when it can be read, false when no
/// regular file is there. One that is there but cannot be read (its permissions, a lock
/// of another process) is opened all the same, so that the error handler says why (and
/// retries a lock), rather than that it is missing.
bool RequiredFileExists(Context& ctx, std::string_view name);
/// Deletes the file when it exists; notDeleted is set when it was absent or stayed.
void DeleteIfExists(Context& ctx, std::string_view name, bool& notDeleted);
/// The same, for callers that do not need to know.
void DeleteIfExists(Context& ctx, std::string_view name);

/// A DOS path with its last name as the drive spells it ("C:\PCB\PCBOARD.DAT" for
/// "C:\PCB\pcboard.dat"), for messages; as given where the file is not found.
std::string SpelledAsOnDrive(Context& ctx, std::string_view name);

/// What of a directory's entries a listing gives.
enum class Entries { kFiles, kDirectories };
/// The names of the files (or the directories) in a DOS directory as the host spells
/// them; a failure goes to the current error handler, naming the directory.
std::vector<std::string> ListDirectory(Context& ctx, const std::string& directory,
                                       Entries entries = Entries::kFiles);

/// The whole content of a file, read shared; a missing file is a failure.
std::string ReadWholeFile(Context& ctx, std::string_view name);

/// The commit journal of the package directory, "TAMZO.JNL".
std::string CommitJournalName(const Context& ctx);
/// Puts finished temporary files in place, all or none, through the commit journal; a
/// failure goes to the handler naming the file that could not be put in place. With a
/// guard, false when its file had changed and nothing was put in place.
bool ReplaceTogether(Context& ctx, const std::vector<HostReplacement>& group,
                     CommitGuard* guard = nullptr);
/// Completes or undoes a commit that a killed run left in the package directory, and
/// removes what dead runs left there of the journal and of packageFiles (the files runs
/// put in place there); a commit of a live run is waited for. outputs names the files
/// that runs write, and is asked only when there is a journal. A check judges the
/// journal the same way and moves nothing: it stops where the run would, and warns of
/// what the next run completes or undoes.
void RecoverInterruptedCommit(Context& ctx, const std::vector<std::string>& packageFiles,
                              const std::function<RunOutputs()>& outputs);

/// Reads a text file line by line: lines end in CR LF, a lone CR or LF, or the end of
/// the file; a Ctrl-Z ends the text as DOS editors write it.
class TextReader {
 public:
  /// Opens the file for shared reading; a missing file is a failure (file not found).
  TextReader(Context& ctx, std::string_view name);
  /// Marks the constructor that reads lines from text already in memory.
  struct FromText {};
  /// Reads lines from text already in memory.
  TextReader(Context& ctx, FromText, std::string text);
  /// The same without a run's context, on any thread: reading past the end
  /// (LineInput) is then no failure to hand on, and must not be asked for.
  TextReader(FromText, std::string text);
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  /// The next line; false at the end of the file.
  bool Next(std::string* line);
  /// The next line; reading past the end is a failure (input past end of file).
  std::string LineInput();

 private:
  bool Fill();

  Context* ctx_;
  FileId id_;
  uint64_t offset_ = 0;
  std::string buffer_;
  std::unique_ptr<char[]> scratch_;
  size_t pos_ = 0;
  bool ended_ = false;
};

/// A file written under a temporary name beside the one it replaces and put in its
/// place only by ReplaceTogether(); dropped unfinished, it leaves the old file untouched.
class ReplacementFile {
 public:
  ReplacementFile(Context& ctx, std::string_view name);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  /// Adds bytes (buffered).
  void Write(std::string_view data);
  /// Adds bytes that format appends, in place, to the buffer it is given.
  template <typename Format>
  void WriteFormatted(Format&& format) {
    format(buffer_);
    if (buffer_.size() >= kWriteChunk) Flush();
  }
  /// Writes what is buffered.
  void Flush();
  /// Writes what is left and closes the file; gives what ReplaceTogether needs. Synced
  /// here instead on request, so that the sync can be done while other work goes on.
  HostReplacement Finish(bool sync = false);
  /// The fingerprint of what Finish wrote.
  const Fingerprint& Written() const { return written_; }
  /// Marks the file as put in place.
  void Replaced() { committed_ = true; }
  /// The name it will have.
  const std::string& Name() const { return name_; }

 private:
  static constexpr size_t kWriteChunk = 64 * 1024;

  Context& ctx_;
  std::string name_;
  FileId id_ = 0;
  std::string buffer_;
  FingerprintMaker fingerprint_;
  Fingerprint written_;
  bool committed_ = false;
};

}  // namespace tamzo
