// SPDX-License-Identifier: MIT
// Why the host refused a path: the checks that a message needs to name the file or
// directory, the permission it lacks, the run's user and the owner.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <vector>

#include "platform/real_file_system.h"

namespace tamzo {
namespace {

std::string AccountName(uid_t uid) {
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
    return found->pw_name;
  }
  return "uid " + std::to_string(uid);
}

bool Allows(const std::string& host, int mode) {
  return faccessat(AT_FDCWD, host.c_str(), mode, AT_EACCESS) == 0;
}

std::string ParentOf(const std::string& host) {
  size_t slash = host.find_last_of('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : host.substr(0, slash);
}

// What the path that stat could reach does not allow. Where the name itself was
// reached it is the target; else a name below it was to be found or made.
std::string RefusedPermission(const std::string& reached, bool directory, bool isTarget) {
  if (directory && !Allows(reached, X_OK)) return "searchable";
  const bool read = Allows(reached, R_OK), write = Allows(reached, W_OK);
  if (!isTarget) return write ? "" : "writable";
  if (!read && !write) return "readable or writable";
  return !read ? "readable" : !write ? "writable" : "";
}

}  // namespace

RefusedAccess RealFileSystem::WhyRefused(const std::string& host) {
  RefusedAccess why;
  why.user = AccountName(geteuid());
  // A missing name, or one below a directory that may not be searched: the nearest
  // directory above that stat reaches.
  std::string reached = host;
  struct stat info {};
  while (!reached.empty() && stat(reached.c_str(), &info) != 0) reached = ParentOf(reached);
  if (reached.empty()) return why;
  struct statvfs volume {};
  why.readOnlyFileSystem =
      statvfs(reached.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0;
  why.directory = S_ISDIR(info.st_mode);
  why.refused = RefusedPermission(reached, why.directory, reached == host);
  // Root passes every permission check here, yet a share may still refuse it: what is
  // refused to the name is then told by whether it was there.
  if (why.refused.empty() && !why.readOnlyFileSystem) {
    if (reached == host) return why;
    why.refused = "writable";
  }
  why.host = reached;
  why.owner = AccountName(info.st_uid);
  return why;
}

}  // namespace tamzo
