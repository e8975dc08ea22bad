#include "platform/failure.h"

#include <cerrno>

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

}  // namespace tamzo
