// SPDX-License-Identifier: MIT
#include "platform/gathering_file_system.h"

#include <algorithm>
#include <cstring>

#include "platform/program_end.h"

namespace tamzo {

void GatheringFileSystem::Offer(std::vector<GatheredFile> files) {
  for (GatheredFile& file : files) {
    auto key = std::make_pair(file.sizeOnly, DosUpper(file.dosPath));
    offers_.insert_or_assign(std::move(key), std::move(file));
  }
}

GatheringFileSystem::Served* GatheringFileSystem::Find(FileId id) {
  auto found = served_.find(id);
  return found == served_.end() ? nullptr : &found->second;
}

Failure GatheringFileSystem::Opened(Served& file, FileId* id) {
  if (file.opened == 0) {
    if (Failure failure = Target().OpenGathered(file.gathered, &file.opened)) {
      return failure;
    }
    file.gathered.bytes.clear();
  }
  *id = file.opened;
  return {};
}

Failure GatheringFileSystem::Open(std::string_view dosPath, OpenMode mode, Create create,
                                  FileId* id) {
  auto offered = mode == OpenMode::kRead && create == Create::kNo
                     ? offers_.find({false, DosUpper(dosPath)})
                     : offers_.end();
  if (offered == offers_.end()) return FileSystemWrapper::Open(dosPath, mode, create, id);
  ThrowIfInterrupted();
  *id = next_++;
  served_.emplace(*id, Served{std::move(offered->second)});
  offers_.erase(offered);
  return {};
}

Failure GatheringFileSystem::Read(FileId id, uint64_t offset, void* buffer, size_t n, size_t* got) {
  Served* file = Find(id);
  if (!file) return FileSystemWrapper::Read(id, offset, buffer, n, got);
  ThrowIfInterrupted();
  const std::string& bytes = file->gathered.bytes;
  if (file->opened == 0 && (file->gathered.complete || offset + n <= bytes.size())) {
    size_t from = static_cast<size_t>(std::min<uint64_t>(offset, bytes.size()));
    *got = std::min(n, bytes.size() - from);
    std::memcpy(buffer, bytes.data() + from, *got);
    return {};
  }
  // A read past what was gathered opens the file after all.
  FileId opened = 0;
  if (Failure failure = Opened(*file, &opened)) return failure;
  return FileSystemWrapper::Read(opened, offset, buffer, n, got);
}

// Files served from what was gathered are opened for reading only.
Failure GatheringFileSystem::WriteAt(FileId id, uint64_t offset, const void* data, size_t n) {
  if (Find(id)) return {kBadFileNameOrNumber, ""};
  return FileSystemWrapper::WriteAt(id, offset, data, n);
}

Failure GatheringFileSystem::Append(FileId id, const void* data, size_t n) {
  if (Find(id)) return {kBadFileNameOrNumber, ""};
  return FileSystemWrapper::Append(id, data, n);
}

Failure GatheringFileSystem::Length(FileId id, uint64_t* length) {
  Served* file = Find(id);
  if (!file) return FileSystemWrapper::Length(id, length);
  if (file->gathered.sizeKnown) {
    *length = file->gathered.size;
    return {};
  }
  FileId opened = 0;  // measured after all
  if (Failure failure = Opened(*file, &opened)) return failure;
  return FileSystemWrapper::Length(opened, length);
}

Failure GatheringFileSystem::Size(std::string_view dosPath, uint64_t* size) {
  auto offered = offers_.find({true, DosUpper(dosPath)});
  if (offered == offers_.end()) return FileSystemWrapper::Size(dosPath, size);
  ThrowIfInterrupted();
  *size = offered->second.size;
  offers_.erase(offered);
  return {};
}

void GatheringFileSystem::Close(FileId id) {
  auto found = served_.find(id);
  if (found == served_.end()) return FileSystemWrapper::Close(id);
  if (found->second.opened != 0) FileSystemWrapper::Close(found->second.opened);
  served_.erase(found);
}

void GatheringFileSystem::CloseAll() {
  served_.clear();
  FileSystemWrapper::CloseAll();
}

}  // namespace tamzo
