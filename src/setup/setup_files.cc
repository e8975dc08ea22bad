// SPDX-License-Identifier: MIT
#include "setup/setup_files.h"

#include "platform/file_commit.h"

namespace tamzo::setup {

Failure ReadDosFile(FileSystem& fs, std::string_view dosPath, std::string* bytes) {
  bytes->clear();
  FileId id = 0;
  if (Failure failure = fs.Open(dosPath, OpenMode::kRead, Create::kNo, &id)) return failure;
  uint64_t length = 0;
  Failure failure = fs.Length(id, &length);
  if (!failure) {
    bytes->resize(static_cast<size_t>(length));
    size_t got = 0;
    failure = fs.Read(id, 0, bytes->data(), bytes->size(), &got);
    bytes->resize(got);
  }
  fs.Close(id);
  if (failure) bytes->clear();
  return failure;
}

Failure ReplaceAll(FileSystem& fs, const std::vector<PendingFile>& files, std::string* failedPath) {
  FileCommit commit(fs);
  std::vector<FileId> temps;
  std::vector<HostReplacement> group;
  auto discard = [&](const std::string& path, Failure failure) {
    for (FileId id : temps) fs.DiscardTemp(id);
    *failedPath = path;
    return failure;
  };
  for (const PendingFile& file : files) {
    FileId id = 0;
    if (Failure failure = commit.CreateTemp(file.dosPath, &id)) {
      return discard(file.dosPath, failure);
    }
    temps.push_back(id);
    if (Failure failure = fs.WriteAt(id, 0, file.bytes.data(), file.bytes.size())) {
      return discard(file.dosPath, failure);
    }
  }
  for (FileId id : temps) group.push_back(fs.FinishTemp(id));
  size_t failed = 0;
  // No journal: tamzo's recovery looks only at its own commits, and a package whose
  // files were half replaced is found by --check.
  if (Failure failure = commit.Replace(group, "", &failed)) {
    return discard(failed < files.size() ? files[failed].dosPath : "", failure);
  }
  for (FileId id : temps) fs.DiscardTemp(id);
  return {};
}

std::string FailureText(const Failure& failure) {
  if (!failure.detail.empty()) return failure.detail;
  switch (failure.code) {
    case kFileNotFound:
      return "not found";
    case kPathNotFound:
      return "a directory of the path does not exist";
    case kPathFileAccess:
      return "access refused (permissions, a directory, or a read-only file system)";
    case kPermissionDenied:
      return "locked by another process";
    case kDiskFull:
      return "disk full";
    case kBadFileName:
      return "not a valid file name";
    case kDeviceUnavailable:
      return "the drive is not mapped";
    default:
      return "failure code " + std::to_string(failure.code);
  }
}

std::string HostForMessage(FileSystem& fs, std::string_view dosPath) {
  std::string_view path = dosPath;
  if (path.size() > 3 && path.ends_with('\\')) path.remove_suffix(1);
  std::string host;
  if (!fs.HostPath(path, PathPurpose::kExisting, &host)) return host;
  if (!fs.HostPath(path, PathPurpose::kCreate, &host)) return host;
  return std::string(dosPath);
}

}  // namespace tamzo::setup
