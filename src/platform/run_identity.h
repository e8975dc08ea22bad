// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace tamzo {

/// Who a run is, as written into a commit journal, so that a later run can tell
/// whether the writer still lives: the host, the boot, the process and its start
/// time (a pid can be reused), and a token for the runs that tests make in one
/// process.
struct RunIdentity {
  std::string host;
  std::string boot;
  int64_t pid = 0;
  uint64_t start = 0;
  uint64_t token = 0;
};

/// The identity of a new run of this process.
RunIdentity NewRunIdentity();
/// Whether the run may still be alive: another host's run always may.
bool RunMayBeAlive(const RunIdentity& run);
/// Whether the run was of this machine since its last boot (so device numbers still
/// name the same file systems).
bool OfThisBoot(const RunIdentity& run);
/// Whether a process of this machine exists.
bool ProcessExists(int64_t pid);

/// Run tokens of this process whose runs have not ended (tests run many in one process).
void NoteRunAlive(uint64_t token);
void NoteRunEnded(uint64_t token);

/// Temporary files of this process that a live run still needs; the leftover sweep
/// passes over them. A name that is not listed but carries this process's id was
/// left by an abandoned run of this process.
void NoteLiveTemp(const std::string& hostPath);
void NoteTempGone(const std::string& hostPath);
bool IsLiveTemp(const std::string& hostPath);

}  // namespace tamzo
