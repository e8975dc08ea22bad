// SPDX-License-Identifier: MIT
#include "run/run_tamzo.h"

#include <new>
#include <string>
#include <vector>

#include "collect/conference_scan.h"
#include "common/error_handler.h"
#include "common/files.h"
#include "common/screens.h"
#include "common/warnings.h"
#include "menu/command_list.h"
#include "menu/menu_writer.h"
#include "menu/menus_shown_instead.h"
#include "platform/program_end.h"
#include "startup/start_up.h"

namespace tamzo {
namespace {

// The final screen and the log say why the run stopped: nothing was put in place.
void ReportInterrupt(Context& ctx, int status) {
  const char* signal = SignalOfStatus(status);
  if (!signal) return;
  ClearInterrupt();  // the report's own file operations must not stop again
  const std::string what = std::string("Run interrupted by ") + signal;
  try {
    CloseAllFiles(ctx);
    ShowEndLine(ctx, what + "; the previous menu was kept.");
    ctx.errors.failureReport = what + "; the previous menu was kept";
    LogNotice(ctx, {what, "  The previous menu was kept."});
  } catch (const ProgramEnd&) {
    // A second signal ends the report too.
  }
}

// The stages in the order a run goes through them; each returns what the next needs.
// The help pages, a missing file and every failure end the run on the way
// (ProgramEnd), leaving the old files.
int RunStages(Context& ctx) {
  const std::string commandLine = StartUp(ctx);
  Collection collection(ctx);
  PrepareCollection(ctx, commandLine, collection);
  MenuCommandInstaller installer(ctx, collection);
  CollectConferences(ctx, collection, collection.options.install ? &installer : nullptr);
  while (!PutMenuInPlace(ctx, collection, WriteConferenceMenu(ctx, collection))) {
    ReadKeptTableAgain(ctx, collection);
  }
  WarnOfMenusShownInstead(ctx, collection);
  return 0;
}

}  // namespace

int RunTamzo(Context& ctx) {
  int status = 1;
  bool menuInPlace = false;
  try {
    try {
      status = RunStages(ctx);
      menuInPlace = true;
    } catch (const std::bad_alloc&) {
      HandleFailure(ctx, {kOutOfMemory, ""});
    }
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  ReportInterrupt(ctx, status);
  ReportWarnings(ctx, menuInPlace);
  CloseAllFiles(ctx);
  FinishScreen(ctx);
  for (const Warning& warning : ctx.warnings) ctx.console.ReportWarning(WarningLine(warning));
  if (status != 0) ctx.console.ReportFailure(FailureReportLine(ctx, status));
  return status;
}

}  // namespace tamzo
