// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system_wrapper.h"

namespace tamzo {

/// A file system with files gathered ahead: worker threads take what the operations of
/// the main thread will read (Gather, which goes on to the file system below), the main
/// thread offers it just before those operations (Offer), and the next Size, or Open
/// for reading and its reads, of each offered file are served from it, once (a read
/// past what was gathered, or a length not taken with it, opens the file after all).
/// Everything else goes on to the file system below; its handles are numbered apart
/// from those below. main stacks it on RealFileSystem, and the scan then takes the
/// workers' finished counts in place of its own operations; where a wrapper stands
/// above it (the fault seam in tests), the scan performs every operation itself, served
/// from what was gathered, so faults trip in the scan's order with threads or without
/// (Context::ScanGathering).
class GatheringFileSystem : public FileSystemWrapper {
 public:
  explicit GatheringFileSystem(FileSystem& target) : FileSystemWrapper(target) {}

  /// Serves the next Size or Open for reading of these files from what was gathered,
  /// once each; DropOffers forgets what was not used.
  void Offer(std::vector<GatheredFile> files);
  void DropOffers() { offers_.clear(); }

  Failure Open(std::string_view dosPath, OpenMode mode, Create create, FileId* id) override;
  Failure Read(FileId id, uint64_t offset, void* buffer, size_t n, size_t* got) override;
  Failure WriteAt(FileId id, uint64_t offset, const void* data, size_t n) override;
  Failure Append(FileId id, const void* data, size_t n) override;
  Failure Length(FileId id, uint64_t* length) override;
  Failure Size(std::string_view dosPath, uint64_t* size) override;
  void Close(FileId id) override;
  void CloseAll() override;

 private:
  // A file opened from what was gathered: its first bytes (all when complete); the file
  // itself is opened only for a read past them, or to measure it, and then reads as
  // any open file.
  struct Served {
    GatheredFile gathered;
    FileId opened = 0;  // of the real file system, once opened
  };
  Served* Find(FileId id);
  /// The real file's handle behind a served file, opened the first time it is needed.
  Failure Opened(Served& file, FileId* id);

  std::map<std::pair<bool, std::string>, GatheredFile> offers_;  // by (sizeOnly, DOS name)
  std::map<FileId, Served> served_;
  // Apart from the real file system's own, which are numbered from 1.
  FileId next_ = FileId{1} << 30;
};

}  // namespace tamzo
