// SPDX-License-Identifier: MIT
#include "common/error_handler.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "common/files.h"
#include "common/run_check.h"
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

// A failure that reaches the handler while it works is not handled again: the run
// stops at once, saying what failed.
[[noreturn]] void HandlerFailed(Context& ctx, const Failure& second, const Failure& original) {
  CloseAllFiles(ctx);
  TextScreen& screen = ctx.console.Screen();
  screen.SetColor(15, 0);
  screen.Locate(23, 1);
  const std::string message = DescribeFailure(ctx, original).message;
  const std::string what = "a second failure (" + DescribeFailure(ctx, second).message +
                           ") came while reporting";
  PrintWrapped(ctx, "Stopped at once: " + what + " " + message + " " +
                        ctx.errors.currentFileName);
  NoteFailureReport(ctx, message, ctx.errors.currentFileName, what, original);
  throw ProgramEnd{original.code != 0 ? original.code : 1};
}

// The error log, open only while the handler writes to it. One that cannot be opened or
// written is done without: the handler says so, and stops at once.
class ErrorLog {
 public:
  explicit ErrorLog(Context& ctx) : ctx_(ctx), path_(ErrorLogPath(ctx)) {
    problem_ = ctx.fs.Open(path_, OpenMode::kAppend, Create::kYes, &id_);
    if (problem_) id_ = 0;
  }
  ~ErrorLog() { Close(); }
  ErrorLog(const ErrorLog&) = delete;
  ErrorLog& operator=(const ErrorLog&) = delete;

  bool Available() const { return !problem_; }
  void Line(const std::string& text) {
    if (!Available()) return;
    std::string line = VisibleText(text) + "\r\n";
    problem_ = ctx_.fs.Append(id_, line.data(), line.size());
    if (problem_) Close();
  }
  void Close() {
    if (id_ != 0) ctx_.fs.Close(id_);
    id_ = 0;
  }
  // The error box's row for a log that could not be written.
  std::string BoxNote() const {
    const std::string why = problem_.sysError != 0 ? std::strerror(problem_.sysError)
                            : !problem_.detail.empty() ? problem_.detail
                                                       : DescribeFailure(ctx_, problem_).message;
    return "Not logged: " + path_ + ": " + why;
  }
  // The same for standard error, with the whole cause.
  std::string ReportNote() const {
    const Failure cause = ExplainRefusal(ctx_, problem_);
    std::string why = cause.detail;
    const std::string host = HostText(cause);
    if (!host.empty()) why += (why.empty() ? "host " : "; host ") + host;
    return "not logged: the error log " + path_ + " cannot be written: " + why;
  }

 private:
  Context& ctx_;
  std::string path_;
  FileId id_ = 0;
  Failure problem_;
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

// A line of the error box and the row it has while every line fits one row.
struct BoxLine {
  int row;
  std::string text;
  bool whole = false;  // never cut: what keeps the failure from the log
};

// The lines of the box, in the order they are packed in: each on its own row while all
// of them fit one row and have one (row 0: none), as the box has always shown them;
// else wrapped and packed from row 12 (from row 11 when they need all six rows), the
// last row before those kept whole cut where they need more. Standard error has them
// whole.
void PrintBoxLines(Context& ctx, const std::vector<BoxLine>& lines) {
  std::vector<std::string> rows, whole;
  bool oneRowEach = true;
  for (const BoxLine& line : lines) {
    std::vector<std::string> wrapped = WrapText(VisibleText(line.text), kBoxWidth, 2);
    oneRowEach = oneRowEach && wrapped.size() == 1 && line.row != 0;
    std::vector<std::string>& into = line.whole ? whole : rows;
    into.insert(into.end(), wrapped.begin(), wrapped.end());
  }
  ctx.console.Screen().SetColor(0, 7);
  if (oneRowEach) {
    for (const BoxLine& line : lines) PrintAt(ctx, line.row, 12, VisibleText(line.text));
    return;
  }
  constexpr size_t kRoom = 6;
  if (rows.size() + whole.size() > kRoom) {
    rows.resize(kRoom - std::min(whole.size(), kRoom - 1));
    rows.back() = rows.back().substr(0, kBoxWidth - 3) + "...";
  }
  rows.insert(rows.end(), whole.begin(), whole.end());
  rows.resize(std::min(rows.size(), kRoom));
  int row = rows.size() < kRoom ? 12 : 11;
  for (const std::string& text : rows) PrintAt(ctx, row++, 12, text);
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
         text.detail.find(ctx.errors.currentFileName) == std::string::npos &&
         failure.detail.find(ctx.errors.currentFileName) == std::string::npos;
}

// The platform's own explanation, where the box's detail line does not already give it.
std::string ExtraDetail(const Failure& failure, const FailureText& text) {
  if (failure.detail.empty() || text.detail == failure.detail) return "";
  return failure.detail;
}

// What the general path shows of a failure, worked out once for the log, the box and
// the line on standard error.
struct FailureShown {
  FailureText text;
  std::string extra;  // the platform's or the caller's explanation beyond the text
  std::string host;   // the host path with the system's error text
  std::string drive;  // what is wrong with the file's drive, which comes first
  bool hasFile = false;
  bool nameFile = false;  // the file is named on a row of its own
  // The explanation leads, where the message tells only the failure's number.
  bool explainsNumber = false;
};

FailureShown ShownOf(Context& ctx, const Failure& failure) {
  FailureShown shown;
  shown.text = DescribeFailure(ctx, failure);
  shown.extra = ExtraDetail(failure, shown.text);
  shown.host = HostText(failure);
  shown.drive = ctx.fs.Paths().DriveProblem(ctx.errors.currentFileName);
  shown.hasFile = !ctx.errors.currentFileName.empty() && failure.code != kOutOfMemory;
  shown.nameFile = NamesFileSeparately(ctx, failure, shown.text);
  shown.explainsNumber = shown.text.message.starts_with("Misc Error") && !shown.extra.empty();
  return shown;
}

void LogGeneralFailure(Context& ctx, ErrorLog& log, const FailureShown& shown) {
  log.Line(shown.text.message);
  if (shown.hasFile) log.Line("  File: " + ctx.errors.currentFileName);
  if (!shown.extra.empty()) log.Line("  " + shown.extra);
  if (!shown.host.empty()) log.Line("  Host: " + shown.host);
  log.Line("  " + LocationText(ctx));
  log.Close();
}

// The box's lines: the drive's problem first, then the failure as the box has always
// shown it, and the log's problem last.
std::vector<BoxLine> BoxLinesOf(Context& ctx, const FailureShown& shown, const ErrorLog& log) {
  std::vector<BoxLine> lines;
  if (!shown.drive.empty() && shown.drive != shown.text.detail) lines.push_back({0, shown.drive});
  if (shown.explainsNumber) lines.push_back({0, shown.extra});
  lines.push_back({12, shown.text.message});
  if (shown.nameFile) lines.push_back({13, "File: " + ctx.errors.currentFileName});
  // An explanation that names the file itself (a refused file) says what its row would.
  if (!shown.text.detail.empty() && shown.extra.find(shown.text.detail) == std::string::npos) {
    lines.push_back({15, shown.text.detail});
  }
  if (!shown.extra.empty() && shown.extra != shown.drive && !shown.explainsNumber) {
    lines.push_back({14, shown.extra});
  }
  if (!shown.host.empty() && shown.drive.empty()) lines.push_back({16, shown.host});
  if (!log.Available()) lines.push_back({0, log.BoxNote(), true});
  return lines;
}

void NoteShownFailure(Context& ctx, const Failure& failure, const FailureShown& shown) {
  const std::string file = shown.hasFile ? ctx.errors.currentFileName : "";
  if (shown.explainsNumber) {
    NoteFailureReport(ctx, shown.extra, file, "", failure);
  } else {
    // Where the box's detail line is the platform's explanation (an unmapped drive),
    // the line on standard error needs it too.
    const bool detailExplains = shown.extra.empty() && shown.text.detail == failure.detail;
    NoteFailureReport(ctx, shown.text.message, file,
                      detailExplains ? failure.detail : shown.extra, failure);
  }
}

void NoteGeneralFailure(Context& ctx, const Failure& failure, const FailureShown& shown,
                        const ErrorLog& log) {
  NoteShownFailure(ctx, failure, shown);
  if (!log.Available()) ctx.errors.failureReport += "; " + log.ReportNote();
}

// A check of the run writes no log and waits for nothing: the failure is noted as the
// run's line on standard error says it, with the status the run ends with, after one
// try where the run would try a locked file again and again.
[[noreturn]] void CheckedFailure(Context& ctx, const Failure& given) {
  const Failure failure = ExplainRefusal(ctx, given);
  if (failure.code == kPermissionDenied) {
    NoteFailureReport(ctx, "Locked by another program (a run tries 40 times, 5 seconds apart):",
                      ctx.errors.currentFileName, failure.detail, failure);
  } else {
    NoteShownFailure(ctx, failure, ShownOf(ctx, failure));
  }
  throw ProgramEnd{failure.code};
}

[[noreturn]] void GeneralPath(Context& ctx, const Failure& failure, ErrorLog& log) {
  const FailureShown shown = ShownOf(ctx, failure);
  LogGeneralFailure(ctx, log, shown);
  // A log that cannot be written stops the run at once, without the tones and the wait.
  const bool logged = log.Available();
  if (logged) {
    Sound(ctx, 1000, 2);
    Sound(ctx, 300, 1);
    Sound(ctx, 1000, 3);
  }
  DrawErrorBox(ctx);
  PrintBoxLines(ctx, BoxLinesOf(ctx, shown, log));
  NoteGeneralFailure(ctx, failure, shown, log);
  if (logged) PauseToRead(ctx, kTenSeconds);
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

Failure ExplainRefusal(Context& ctx, const Failure& failure) {
  const int err = failure.sysError;
  if (failure.hostPath.empty() || (err != EACCES && err != EPERM && err != EROFS)) return failure;
  const RefusedAccess why = ctx.fs.WhyRefused(failure.hostPath);
  if (why.host.empty()) return failure;
  Failure explained = failure;
  const std::string cause = RefusalText(ctx, why);
  explained.detail = failure.detail.empty() ? cause : failure.detail + "; " + cause;
  // The cause names the host path and the system's text itself.
  explained.hostPath.clear();
  explained.sysError = 0;
  return explained;
}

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
    case kPermissionDenied:
      return {"Permission denied opening file :", file};
    default:
      return {"Misc Error = " + NumberForm(failure.code), location};
  }
}

void HandleFailure(Context& ctx, const Failure& given) {
  if (Checking(ctx)) CheckedFailure(ctx, given);
  DrawPutOff(ctx);
  if (ctx.errors.inHandler) HandlerFailed(ctx, given, given);
  ctx.errors.inHandler = true;
  struct Leave {
    Context& ctx;
    ~Leave() { ctx.errors.inHandler = false; }
  } leave{ctx};
  const Failure failure = ExplainRefusal(ctx, given);
  ErrorLog log(ctx);
  if (ctx.errors.retryCount[static_cast<int>(ctx.errors.handler)] <= 1) {
    log.Line(" 0 ");
    log.Line(DateLine(ctx));
  }
  // Without a log a lock is not waited for: the run stops at once, saying both.
  if (failure.code == kPermissionDenied && log.Available()) {
    PermissionPath(ctx, failure, log);
    return;
  }
  GeneralPath(ctx, failure, log);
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
  if (Checking(ctx)) return;  // a check writes nothing
  FileId id = 0;
  if (ctx.fs.Open(ErrorLogPath(ctx), OpenMode::kAppend, Create::kYes, &id)) return;
  std::string text = " 0 \r\n" + DateLine(ctx) + "\r\n";
  for (const std::string& line : lines) text += VisibleText(line) + "\r\n";
  ctx.fs.Append(id, text.data(), text.size());
  ctx.fs.Close(id);
}

std::string RefusalText(const Context& ctx, const RefusedAccess& why) {
  std::string place = why.host;
  if (std::optional<std::string> dos = ctx.fs.Paths().DosOfHost(why.host)) {
    place = *dos + " (host " + why.host + ")";
  }
  if (why.readOnlyFileSystem) {
    return "Read-only file system: " + place + " lies on a file system mounted read-only";
  }
  const std::string refused =
      place + " is not " + why.refused + " by user " + why.user;
  if (why.owner != why.user) {
    return "Permission denied: " + refused + "; it belongs to " + why.owner + ": run tamzo as " +
           why.owner;
  }
  const char* mode = why.refused == "writable"   ? "w"
                     : why.refused == "readable" ? "r"
                     : why.refused == "searchable" ? "x"
                                                   : "rw";
  return "Permission denied: " + refused + ", its owner: chmod u+" + mode + " " + why.host;
}

void NoteFailureReport(Context& ctx, const std::string& message, const std::string& file,
                       const std::string& detail, const Failure& failure) {
  // A drive that is not mapped, or whose host directory is missing, comes first: every
  // other fault on it follows from that.
  const std::string drive = file.empty() ? "" : ctx.fs.Paths().DriveProblem(file);
  std::string line = TrimBlanks(message);
  if (!file.empty() && line.find(file) == std::string::npos &&
      detail.find(file) == std::string::npos) {
    line += (!line.empty() && line.back() == ':' ? " " : ": ") + file;
  }
  if (!detail.empty() && detail != drive) {
    line += (!line.empty() && line.back() == ':' ? " " : "; ") + detail;
  }
  std::string host = HostText(failure);
  if (!host.empty() && drive.empty()) line += "; host " + host;
  if (!drive.empty()) line = drive + "; " + line;
  ctx.errors.failureReport = line;
}

std::string FailureReportLine(const Context& ctx, int status) {
  std::string what = ctx.errors.failureReport.empty() ? "the run failed" : ctx.errors.failureReport;
  // What ended the run may carry bytes of board files and of the environment.
  return "tamzo: " + VisibleText(what) + "; exit status " + std::to_string(status);
}

}  // namespace tamzo
