// SPDX-License-Identifier: MIT
#include "common/run_check.h"

#include <utility>

#include "common/error_handler.h"
#include "common/warnings.h"

namespace tamzo {
namespace {

void NoteProblem(Context& ctx, int status, std::string text, const std::string& key) {
  RunCheck& check = *ctx.check;
  if (!check.noted.insert(key).second) return;
  check.problems.push_back({check.conference, std::move(text), status});
}

// Why a file cannot be written: the platform's explanation, else what the failure's
// code means; and the host path with the system's error text.
std::string WriteCause(Context& ctx, const std::string& file, const Failure& refused) {
  ctx.errors.currentFileName = file;
  const Failure failure = ExplainRefusal(ctx, refused);
  std::string cause =
      failure.detail.empty() ? DescribeFailure(ctx, failure).message : failure.detail;
  if (cause.ends_with(':')) cause.pop_back();
  if (!failure.hostPath.empty()) cause += "; host " + HostText(failure);
  return cause;
}

}  // namespace

void NoteCheckedEnd(Context& ctx, int status) {
  std::string text = std::exchange(ctx.errors.failureReport, "");
  if (text.empty()) text = "the run stops here";
  NoteProblem(ctx, status, text, std::to_string(ctx.check->conference) + " " + text);
}

void CheckWritable(Context& ctx, std::string_view dosPath, WriteKind kind) {
  const std::string file(dosPath);
  const Failure failure = ctx.fs.CheckWritable(file, kind);
  if (!failure) return;
  // Files of one directory that cannot be written are one problem.
  const std::string cause = WriteCause(ctx, file, failure);
  const std::string text = cause.find(file) == std::string::npos ? file + ": " + cause : cause;
  const std::string key = failure.hostPath.empty() ? text : failure.hostPath;
  NoteProblem(ctx, failure.code, text, key + " " + std::to_string(failure.code));
}

void CheckLogWritable(Context& ctx) {
  const std::string log = ErrorLogPath(ctx);
  const Failure failure = ctx.fs.CheckWritable(log, WriteKind::kInPlace);
  if (!failure) return;
  Warn(ctx, log,
       WriteCause(ctx, log, failure) +
           "; a run goes on without its error log, but one that fails cannot log why");
}

}  // namespace tamzo
