// SPDX-License-Identifier: MIT
#pragma once

#include <map>

#include "platform/file_system.h"

namespace tamzo {

/// FileSystem on the host's files through POSIX calls. Its files are numbered from 1.
class RealFileSystem : public FileSystem {
 public:
  RealFileSystem(DriveMap drives, std::string hostCwd);
  ~RealFileSystem() override;

  Failure Open(std::string_view dosPath, OpenMode mode, Create create, FileId* id) override;
  Failure Read(FileId id, uint64_t offset, void* buffer, size_t n, size_t* got) override;
  Failure WriteAt(FileId id, uint64_t offset, const void* data, size_t n) override;
  Failure Append(FileId id, const void* data, size_t n) override;
  Failure Length(FileId id, uint64_t* length) override;
  Failure Size(std::string_view dosPath, uint64_t* size) override;
  Failure StatFile(std::string_view dosPath, HostFileInfo* info) override;
  void Close(FileId id) override;
  void CloseAll() override;
  bool Exists(std::string_view dosPath) override;
  Failure Remove(std::string_view dosPath) override;
  Failure CreateTemp(std::string_view dosPath, FileId* id) override;
  HostReplacement FinishTemp(FileId id) override;
  void DiscardTemp(FileId id) override;
  Failure HostPath(std::string_view dosPath, PathPurpose purpose, std::string* host) override;
  Failure CheckWritable(std::string_view dosPath, WriteKind kind) override;
  Failure MakeDirectory(std::string_view dosDir) override;
  Failure SyncHostFile(const std::string& host) override;
  void SyncHostDirectory(const std::string& hostDir) override;
  Failure LinkHost(const std::string& from, const std::string& to) override;
  Failure RenameHost(const std::string& from, const std::string& to) override;
  Failure UnlinkHost(const std::string& host) override;
  Failure InspectHost(const std::string& host, HostFileInfo* info) override;
  Failure ReadHostFile(const std::string& host, size_t limit, std::string* bytes,
                       HostFileInfo* info) override;
  Failure WriteNewHostFile(const std::string& host, std::string_view bytes) override;
  Failure ListHostDirectory(const std::string& hostDir, std::vector<std::string>* names) override;
  Failure StartThread(std::function<void()> body, WorkerThread* thread) override;
  Failure Gather(std::string_view dosPath, bool sizeOnly, uint64_t offset, size_t maxBytes,
                 GatheredFile* out, DosPathResolver::Memo* memo) override;
  Failure OpenGathered(const GatheredFile& gathered, FileId* id) override;
  Failure SetCurrentDirectory(std::string_view dosDir) override {
    return paths_.SetCurrentDirectory(dosDir);
  }
  Failure ListFiles(std::string_view dosDir, std::vector<std::string>* names) override {
    return paths_.ListFiles(dosDir, names);
  }
  Failure ListDirectories(std::string_view dosDir, std::vector<std::string>* names) override {
    return paths_.ListDirectories(dosDir, names);
  }
  RefusedAccess WhyRefused(const std::string& host) override;
  const DosPathResolver& Paths() const override { return paths_; }

  /// For tests: from now on remove nothing, as a run killed at this moment would.
  void Abandon() { abandoned_ = true; }
  /// For tests: every host path the resolver lists or hands out.
  void ObserveHostPaths(std::function<void(const std::string&)> observer) {
    paths_.ObserveHostPaths(std::move(observer));
  }

 private:
  struct OpenFile {
    int fd = -1;
    bool readOnly = false;
    bool lengthKnown = false;
    uint64_t length = 0;    // for files opened only for reading: measured once
    std::string hostPath;   // for messages
    std::string tempPath;   // set for temporary outputs
    std::string finalPath;  // what a temporary output replaces
    unsigned serial = 0;    // of the temporary name
  };
  Failure Lookup(FileId id, OpenFile** file);
  // Gather's two ways: one stat, or the open, lock check and read of the first bytes.
  Failure GatherSize(std::string_view dosPath, GatheredFile* out, DosPathResolver::Memo* memo);
  Failure GatherBytes(std::string_view dosPath, uint64_t offset, size_t maxBytes, GatheredFile* out,
                      DosPathResolver::Memo* memo);
  FileId Remember(OpenFile file);
  void Unlink(const std::string& hostPath);

  DosPathResolver paths_;
  const int64_t pid_;  // of the temporary names
  std::map<FileId, OpenFile> files_;
  FileId next_ = 1;
  bool abandoned_ = false;
};

}  // namespace tamzo
