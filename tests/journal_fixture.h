// SPDX-License-Identifier: MIT
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/commit_journal.h"

namespace tamzo::testing {

/// What a commit journal records of the file at a host path (zeros when missing).
inline CommitJournal::Identity IdentityOf(const std::filesystem::path& host) {
  struct stat info {};
  if (lstat(host.c_str(), &info) != 0) return {};
  return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
          static_cast<uint64_t>(info.st_size)};
}

/// A process of this machine that is certainly not running.
inline pid_t DeadPid() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

}  // namespace tamzo::testing
