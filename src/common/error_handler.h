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

/// Cuts text to width, keeping its end (the file name of a long path).
std::string KeepEnd(const std::string& text, size_t width);

/// The host path and the system's error text of a failure, cut to width keeping the
/// error text whole and the end of the path.
std::string HostLine(const Failure& failure, size_t width);

/// Notes what ended the run for its line on standard error: the message, the DOS
/// file, the detail and the host path with the system's error text.
void NoteFailureReport(Context& ctx, const std::string& message, const std::string& file,
                       const std::string& detail, const Failure& failure);

/// The line on standard error for a run that ended with a non-zero status.
std::string FailureReportLine(const Context& ctx, int status);

}  // namespace tamzo
