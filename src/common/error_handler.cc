// SPDX-License-Identifier: MIT
#include "common/error_handler.h"

#include <cstdio>
#include <cstring>

#include "common/files.h"
#include "common/screens.h"
#include "common/text_utils.h"
#include "common/waits.h"
#include "platform/program_end.h"

namespace tamzo {
namespace {

constexpr int kRetryLimit = 40;
constexpr unsigned kTenSeconds = 182;
constexpr unsigned kFiveSeconds = 91;
constexpr int kPermissionWindow = 7;
constexpr size_t kBoxWidth = 56;

std::string LocationText(const Context& ctx) {
  return "Error Code 0:" + std::to_string(ctx.errors.errorLocation);
}

std::string TwoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n % 100);
  return text;
}

std::string DateLine(Context& ctx) {
  DateTime now = ctx.clock.Now();
  return TwoDigits(now.month) + "-" + TwoDigits(now.day) + "-" + TwoDigits(now.year) + " (" +
         TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ") Korvath v1.0";
}

// A failure while the handler itself works is not handled again: the run stops at
// once, saying what failed.
[[noreturn]] void HandlerFailed(Context& ctx, const std::string& what, const Failure& original) {
  CloseAllFiles(ctx);
  TextScreen& screen = ctx.console.Screen();
  screen.SetColor(15, 0);
  screen.Locate(23, 1);
  screen.Print("Error handler failed: " + what, true);
  const std::string message = DescribeFailure(ctx, original).message;
  screen.Print("while reporting: " + message + " " + ctx.errors.currentFileName, true);
  NoteFailureReport(ctx, message, ctx.errors.currentFileName, "error handler failed: " + what,
                    original);
  throw ProgramEnd{original.code != 0 ? original.code : 1};
}

// The error log, open only while the handler writes to it.
class ErrorLog {
 public:
  ErrorLog(Context& ctx, const Failure& original) : ctx_(ctx), original_(original) {
    path_ = ErrorLogPath(ctx);
    Failure failure = ctx.fs.Open(path_, OpenMode::kAppend, Create::kYes, &id_);
    if (failure) {
      // The detail says what to do, e.g. which drive to map.
      std::string why = DescribeFailure(ctx, failure).message;
      if (!failure.detail.empty()) why += "; " + failure.detail;
      HandlerFailed(ctx, "cannot open the error log " + path_ + " (" + why + ")", original);
    }
  }
  ~ErrorLog() { Close(); }
  ErrorLog(const ErrorLog&) = delete;
  ErrorLog& operator=(const ErrorLog&) = delete;

  void Line(const std::string& text) {
    std::string line = text + "\r\n";
    if (ctx_.fs.Append(id_, line.data(), line.size())) {
      Close();
      HandlerFailed(ctx_, "cannot write the error log " + path_, original_);
    }
  }
  void Close() {
    if (id_ != 0) ctx_.fs.Close(id_);
    id_ = 0;
  }

 private:
  Context& ctx_;
  const Failure& original_;
  std::string path_;
  FileId id_ = 0;
};

void PrintAt(Context& ctx, int row, int col, const std::string& text) {
  TextScreen& screen = ctx.console.Screen();
  screen.Locate(row, col);
  screen.Print(text, false);
}

void DrawErrorBox(Context& ctx) {
  ctx.console.Screen().SetColor(4, 7);
  const std::string rule24(24, '\xC4');
  PrintAt(ctx, 10, 10, "\xDA" + rule24 + " Error! " + std::string(26, '\xC4') + "\xBF");
  for (int row = 11; row <= 16; ++row)
    PrintAt(ctx, row, 10, "\xB3" + std::string(58, ' ') + "\xB3");
  PrintAt(ctx, 17, 10, "\xC0" + std::string(58, '\xC4') + "\xD9");
}

void EndScreen(Context& ctx) {
  ctx.console.Screen().SetColor(15, 0);
  ctx.console.Screen().Locate(23, 1);
}

// Failures whose texts give only the location (a full disk, a device error) name the
// file they happened to as well.
bool NamesFileSeparately(const Context& ctx, const Failure& failure, const FailureText& text) {
  if (ctx.errors.currentFileName.empty() || failure.code == kOutOfMemory) return false;
  return text.message.find(ctx.errors.currentFileName) == std::string::npos &&
         text.detail.find(ctx.errors.currentFileName) == std::string::npos;
}

// The platform's own explanation, where the box's detail line does not already give it.
std::string ExtraDetail(const Failure& failure, const FailureText& text) {
  if (failure.detail.empty() || text.detail == failure.detail) return "";
  return failure.detail;
}

[[noreturn]] void GeneralPath(Context& ctx, const Failure& failure, ErrorLog& log,
                              const FailureText& text) {
  const bool nameFile = NamesFileSeparately(ctx, failure, text);
  const std::string extra = ExtraDetail(failure, text);
  const std::string host = HostText(failure);
  const bool hasFile = !ctx.errors.currentFileName.empty() && failure.code != kOutOfMemory;
  log.Line(text.message);
  if (hasFile) log.Line("  File: " + ctx.errors.currentFileName);
  if (!extra.empty()) log.Line("  " + extra);
  if (!host.empty()) log.Line("  Host: " + host);
  log.Line("  " + LocationText(ctx));
  log.Close();
  Sound(ctx, 1000, 2);
  Sound(ctx, 300, 1);
  Sound(ctx, 1000, 3);
  DrawErrorBox(ctx);
  ctx.console.Screen().SetColor(0, 7);
  PrintAt(ctx, 12, 12, text.message);
  if (nameFile) PrintAt(ctx, 13, 12, KeepEnd("File: " + ctx.errors.currentFileName, kBoxWidth));
  if (!extra.empty()) PrintAt(ctx, 14, 12, KeepEnd(extra, kBoxWidth));
  PrintAt(ctx, 15, 12, text.detail);
  if (!host.empty()) PrintAt(ctx, 16, 12, HostLine(failure, kBoxWidth));
  // Where the box's detail line is the platform's explanation (an unmapped drive), the
  // line on standard error needs it too.
  const std::string cause = extra.empty() && text.detail == failure.detail ? failure.detail : extra;
  NoteFailureReport(ctx, text.message, hasFile ? ctx.errors.currentFileName : "", cause, failure);
  PauseToRead(ctx, kTenSeconds);
  CloseAllFiles(ctx);
  EndScreen(ctx);
  throw ProgramEnd{failure.code};
}

void PermissionPath(Context& ctx, const Failure& failure, ErrorLog& log) {
  int16_t& count = ctx.errors.retryCount[static_cast<int>(ctx.errors.handler)];
  TextWindows& w = ctx.windows;
  w.OpenTextWindow(kPermissionWindow, {14, 12, 19, 68, 0, 7, 4, 7, 15, " Error !"});
  auto print = [&](int row, int fore, const std::string& text) {
    w.SetTextWindowColor(fore, 7);
    w.LocateInTextWindow(row, 2);
    w.PrintInTextWindow(kPrintStay, text);
  };
  print(1, 4, "  Permission denied opening file :");
  print(2, 4, "  " + ctx.errors.currentFileName);
  print(4, 0, "  " + LocationText(ctx));
  w.DrawTextWindowDivider(3);
  if (count == 1) {
    log.Line("  Permission denied opening file :");
    log.Line("  " + ctx.errors.currentFileName);
    log.Line("");
  }
  if (count < kRetryLimit) {
    std::string retry = "  ReTry #" + std::to_string(count + 1) + " in 5 Seconds";
    print(6, 0, retry);
    log.Line(retry);
    log.Close();
    WaitTicksOrKey(ctx, kFiveSeconds);
    ++count;
    w.CloseTextWindow(kPermissionWindow);
    return;
  }
  std::string abort = "  Tried" + NumberForm(count) + " Times.  Aborting.";
  print(6, 0, abort);
  log.Line(abort);
  if (!failure.detail.empty()) log.Line("  " + failure.detail);
  if (!failure.hostPath.empty()) log.Line("  Host: " + failure.hostPath);
  log.Close();
  Sound(ctx, 1000, 1.5);
  Sound(ctx, 100, 0.5);
  NoteFailureReport(
      ctx, "Permission denied opening file, still locked after" + NumberForm(count) + " tries:",
      ctx.errors.currentFileName, failure.detail, failure);
  PauseToRead(ctx, kTenSeconds);
  CloseAllFiles(ctx);
  w.CloseTextWindow(kPermissionWindow);
  EndScreen(ctx);
  // Nothing was written: a run that gave up on a locked file has failed.
  throw ProgramEnd{kPermissionDenied};
}

}  // namespace

void InstallErrorHandler(Context& ctx, HandlerKind kind) {
  ctx.errors.handler = kind;
}

std::string ErrorLogPath(const Context& ctx) {
  std::string dir = TrimBlanks(ctx.package.PcbDir());
  if (dir.size() <= 2) return "\\TAMZO.ERR";
  return dir + "\\TAMZO.ERR";
}

FailureText DescribeFailure(const Context& ctx, const Failure& failure) {
  const std::string& file = ctx.errors.currentFileName;
  std::string location = LocationText(ctx);
  switch (failure.code) {
    case kOutOfMemory:
      return {"Out of memory", "Str=0*Left=0*Stack=0"};
    case kBadFileNameOrNumber:
    case kFileNotFound:
      return {"File not found:", file};
    case kDeviceIo:
      return {"Device i/o error", location};
    case kDiskFull:
      return {"Disk full", location};
    case kBadFileName:
      return {"Bad file name: ", file};
    case kTooManyFiles:
      return {"Too many files open", location};
    case kDeviceUnavailable:
      return {"Device unavailable", failure.detail};
    case kCommBufferOverflow:
      return {"Communication-buffer overflow", ""};
    case kDiskNotReady:
      return {"Disk not ready", location};
    case kDiskMedia:
      return {"Disk-media error", location};
    case kPathFileAccess:
    case kPathNotFound:
      return {"Path/file access error opening:", file};
    case kNotWorkTable:
      return {"Not a Korvath work table:", file};
    default:
      return {"Misc Error = " + NumberForm(failure.code), location};
  }
}

void HandleFailure(Context& ctx, const Failure& failure) {
  DrawPutOff(ctx);
  if (ctx.errors.inHandler) HandlerFailed(ctx, DescribeFailure(ctx, failure).message, failure);
  ctx.errors.inHandler = true;
  struct Leave {
    Context& ctx;
    ~Leave() { ctx.errors.inHandler = false; }
  } leave{ctx};
  ErrorLog log(ctx, failure);
  if (ctx.errors.retryCount[static_cast<int>(ctx.errors.handler)] <= 1) {
    log.Line(" 0 ");
    log.Line(DateLine(ctx));
  }
  if (failure.code == kPermissionDenied) {
    PermissionPath(ctx, failure, log);
    return;
  }
  GeneralPath(ctx, failure, log, DescribeFailure(ctx, failure));
}

void ShortFormError(Context& ctx, int code) {
  TextScreen& screen = ctx.console.Screen();
  screen.SetColor(14, 1);
  screen.Clear();
  screen.Print("Error " + PrintedNumber(code), false);
  screen.SetColor(15, 1);
  CloseAllFiles(ctx);
  throw ProgramEnd{0};
}

void LogNotice(Context& ctx, const std::vector<std::string>& lines) {
  FileId id = 0;
  if (ctx.fs.Open(ErrorLogPath(ctx), OpenMode::kAppend, Create::kYes, &id)) return;
  std::string text = " 0 \r\n" + DateLine(ctx) + "\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  ctx.fs.Append(id, text.data(), text.size());
  ctx.fs.Close(id);
}

std::string KeepEnd(const std::string& text, size_t width) {
  if (text.size() <= width) return text;
  if (width <= 3) return text.substr(text.size() - width);
  return "..." + text.substr(text.size() - (width - 3));
}

std::string HostLine(const Failure& failure, size_t width) {
  std::string why = failure.sysError != 0 ? std::strerror(failure.sysError) : "";
  if (failure.hostPath.empty()) return why.substr(0, width);
  if (why.empty()) return KeepEnd(failure.hostPath, width);
  std::string tail = ": " + why;
  if (tail.size() + 8 > width) return KeepEnd(failure.hostPath, width);
  return KeepEnd(failure.hostPath, width - tail.size()) + tail;
}

void NoteFailureReport(Context& ctx, const std::string& message, const std::string& file,
                       const std::string& detail, const Failure& failure) {
  std::string line = TrimBlanks(message);
  if (!file.empty() && line.find(file) == std::string::npos) {
    line += (!line.empty() && line.back() == ':' ? " " : ": ") + file;
  }
  if (!detail.empty()) line += "; " + detail;
  std::string host = HostText(failure);
  if (!host.empty()) line += "; host " + host;
  ctx.errors.failureReport = line;
}

std::string FailureReportLine(const Context& ctx, int status) {
  std::string what = ctx.errors.failureReport.empty() ? "the run failed" : ctx.errors.failureReport;
  return "tamzo: " + what + "; exit status " + std::to_string(status);
}

}  // namespace tamzo
