// SPDX-License-Identifier: MIT
#include "platform/run_identity.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "platform/mutex.h"

namespace tamzo {
namespace {

// The runs of this process that are alive, and the temporary files they still need.
struct Registry {
  Mutex mutex;
  std::set<uint64_t> runs TAMZO_GUARDED_BY(mutex);
  std::set<std::string> temps TAMZO_GUARDED_BY(mutex);
};
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "localhost";
  return name;
}

std::string BootId() {
  std::ifstream in("/proc/sys/kernel/random/boot_id");
  std::string id;
  std::getline(in, id);
  return id;
}

// Field 22 of /proc/PID/stat: when the process started, in clock ticks after boot.
uint64_t StartTime(int64_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = stat.rfind(')');  // the command name may hold blanks and parentheses
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 22) {
      uint64_t ticks = 0;
      auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), ticks);
      return error == std::errc() && end == field.data() + field.size() ? ticks : 0;
    }
  }
  return 0;
}

}  // namespace

RunIdentity NewRunIdentity() {
  RunIdentity run;
  run.host = HostName();
  run.boot = BootId();
  run.pid = getpid();
  run.start = StartTime(run.pid);
  std::random_device random;
  run.token = (static_cast<uint64_t>(random()) << 32) ^ random();
  return run;
}

bool ProcessExists(int64_t pid) {
  if (pid <= 0) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool OfThisBoot(const RunIdentity& run) {
  return run.host == HostName() && run.boot == BootId();
}

bool RunMayBeAlive(const RunIdentity& run) {
  if (run.host != HostName()) return true;
  if (run.boot != BootId() || !ProcessExists(run.pid)) return false;
  if (run.start != 0 && StartTime(run.pid) != run.start) return false;  // pid reused
  if (run.pid != getpid()) return true;
  Registry& registry = TheRegistry();
  MutexLock lock(registry.mutex);
  return registry.runs.count(run.token) != 0;
}

void NoteRunAlive(uint64_t token) {
  Registry& registry = TheRegistry();
  MutexLock lock(registry.mutex);
  registry.runs.insert(token);
}

void NoteRunEnded(uint64_t token) {
  Registry& registry = TheRegistry();
  MutexLock lock(registry.mutex);
  registry.runs.erase(token);
}

void NoteLiveTemp(const std::string& hostPath) {
  Registry& registry = TheRegistry();
  MutexLock lock(registry.mutex);
  registry.temps.insert(hostPath);
}

void NoteTempGone(const std::string& hostPath) {
  Registry& registry = TheRegistry();
  MutexLock lock(registry.mutex);
  registry.temps.erase(hostPath);
}

bool IsLiveTemp(const std::string& hostPath) {
  Registry& registry = TheRegistry();
  MutexLock lock(registry.mutex);
  return registry.temps.count(hostPath) != 0;
}

}  // namespace tamzo
