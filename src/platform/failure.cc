// SPDX-License-Identifier: MIT
#include "platform/failure.h"

#include <cerrno>
#include <cstring>

namespace tamzo {

int FailureCodeForErrno(int err) {
  switch (err) {
    case 0:
      return kOk;
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return kPathFileAccess;
    case EAGAIN:
    case EDEADLK:
    case ENOLCK:
      return kPermissionDenied;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EIO:
      return kDeviceIo;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return kBadFileName;
    case ENXIO:
    case ENODEV:
      return kDeviceUnavailable;
    case ENOMEM:
      return kOutOfMemory;
    case ESTALE:
    case ENOTCONN:
    case EHOSTDOWN:
      return kDiskNotReady;
    default:
      return kPathFileAccess;
  }
}

Failure HostFailure(int err, std::string hostPath) {
  return {FailureCodeForErrno(err), "", std::move(hostPath), err};
}

std::string HostText(const Failure& failure) {
  std::string why = failure.sysError != 0 ? std::strerror(failure.sysError) : "";
  if (failure.hostPath.empty()) return why;
  return why.empty() ? failure.hostPath : failure.hostPath + ": " + why;
}

}  // namespace tamzo
