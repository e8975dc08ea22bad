// SPDX-License-Identifier: MIT
#include "common/written_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "common/error_handler.h"
#include "common/files.h"
#include "common/run_check.h"
#include "common/warnings.h"

namespace tamzo {
namespace {

constexpr uint64_t kLargestRecord = 1 << 20;

// The record names a file by the whole DOS path it resolves to.
std::string NameOf(Context& ctx, std::string_view dosPath) {
  return RecordedNameOf(ctx.fs, dosPath).value_or(DosUpper(dosPath));
}

std::string CopyName(const std::string& folder, const std::string& name, int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", number);
  return folder + "\\" + name + "." + digits;
}

// The highest number of a copy of name in the folder, 0 for none.
int LatestCopy(Context& ctx, const std::string& folder, const std::string& name) {
  const std::vector<std::string> files = ListDirectory(ctx, folder);
  const std::string prefix = DosUpper(name) + ".";
  int latest = 0;
  for (const std::string& file : files) {
    const std::string upper = DosUpper(file);
    if (!upper.starts_with(prefix)) continue;
    const std::string digits = upper.substr(prefix.size());
    if (digits.empty() || digits.size() > 6 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    latest = std::max(latest, std::stoi(digits));
  }
  return latest;
}

// Writes a copy under a temporary name and links it to its own name, which never
// replaces a file: false when another copy took the name meanwhile.
bool WriteCopy(Context& ctx, const std::string& path, std::string_view bytes) {
  ReplacementFile copy(ctx, path);  // its temporary name goes with it
  copy.Write(bytes);
  const HostReplacement written = copy.Finish(true);
  bool taken = false;
  ctx.errors.currentFileName = path;
  Attempt(ctx, [&] {
    Failure failure = ctx.fs.LinkHost(written.temp, written.final);
    taken = failure.sysError == EEXIST;
    return taken ? Failure{} : failure;
  });
  if (!taken) ctx.fs.SyncHostDirectory(SplitHostPath(written.final).first);
  return !taken;
}

// The copy that keeps a file: the latest one of its name when it holds the same bytes,
// else a new one with the next number.
std::string SaveCopy(Context& ctx, const std::string& name, std::string_view bytes,
                     const Fingerprint& now) {
  const std::string folder = SavedFolder(ctx);
  ctx.errors.currentFileName = folder;
  Attempt(ctx, [&] { return ctx.fs.MakeDirectory(folder); });
  const std::string file = SplitDosPath(name).second;
  const int latest = LatestCopy(ctx, folder, file);
  if (latest > 0 && FingerprintOf(ReadWholeFile(ctx, CopyName(folder, file, latest))) == now) {
    return CopyName(folder, file, latest);
  }
  for (int number = latest + 1;; ++number) {
    if (WriteCopy(ctx, CopyName(folder, file, number), bytes))
      return CopyName(folder, file, number);
  }
}

// What a check's run would keep, and whether it could.
void SayKept(Context& ctx, const WrittenRecord& record, const std::string& name) {
  const std::string folder = SavedFolder(ctx);
  std::string host;  // a folder there already must be writable; else the run makes it
  if (!ctx.fs.HostPath(folder, PathPurpose::kExisting, &host)) {
    CheckWritable(ctx, folder + "\\" + SplitDosPath(name).second, WriteKind::kReplace);
  }
  Warn(ctx, "",
       record.Names(name)
           ? name + " was changed since tamzo wrote it; the next run keeps a copy in " + folder +
                 "\\"
           : name + " exists and was not written by tamzo; the first run keeps a copy in " +
                 folder + "\\");
}

void KeepFileNotWritten(Context& ctx, const WrittenRecord& record, const std::string& dosPath) {
  HostFileInfo info;
  if (ctx.fs.StatFile(dosPath, &info) || info.kind == HostFileInfo::Kind::kMissing) return;
  const std::string name = NameOf(ctx, dosPath);
  const std::string bytes = ReadWholeFile(ctx, dosPath);
  const Fingerprint now = FingerprintOf(bytes);
  if (record.WroteUnchanged(name, now)) return;
  if (Checking(ctx)) {
    SayKept(ctx, record, name);
    return;
  }
  const std::string copy = SaveCopy(ctx, name, bytes, now);
  Warn(ctx, "",
       name + " was not written by tamzo (or was changed since); a copy is kept as " + copy);
}

}  // namespace

std::string WrittenRecordFile(const Context& ctx) {
  return ctx.package.programDir + kWrittenRecordName;
}

std::string SavedFolder(const Context& ctx) {
  return ctx.package.programDir + kSavedFolder;
}

WrittenRecord ReadWrittenRecord(Context& ctx) {
  const FileId id = OpenForRecords(ctx, WrittenRecordFile(ctx));
  const uint64_t length = FileLength(ctx, id);
  std::string text;
  if (length <= kLargestRecord) {
    text.resize(static_cast<size_t>(length));
    text.resize(ReadBytes(ctx, id, 0, text.data(), text.size()));
  }
  CloseFile(ctx, id);
  return WrittenRecord::Parse(text);
}

bool WrittenByTamzoUnchanged(Context& ctx, const WrittenRecord& record, std::string_view dosPath,
                             std::string_view bytes) {
  return record.WroteUnchanged(NameOf(ctx, dosPath), FingerprintOf(bytes));
}

bool WrittenByTamzoOnce(Context& ctx, const WrittenRecord& record, std::string_view dosPath) {
  return record.Names(NameOf(ctx, dosPath));
}

void KeepFilesNotWritten(Context& ctx, const WrittenRecord& record,
                         const std::vector<std::string>& dosPaths) {
  for (const std::string& dosPath : dosPaths) KeepFileNotWritten(ctx, record, dosPath);
}

void NoteWritten(Context& ctx, WrittenRecord& record, std::string_view dosPath,
                 const Fingerprint& written) {
  record.Note(NameOf(ctx, dosPath), written);
}

}  // namespace tamzo
