// SPDX-License-Identifier: MIT
#include "boardgen/out_dir.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "boardgen/board_error.h"

namespace tamzo::boardgen {

namespace fs = std::filesystem;

namespace {

constexpr unsigned kMaxRemoverThreads = 8;

void AddSubtrees(const fs::path& dir, int depth, std::vector<fs::path>& subtrees) {
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (depth > 1 && entry.is_directory() && !entry.is_symlink()) {
      AddSubtrees(entry.path(), depth - 1, subtrees);
    } else {
      subtrees.push_back(entry.path());
    }
  }
}

// A benchmark board holds a quarter of a million files; unlinking them one by one takes
// longer than writing them, so the subtrees go in parallel.
void RemoveTree(const fs::path& dir) {
  std::vector<fs::path> subtrees;
  AddSubtrees(dir, 2, subtrees);
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    std::error_code ignored;
    for (std::size_t i; (i = next++) < subtrees.size();) fs::remove_all(subtrees[i], ignored);
  };
  std::vector<std::thread> pool;
  const unsigned threads =
      std::min(kMaxRemoverThreads, std::max(1u, std::thread::hardware_concurrency()));
  for (unsigned t = 1; t < threads && subtrees.size() > 64; ++t) pool.emplace_back(worker);
  worker();
  for (std::thread& thread : pool) thread.join();
  fs::remove_all(dir);
}

}  // namespace

void PrepareOutDir(const fs::path& out) {
  fs::create_directories(out);
  bool hasEnv = false;
  std::vector<fs::path> driveDirs;
  for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
    const std::string name = entry.path().filename().string();
    if (name == kEnvFileName) {
      hasEnv = true;
    } else if (name.size() == 1 && entry.is_directory() && !entry.is_symlink()) {
      driveDirs.push_back(entry.path());
    } else {
      throw BoardError(out.string() + " holds " + name + ", which boardgen did not write");
    }
  }
  if (!hasEnv && !driveDirs.empty()) {
    throw BoardError(out.string() + " is not empty and holds no " + std::string(kEnvFileName));
  }
  for (const fs::path& dir : driveDirs) RemoveTree(dir);
  fs::remove(out / kEnvFileName);
}

}  // namespace tamzo::boardgen
