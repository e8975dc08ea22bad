#include "platform/faulty_file_system.h"

namespace tamzo {

void FaultyFileSystem::Arm(unsigned ops, int nth, int code, FaultSpan span,
                           std::string pathPart) {
  ops_ = ops;
  nth_ = nth;
  code_ = code;
  span_ = span;
  pathPart_ = DosUpper(pathPart);
  calls_ = 0;
  fired_ = false;
}

bool FaultyFileSystem::Trip(FsOp op, std::string_view path) {
  if ((ops_ & static_cast<unsigned>(op)) == 0) return false;
  if (!pathPart_.empty() && DosUpper(path).find(pathPart_) == std::string::npos) return false;
  ++calls_;
  bool trip = span_ == FaultSpan::kOnce ? calls_ == nth_ : calls_ >= nth_;
  if (trip) fired_ = true;
  return trip;
}

std::string FaultyFileSystem::PathOf(FileId id) const {
  for (const auto& [known, path] : paths_) {
    if (known == id) return path;
  }
  return "";
}

Failure FaultyFileSystem::Open(std::string_view dosPath, OpenMode mode, Create create,
                               FileId* id) {
  if (Trip(FsOp::kOpen, dosPath)) return {code_, ""};
  Failure failure = inner_.Open(dosPath, mode, create, id);
  if (!failure) paths_.emplace_back(*id, std::string(dosPath));
  return failure;
}

Failure FaultyFileSystem::Read(FileId id, uint64_t offset, void* buffer, size_t n,
                               size_t* got) {
  if (Trip(FsOp::kRead, PathOf(id))) return {code_, ""};
  return inner_.Read(id, offset, buffer, n, got);
}

Failure FaultyFileSystem::WriteAt(FileId id, uint64_t offset, const void* data, size_t n) {
  if (Trip(FsOp::kWrite, PathOf(id))) return {code_, ""};
  return inner_.WriteAt(id, offset, data, n);
}

Failure FaultyFileSystem::Append(FileId id, const void* data, size_t n) {
  if (Trip(FsOp::kWrite, PathOf(id))) return {code_, ""};
  return inner_.Append(id, data, n);
}

Failure FaultyFileSystem::Length(FileId id, uint64_t* length) {
  if (Trip(FsOp::kLength, PathOf(id))) return {code_, ""};
  return inner_.Length(id, length);
}

Failure FaultyFileSystem::Remove(std::string_view dosPath) {
  if (Trip(FsOp::kRemove, dosPath)) return {code_, ""};
  return inner_.Remove(dosPath);
}

Failure FaultyFileSystem::CreateTemp(std::string_view dosPath, FileId* id) {
  if (Trip(FsOp::kCreateTemp, dosPath)) return {code_, ""};
  Failure failure = inner_.CreateTemp(dosPath, id);
  if (!failure) paths_.emplace_back(*id, std::string(dosPath));
  return failure;
}

Failure FaultyFileSystem::ReplaceFiles(const std::vector<HostReplacement>& group) {
  std::string finals;
  for (const HostReplacement& r : group) finals += r.final + ";";
  if (Trip(FsOp::kReplace, finals)) return {code_, ""};
  return inner_.ReplaceFiles(group);
}

}  // namespace tamzo
