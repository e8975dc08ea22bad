// SPDX-License-Identifier: MIT
#include "boardgen/host_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "boardgen/board_error.h"

namespace tamzo::boardgen {

namespace {

constexpr std::size_t kMaxWriterThreads = 8;

std::string Cased(std::string_view name, NameCase nameCase) {
  std::string out(name);
  for (char& c : out) {
    if (nameCase == NameCase::kUpper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (nameCase == NameCase::kLower && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

[[noreturn]] void ThrowErrno(const std::string& what, const std::filesystem::path& path) {
  throw BoardError(what + " " + path.string() + ": " + std::strerror(errno));
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) ThrowErrno("cannot create", path);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      ThrowErrno("cannot write", path);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) ThrowErrno("cannot close", path);
}

}  // namespace

HostTree::HostTree(std::filesystem::path root, NameCase nameCase,
                   const std::vector<CaseRule>& rules, std::string runDir)
    : root_(std::move(root)), nameCase_(nameCase), runDir_(std::move(runDir)) {
  for (const CaseRule& rule : rules) {
    const DosPath path = ResolveDosPath(rule.dosPath, runDir_);
    rules_.push_back({DosKey(path.drive, path.components, path.components.size()),
                      path.components.size(), rule.nameCase});
  }
}

// The longest rule that covers the first index+1 components decides their spelling.
std::string HostTree::Spell(const DosPath& path, std::size_t index) const {
  NameCase chosen = nameCase_;
  std::size_t best = 0;
  bool found = false;
  for (const Rule& rule : rules_) {
    if (rule.depth > index + 1 || (found && rule.depth < best)) continue;
    if (DosKey(path.drive, path.components, rule.depth) != rule.key) continue;
    chosen = rule.nameCase;
    best = rule.depth;
    found = true;
  }
  return Cased(path.components[index], chosen);
}

std::filesystem::path HostTree::DriveDir(char drive) const {
  return root_ / std::string(1, static_cast<char>(drive - 'A' + 'a'));
}

std::filesystem::path HostTree::HostPathOf(std::string_view dosPath) const {
  const DosPath path = ResolveDosPath(dosPath, runDir_);
  std::filesystem::path host = DriveDir(path.drive);
  std::string key{path.drive, ':'};
  for (std::size_t i = 0; i < path.components.size(); ++i) {
    key += '\\';
    key += DosUpper(path.components[i]);
    const auto it = placed_.find(key);
    host = it != placed_.end() ? it->second : host / Spell(path, i);
  }
  return host;
}

std::filesystem::path HostTree::Place(const DosPath& path, std::size_t directories) {
  if (std::find(drives_.begin(), drives_.end(), path.drive) == drives_.end()) {
    drives_.push_back(path.drive);
    directories_.push_back(DriveDir(path.drive));
  }
  std::filesystem::path host = DriveDir(path.drive);
  std::string key{path.drive, ':'};
  for (std::size_t i = 0; i < path.components.size(); ++i) {
    key += '\\';
    key += DosUpper(path.components[i]);
    auto [it, inserted] = placed_.try_emplace(key);
    if (inserted) {
      it->second = host / Spell(path, i);
      if (i < directories) directories_.push_back(it->second);
    }
    host = it->second;
  }
  return host;
}

void HostTree::AddDirectory(std::string_view dosPath) {
  const DosPath path = ResolveDosPath(dosPath, runDir_);
  Place(path, path.components.size());
}

void HostTree::AddFile(std::string_view dosPath, std::string bytes) {
  const DosPath path = ResolveDosPath(dosPath, runDir_);
  if (path.components.empty()) throw BoardError("\"" + std::string(dosPath) + "\" names no file");
  const std::string fileKey = DosKey(path.drive, path.components, path.components.size());
  if (const auto it = fileIndex_.find(fileKey); it != fileIndex_.end()) {
    if (files_[it->second].bytes != bytes) {
      throw BoardError(std::string(dosPath) + " is written twice with different contents (" +
                       files_[it->second].dosPath + ")");
    }
    return;
  }
  std::filesystem::path host = Place(path, path.components.size() - 1);
  fileIndex_.emplace(fileKey, files_.size());
  files_.push_back({std::string(dosPath), std::move(host), std::move(bytes)});
}

void HostTree::WriteAll() {
  for (const std::filesystem::path& dir : directories_) {
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) ThrowErrno("cannot create", dir);
  }
  // Creating hundreds of thousands of small files is bound by the file system's per-file
  // cost; files in different directories can be created side by side.
  std::atomic<std::size_t> next{0};
  std::mutex errorMutex;
  std::optional<BoardError> error;
  auto worker = [&] {
    constexpr std::size_t kChunk = 64;
    for (std::size_t start; (start = next.fetch_add(kChunk)) < files_.size();) {
      for (std::size_t i = start; i < std::min(start + kChunk, files_.size()); ++i) {
        try {
          WriteBytes(files_[i].hostPath, files_[i].bytes);
        } catch (const BoardError& e) {
          const std::lock_guard<std::mutex> lock(errorMutex);
          if (!error) error = e;
          next = files_.size();
          return;
        }
        std::string().swap(files_[i].bytes);
      }
    }
  };
  const std::size_t threads = std::clamp<std::size_t>(files_.size() / 1024, 1, kMaxWriterThreads);
  std::vector<std::thread> pool;
  for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (std::thread& thread : pool) thread.join();
  if (error) throw *error;
}

std::vector<std::pair<char, std::filesystem::path>> HostTree::Drives() const {
  std::vector<char> letters = drives_;
  std::sort(letters.begin(), letters.end());
  std::vector<std::pair<char, std::filesystem::path>> drives;
  for (char letter : letters) drives.emplace_back(letter, DriveDir(letter));
  return drives;
}

}  // namespace tamzo::boardgen
