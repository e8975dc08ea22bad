// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system_wrapper.h"

namespace tamzo {

/// The operations a fault can be armed on; combined with |.
enum class FsOp : unsigned {
  kOpen = 1 << 0,
  kRead = 1 << 1,
  kWrite = 1 << 2,  ///< WriteAt and Append
  kLength = 1 << 3,
  kRemove = 1 << 4,
  kCreateTemp = 1 << 5,
  kReplace = 1 << 6,  ///< the commit's first step: syncing a file it puts in place
  kSize = 1 << 7,
  kAll = 0xFF,  ///< the operations above
  // The commit's other primitives, each on its own; never armed by kAll.
  kSyncDirectory = 1 << 8,
  kLink = 1 << 11,
  kRename = 1 << 12,
  kUnlink = 1 << 13,
  kInspect = 1 << 14,
  kReadHost = 1 << 15,   ///< ReadHostFile: the journal's read
  kWriteHost = 1 << 16,  ///< WriteNewHostFile: the journal's write
  kListHost = 1 << 17,   ///< ListHostDirectory: the sweep's listing
  /// All of them.
  kCommitStep =
      kSyncDirectory | kLink | kRename | kUnlink | kInspect | kReadHost | kWriteHost | kListHost,
  kStartThread = 1 << 9,  ///< a worker thread's start; armed on its own
  kList = 1 << 10,        ///< ListFiles, ListDirectories; armed on its own, never by kAll
};

constexpr FsOp operator|(FsOp a, FsOp b) {
  return static_cast<FsOp>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

/// How long an armed fault lasts.
enum class FaultSpan { kOnce, kFromThenOn };

/// A FileSystem that passes every call to another one and fails the Nth call of the
/// chosen operations with a chosen code; tests sweep N over a run. It overrides only
/// the operations it can fail.
class FaultyFileSystem : public FileSystemWrapper {
 public:
  explicit FaultyFileSystem(FileSystem& inner) : FileSystemWrapper(inner) {}

  /// Fails the nth (from 1) matching call; only calls whose DOS path contains
  /// pathPart count (handles remember the path they were opened with).
  void Arm(FsOp ops, int nth, int code, FaultSpan span = FaultSpan::kOnce,
           std::string pathPart = "");
  /// Arms one more fault beside those armed before; each counts its own calls, and
  /// the first one armed wins when two trip on the same call.
  void ArmAlso(FsOp ops, int nth, int code, FaultSpan span = FaultSpan::kOnce,
               std::string pathPart = "");
  /// Calls matching the first armed fault since Arm.
  int Calls() const { return faults_.empty() ? 0 : faults_.front().calls; }
  /// Whether an armed fault has fired.
  bool Fired() const;
  /// Runs action whenever an armed fault fires, before the call would go on; a fault
  /// armed with code 0 (kOk) then lets the call through, so a test can act at an
  /// exact point of a run.
  void OnFire(std::function<void()> action) { action_ = std::move(action); }
  /// Makes the file-sharing service missing, for the start-up check.
  void SetShareInstalled(bool installed) { shareInstalled_ = installed; }

  // Gathering ahead (GatheringFileSystem, below this one) is not faulted: faults trip on
  // the operations that use what was gathered, in the scan's order, so a sweep is the
  // same with threads or not.
  Failure Open(std::string_view dosPath, OpenMode mode, Create create, FileId* id) override;
  Failure Read(FileId id, uint64_t offset, void* buffer, size_t n, size_t* got) override;
  Failure WriteAt(FileId id, uint64_t offset, const void* data, size_t n) override;
  Failure Append(FileId id, const void* data, size_t n) override;
  Failure Length(FileId id, uint64_t* length) override;
  Failure Size(std::string_view dosPath, uint64_t* size) override;
  Failure Remove(std::string_view dosPath) override;
  Failure CreateTemp(std::string_view dosPath, FileId* id) override;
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
  Failure ListFiles(std::string_view dosDir, std::vector<std::string>* names) override;
  Failure ListDirectories(std::string_view dosDir, std::vector<std::string>* names) override;
  bool ShareInstalled() const override {
    return shareInstalled_ && FileSystemWrapper::ShareInstalled();
  }

 private:
  struct Fault {
    unsigned ops;
    int nth;
    int code;
    FaultSpan span;
    std::string pathPart;
    int calls = 0;
    bool fired = false;
  };
  /// The code to fail the call with, 0 when it passes.
  int Trip(FsOp op, std::string_view path);
  std::string PathOf(FileId id) const;

  std::vector<Fault> faults_;
  std::vector<std::pair<FileId, std::string>> paths_;
  std::function<void()> action_;
  bool shareInstalled_ = true;
};

}  // namespace tamzo
