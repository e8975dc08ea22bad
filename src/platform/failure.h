#pragma once

#include <string>

namespace tamzo {

/// Failure codes of the error handler, as the board's own tools report them.
enum FailureCode : int {
  kOk = 0,
  kOutOfMemory = 7,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kDeviceIo = 57,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMedia = 72,
  kPathFileAccess = 75,
  kPathNotFound = 76,
  kNotWorkTable = 80,
};

/// What a failed platform operation reports: a failure code and, where the code
/// alone would not tell the sysop what to do, a plain explanation.
struct Failure {
  int code = kOk;
  std::string detail;

  explicit operator bool() const { return code != kOk; }
};

/// The failure code for an operating-system error number (one table for the program).
int FailureCodeForErrno(int err);

}  // namespace tamzo
