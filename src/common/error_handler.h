// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "common/context.h"
#include "platform/failure.h"

namespace tamzo {

/// Makes a handler the one that failures go to from now on.
void InstallErrorHandler(Context& ctx, HandlerKind kind);

/// Hands a failed operation to the current handler. Returns only when the operation
/// should be attempted again (permission denied, below the retry limit); otherwise it
/// logs, shows and ends the program with the failure code as status.
void HandleFailure(Context& ctx, const Failure& failure);

/// The utilities' own short handler: blue screen with "Error n", status 0, no log.
[[noreturn]] void ShortFormError(Context& ctx, int code);

/// Runs op until it succeeds, handing each failure to the current handler.
template <class Op>
void Attempt(Context& ctx, Op&& op) {
  for (;;) {
    Failure failure = op();
    if (!failure) return;
    HandleFailure(ctx, failure);
  }
}

/// The error log's DOS path for the PCBoard directory of the package configuration.
std::string ErrorLogPath(const Context& ctx);

/// The message and the detail that the handler shows for a failure.
struct FailureText {
  std::string message;
  std::string detail;
};
FailureText DescribeFailure(const Context& ctx, const Failure& failure);

/// Adds a dated entry to the error log for something the run went past (no retry;
/// a log that cannot be written is left alone, the screen says it too).
void LogNotice(Context& ctx, const std::vector<std::string>& lines);

/// Why the host refused a run a file, as the sysop needs it: "Permission denied: C:\PCB
/// (host /srv/pcb) is not writable by user www-data; it belongs to bbs: run tamzo as bbs".
std::string RefusalText(const Context& ctx, const RefusedAccess& why);

/// A failure of a refused host path (EACCES, EPERM, EROFS) with why it was refused in
/// its detail (RefusalText); the failure as given when the host tells nothing.
Failure ExplainRefusal(Context& ctx, const Failure& failure);

/// Notes what ended the run for its line on standard error: the message, the DOS
/// file, the detail and the host path with the system's error text.
void NoteFailureReport(Context& ctx, const std::string& message, const std::string& file,
                       const std::string& detail, const Failure& failure);

/// The line on standard error for a run that ended with a non-zero status.
std::string FailureReportLine(const Context& ctx, int status);

}  // namespace tamzo
