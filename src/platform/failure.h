// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <utility>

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
  kCommBufferOverflow = 69,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMedia = 72,
  kPathFileAccess = 75,
  kPathNotFound = 76,
  kNotWorkTable = 80,
};

/// What a failed platform operation reports: a failure code and, where the code
/// alone would not tell the sysop what to do, a plain explanation; where the host was
/// asked, the host path and the system's error number, so a sysop can act on it.
struct Failure {
  Failure() = default;
  Failure(int failureCode, std::string why, std::string host = "", int err = 0)
      : code(failureCode), detail(std::move(why)), hostPath(std::move(host)), sysError(err) {}

  int code = kOk;
  std::string detail;
  std::string hostPath;
  int sysError = 0;

  explicit operator bool() const { return code != kOk; }
};

/// A failure for a system error on a host path.
Failure HostFailure(int err, std::string hostPath);

/// "/host/path: No such file or directory", or what of it is known; empty when neither.
std::string HostText(const Failure& failure);

/// The failure code for an operating-system error number (one table for the program).
int FailureCodeForErrno(int err);

}  // namespace tamzo
