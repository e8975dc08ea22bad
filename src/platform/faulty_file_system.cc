// SPDX-License-Identifier: MIT
#include "platform/faulty_file_system.h"

namespace tamzo {

void FaultyFileSystem::Arm(FsOp ops, int nth, int code, FaultSpan span, std::string pathPart) {
  faults_.clear();
  ArmAlso(ops, nth, code, span, std::move(pathPart));
}

void FaultyFileSystem::ArmAlso(FsOp ops, int nth, int code, FaultSpan span,
                               std::string pathPart) {
  faults_.push_back({static_cast<unsigned>(ops), nth, code, span, DosUpper(pathPart)});
}

bool FaultyFileSystem::Fired() const {
  for (const Fault& fault : faults_) {
    if (fault.fired) return true;
  }
  return false;
}

int FaultyFileSystem::Trip(FsOp op, std::string_view path) {
  int code = 0;
  bool fired = false;
  for (Fault& fault : faults_) {
    if ((fault.ops & static_cast<unsigned>(op)) == 0) continue;
    if (!fault.pathPart.empty() && DosUpper(path).find(fault.pathPart) == std::string::npos) {
      continue;
    }
    ++fault.calls;
    bool trip =
        fault.span == FaultSpan::kOnce ? fault.calls == fault.nth : fault.calls >= fault.nth;
    if (trip && !fired) {
      fired = true;
      fault.fired = true;
      code = fault.code;
      if (action_) action_();
    }
  }
  return code;
}

std::string FaultyFileSystem::PathOf(FileId id) const {
  for (const auto& [known, path] : paths_) {
    if (known == id) return path;
  }
  return "";
}

Failure FaultyFileSystem::Open(std::string_view dosPath, OpenMode mode, Create create, FileId* id) {
  if (int code = Trip(FsOp::kOpen, dosPath)) return {code, ""};
  Failure failure = Target().Open(dosPath, mode, create, id);
  if (!failure) paths_.emplace_back(*id, std::string(dosPath));
  return failure;
}

Failure FaultyFileSystem::Read(FileId id, uint64_t offset, void* buffer, size_t n, size_t* got) {
  if (int code = Trip(FsOp::kRead, PathOf(id))) return {code, ""};
  return Target().Read(id, offset, buffer, n, got);
}

Failure FaultyFileSystem::WriteAt(FileId id, uint64_t offset, const void* data, size_t n) {
  if (int code = Trip(FsOp::kWrite, PathOf(id))) return {code, ""};
  return Target().WriteAt(id, offset, data, n);
}

Failure FaultyFileSystem::Append(FileId id, const void* data, size_t n) {
  if (int code = Trip(FsOp::kWrite, PathOf(id))) return {code, ""};
  return Target().Append(id, data, n);
}

Failure FaultyFileSystem::Length(FileId id, uint64_t* length) {
  if (int code = Trip(FsOp::kLength, PathOf(id))) return {code, ""};
  return Target().Length(id, length);
}

Failure FaultyFileSystem::Remove(std::string_view dosPath) {
  if (int code = Trip(FsOp::kRemove, dosPath)) return {code, ""};
  return Target().Remove(dosPath);
}

Failure FaultyFileSystem::Size(std::string_view dosPath, uint64_t* size) {
  if (int code = Trip(FsOp::kSize, dosPath)) return {code, ""};
  return Target().Size(dosPath, size);
}

Failure FaultyFileSystem::CreateTemp(std::string_view dosPath, FileId* id) {
  if (int code = Trip(FsOp::kCreateTemp, dosPath)) return {code, ""};
  Failure failure = Target().CreateTemp(dosPath, id);
  if (!failure) paths_.emplace_back(*id, std::string(dosPath));
  return failure;
}

Failure FaultyFileSystem::ListFiles(std::string_view dosDir, std::vector<std::string>* names) {
  if (int code = Trip(FsOp::kList, dosDir)) return {code, ""};
  return Target().ListFiles(dosDir, names);
}

Failure FaultyFileSystem::ListDirectories(std::string_view dosDir,
                                          std::vector<std::string>* names) {
  if (int code = Trip(FsOp::kList, dosDir)) return {code, ""};
  return Target().ListDirectories(dosDir, names);
}

Failure FaultyFileSystem::SyncHostFile(const std::string& host) {
  if (int code = Trip(FsOp::kReplace, host)) return {code, ""};
  return Target().SyncHostFile(host);
}

void FaultyFileSystem::SyncHostDirectory(const std::string& hostDir) {
  if (Trip(FsOp::kSyncDirectory, hostDir)) return;
  Target().SyncHostDirectory(hostDir);
}

Failure FaultyFileSystem::LinkHost(const std::string& from, const std::string& to) {
  if (int code = Trip(FsOp::kLink, to)) return {code, ""};
  return Target().LinkHost(from, to);
}

Failure FaultyFileSystem::RenameHost(const std::string& from, const std::string& to) {
  if (int code = Trip(FsOp::kRename, to)) return {code, ""};
  return Target().RenameHost(from, to);
}

Failure FaultyFileSystem::UnlinkHost(const std::string& host) {
  if (int code = Trip(FsOp::kUnlink, host)) return {code, ""};
  return Target().UnlinkHost(host);
}

Failure FaultyFileSystem::InspectHost(const std::string& host, HostFileInfo* info) {
  if (int code = Trip(FsOp::kInspect, host)) return {code, ""};
  return Target().InspectHost(host, info);
}

Failure FaultyFileSystem::ReadHostFile(const std::string& host, size_t limit, std::string* bytes,
                                       HostFileInfo* info) {
  if (int code = Trip(FsOp::kReadHost, host)) return {code, ""};
  return Target().ReadHostFile(host, limit, bytes, info);
}

Failure FaultyFileSystem::WriteNewHostFile(const std::string& host, std::string_view bytes) {
  if (int code = Trip(FsOp::kWriteHost, host)) return {code, ""};
  return Target().WriteNewHostFile(host, bytes);
}

Failure FaultyFileSystem::ListHostDirectory(const std::string& hostDir,
                                            std::vector<std::string>* names) {
  if (int code = Trip(FsOp::kListHost, hostDir)) return {code, ""};
  return Target().ListHostDirectory(hostDir, names);
}

Failure FaultyFileSystem::StartThread(std::function<void()> body, WorkerThread* thread) {
  if (int code = Trip(FsOp::kStartThread, "")) return {code, "cannot start a thread"};
  return Target().StartThread(std::move(body), thread);
}

}  // namespace tamzo
