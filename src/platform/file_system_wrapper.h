// SPDX-License-Identifier: MIT
#pragma once

#include <utility>

#include "platform/file_system.h"

namespace tamzo {

/// A FileSystem that forwards every call to another one: the base of the file systems
/// that change a few operations of another (the fault seam, the gathered files), which
/// override only those.
class FileSystemWrapper : public FileSystem {
 public:
  explicit FileSystemWrapper(FileSystem& target) : target_(target) {}

  /// The file system that the calls go on to.
  FileSystem& Target() const { return target_; }

  Failure Open(std::string_view dosPath, OpenMode mode, Create create, FileId* id) override {
    return target_.Open(dosPath, mode, create, id);
  }
  Failure Read(FileId id, uint64_t offset, void* buffer, size_t n, size_t* got) override {
    return target_.Read(id, offset, buffer, n, got);
  }
  Failure WriteAt(FileId id, uint64_t offset, const void* data, size_t n) override {
    return target_.WriteAt(id, offset, data, n);
  }
  Failure Append(FileId id, const void* data, size_t n) override {
    return target_.Append(id, data, n);
  }
  Failure Length(FileId id, uint64_t* length) override { return target_.Length(id, length); }
  Failure Size(std::string_view dosPath, uint64_t* size) override {
    return target_.Size(dosPath, size);
  }
  void Close(FileId id) override { target_.Close(id); }
  void CloseAll() override { target_.CloseAll(); }
  bool Exists(std::string_view dosPath) override { return target_.Exists(dosPath); }
  Failure Remove(std::string_view dosPath) override { return target_.Remove(dosPath); }

  Failure CreateTemp(std::string_view dosPath, FileId* id) override {
    return target_.CreateTemp(dosPath, id);
  }
  HostReplacement FinishTemp(FileId id) override { return target_.FinishTemp(id); }
  void DiscardTemp(FileId id) override { target_.DiscardTemp(id); }

  Failure SyncHostFile(const std::string& host) override { return target_.SyncHostFile(host); }
  void SyncHostDirectory(const std::string& hostDir) override {
    target_.SyncHostDirectory(hostDir);
  }
  Failure LinkHost(const std::string& from, const std::string& to) override {
    return target_.LinkHost(from, to);
  }
  Failure RenameHost(const std::string& from, const std::string& to) override {
    return target_.RenameHost(from, to);
  }
  Failure UnlinkHost(const std::string& host) override { return target_.UnlinkHost(host); }
  Failure InspectHost(const std::string& host, HostFileInfo* info) override {
    return target_.InspectHost(host, info);
  }
  Failure ReadHostFile(const std::string& host, size_t limit, std::string* bytes,
                       HostFileInfo* info) override {
    return target_.ReadHostFile(host, limit, bytes, info);
  }
  Failure WriteNewHostFile(const std::string& host, std::string_view bytes) override {
    return target_.WriteNewHostFile(host, bytes);
  }
  Failure ListHostDirectory(const std::string& hostDir, std::vector<std::string>* names) override {
    return target_.ListHostDirectory(hostDir, names);
  }

  Failure StartThread(std::function<void()> body, WorkerThread* thread) override {
    return target_.StartThread(std::move(body), thread);
  }
  Failure Gather(std::string_view dosPath, bool sizeOnly, uint64_t offset, size_t maxBytes,
                 GatheredFile* out, DosPathResolver::Memo* memo) override {
    return target_.Gather(dosPath, sizeOnly, offset, maxBytes, out, memo);
  }
  Failure OpenGathered(const GatheredFile& file, FileId* id) override {
    return target_.OpenGathered(file, id);
  }
  Failure HostPath(std::string_view dosPath, PathPurpose purpose, std::string* host) override {
    return target_.HostPath(dosPath, purpose, host);
  }
  Failure CheckWritable(std::string_view dosPath, WriteKind kind) override {
    return target_.CheckWritable(dosPath, kind);
  }
  bool ShareInstalled() const override { return target_.ShareInstalled(); }
  Failure StatFile(std::string_view dosPath, HostFileInfo* info) override {
    return target_.StatFile(dosPath, info);
  }
  RefusedAccess WhyRefused(const std::string& host) override { return target_.WhyRefused(host); }
  Failure MakeDirectory(std::string_view dosDir) override { return target_.MakeDirectory(dosDir); }
  Failure SetCurrentDirectory(std::string_view dosDir) override {
    return target_.SetCurrentDirectory(dosDir);
  }
  Failure ListFiles(std::string_view dosDir, std::vector<std::string>* names) override {
    return target_.ListFiles(dosDir, names);
  }
  Failure ListDirectories(std::string_view dosDir, std::vector<std::string>* names) override {
    return target_.ListDirectories(dosDir, names);
  }
  const DosPathResolver& Paths() const override { return target_.Paths(); }

 private:
  FileSystem& target_;
};

}  // namespace tamzo
