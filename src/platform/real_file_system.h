#pragma once

#include <map>

#include "platform/file_system.h"

namespace tamzo {

/// FileSystem on the host's files through POSIX calls.
class RealFileSystem : public FileSystem {
 public:
  RealFileSystem(DriveMap drives, std::string hostCwd);
  ~RealFileSystem() override;

  Failure Open(std::string_view dosPath, OpenMode mode, Create create, FileId* id) override;
  Failure Read(FileId id, uint64_t offset, void* buffer, size_t n, size_t* got) override;
  Failure WriteAt(FileId id, uint64_t offset, const void* data, size_t n) override;
  Failure Append(FileId id, const void* data, size_t n) override;
  Failure Length(FileId id, uint64_t* length) override;
  void Close(FileId id) override;
  void CloseAll() override;
  bool Exists(std::string_view dosPath) override;
  Failure Remove(std::string_view dosPath) override;
  Failure CreateTemp(std::string_view dosPath, FileId* id) override;
  HostReplacement FinishTemp(FileId id) override;
  void DiscardTemp(FileId id) override;
  Failure HostPath(std::string_view dosPath, PathPurpose purpose, std::string* host) override;
  Failure ReplaceFiles(const std::vector<HostReplacement>& group,
                       size_t* failed = nullptr) override;
  void RemoveHost(const std::string& hostPath) override;
  const DosPathResolver& Paths() const override { return paths_; }

 private:
  struct OpenFile {
    int fd = -1;
    bool readOnly = false;
    bool lengthKnown = false;
    uint64_t length = 0;    // for files opened only for reading: measured once
    std::string tempPath;   // set for temporary outputs
    std::string finalPath;  // what a temporary output replaces
  };
  Failure Lookup(FileId id, OpenFile** file);
  FileId Remember(OpenFile file);

  DosPathResolver paths_;
  std::map<FileId, OpenFile> files_;
  FileId next_ = 1;
  unsigned tempSerial_ = 0;
};

/// Whether another process holds a lock on fd that conflicts with the access.
bool LockConflicts(int fd, OpenMode mode);

}  // namespace tamzo
