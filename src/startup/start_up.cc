#include "startup/start_up.h"

#include <new>

#include "collect/conference_scan.h"
#include "common/error_handler.h"
#include "common/files.h"
#include "common/text_utils.h"
#include "platform/program_end.h"
#include "startup/package_files.h"
#include "startup/screens.h"

namespace tamzo {
namespace {

[[noreturn]] void SharingRefused(Context& ctx) {
  TextScreen& screen = ctx.console.Screen();
  screen.SetColor(15, 0);
  screen.Clear();
  CloseAllFiles(ctx);
  Sound(ctx, 1000, 1);
  screen.Print("DOS Share / Novell not detected.  See Korvath.doc for information.", true);
  throw ProgramEnd{0};
}

// The final screen and the log say why the run stopped: nothing was put in place.
void ReportInterrupt(Context& ctx, int status) {
  const char* signal = SignalOfStatus(status);
  if (!signal) return;
  ClearInterrupt();  // the report's own file operations must not stop again
  const std::string what = std::string("Run interrupted by ") + signal;
  try {
    ctx.fs.CloseAll();
    TextScreen& screen = ctx.console.Screen();
    screen.SetColor(15, 0);
    screen.Locate(23, 1);
    screen.Print(what + "; the previous menu was kept.", false);
    screen.Locate(24, 1);
    ctx.failureReport = what + "; the previous menu was kept";
    LogNotice(ctx, {what, "  The previous menu was kept."});
  } catch (const ProgramEnd&) {
    // A second signal ends the report too.
  }
}

}  // namespace

std::string CommandTail(const std::vector<std::string>& arguments) {
  std::string tail;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += arguments[i];
  }
  size_t first = tail.find_first_not_of(' ');
  tail = first == std::string::npos ? "" : tail.substr(first);
  return UpperAscii(tail);
}

void StartUp(Context& ctx) {
  ctx.errorLocation = 66;
  InstallErrorHandler(ctx, HandlerKind::kStartUp);
  bool noShareCheck = ReadPackageOptions(ctx);
  OpenPackageText(ctx);
  TextScreen& screen = ctx.console.Screen();
  screen.SetColor(0, 0);
  screen.Clear();
  screen.Locate(1, 1);
  screen.SetColor(15, 0);
  screen.Print("Initalizing...", true);
  ctx.console.Refresh();
  if (!ctx.shareInstalled && !noShareCheck) SharingRefused(ctx);
  ctx.windows.InitMenuAndMouse();
  ctx.windows.InitTextWindows();
  screen.SetColor(15, 0);
  screen.Clear();
  CheckPackageFiles(ctx);
  std::string commandLine = CommandTail(ctx.arguments);
  std::string trimmed = TrimBlanks(commandLine);
  if (commandLine.find('/') == std::string::npos && !trimmed.empty()) ShowHelpScreen(ctx);
  ctx.windows.InitTextWindows();
  if (UpperAscii(commandLine).find("HELP") != std::string::npos ||
      commandLine.find('?') != std::string::npos) {
    ShowHelpScreen(ctx);
  }
  BuildConferenceMenu(ctx, commandLine);
}

int RunTamzo(Context& ctx) {
  int status = 1;
  try {
    try {
      StartUp(ctx);
    } catch (const std::bad_alloc&) {
      HandleFailure(ctx, {kOutOfMemory, ""});
    }
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  ReportInterrupt(ctx, status);
  ctx.fs.CloseAll();
  ctx.textFile = 0;
  ctx.console.Finish();
  if (status != 0) ctx.console.ReportFailure(FailureReportLine(ctx, status));
  return status;
}

}  // namespace tamzo
