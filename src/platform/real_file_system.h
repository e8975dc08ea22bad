// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <memory>
#include <set>

#include "platform/commit_journal.h"
#include "platform/file_system.h"

namespace tamzo {

/// Thrown when a test has the file system abandon a commit after a chosen step, as a
/// run killed there would leave it.
struct CommitAbandoned {};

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
  Failure Size(std::string_view dosPath, uint64_t* size) override;
  Failure GatherFile(std::string_view dosPath, bool sizeOnly, uint64_t offset, size_t maxBytes,
                     GatheredFile* out) override;
  void Offer(std::vector<GatheredFile> files) override;
  Failure StatFile(std::string_view dosPath, struct stat* info) override;
  void DropOffers() override { offers_.clear(); }
  void Close(FileId id) override;
  void CloseAll() override;
  bool Exists(std::string_view dosPath) override;
  Failure Remove(std::string_view dosPath) override;
  Failure CreateTemp(std::string_view dosPath, FileId* id) override;
  HostReplacement FinishTemp(FileId id) override;
  void DiscardTemp(FileId id) override;
  Failure HostPath(std::string_view dosPath, PathPurpose purpose, std::string* host) override;
  Failure ReplaceFiles(const std::vector<HostReplacement>& group, std::string_view journal,
                       size_t* failed = nullptr) override;
  Failure RecoverReplacements(std::string_view journal) override;
  Failure SetCurrentDirectory(std::string_view dosDir) override {
    return paths_.SetCurrentDirectory(dosDir);
  }
  Failure ListFiles(std::string_view dosDir, std::vector<std::string>* names) override {
    return paths_.ListFiles(dosDir, names);
  }
  const DosPathResolver& Paths() const override { return paths_; }

  /// For tests: at the nth step of a commit (a sync, link, rename or removal), stop
  /// as a killed run would, leaving every file as it is, and throw CommitAbandoned.
  void AbandonCommitAtStep(int nth) { abandonAt_ = nth; }
  /// The steps the commits of this file system have taken.
  int CommitSteps() const { return steps_; }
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
    // A file served from what was gathered: its first bytes (all when complete); the
    // file itself is opened only for a read past them.
    std::shared_ptr<const std::string> gathered;
    bool gatheredComplete = false;
  };
  Failure ReadGathered(OpenFile& file, uint64_t offset, void* buffer, size_t n, size_t* got);
  /// Opens the file behind what was gathered, which then reads as any open file.
  Failure OpenGathered(OpenFile& file);
  Failure Lookup(FileId id, OpenFile** file);
  FileId Remember(OpenFile file);
  void Step();
  void Unlink(const std::string& hostPath);
  Failure WriteJournal(const std::string& hostPath, const CommitJournal& journal, bool replace);
  void UndoRenames(const std::vector<HostReplacement>& group, size_t done,
                   const std::vector<std::string>& backups,
                   const std::vector<CommitJournal::File>& files);
  void SweepLeftovers(const std::string& hostDir);

  DosPathResolver paths_;
  RunIdentity run_;
  std::map<FileId, OpenFile> files_;
  FileId next_ = 1;
  std::set<std::string> swept_;
  std::set<std::string> extras_;  // backup links of a commit under way
  std::map<std::pair<bool, std::string>, GatheredFile> offers_;  // by (sizeOnly, DOS name)
  int abandonAt_ = 0;
  int steps_ = 0;
  bool abandoned_ = false;
};

/// Whether another process holds a lock on fd that conflicts with the access.
bool LockConflicts(int fd, OpenMode mode);

}  // namespace tamzo
