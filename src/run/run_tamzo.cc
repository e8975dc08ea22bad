// SPDX-License-Identifier: MIT
#include "run/run_tamzo.h"

#include <new>
#include <string>
#include <vector>

#include "collect/conference_scan.h"
#include "common/error_handler.h"
#include "common/files.h"
#include "common/run_check.h"
#include "common/screens.h"
#include "common/text_utils.h"
#include "common/warnings.h"
#include "common/written_files.h"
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
// (ProgramEnd), leaving the old files. A check writes its menu into nothing and has
// nothing to put in place.
int RunStages(Context& ctx, CheckedRun* seen = nullptr) {
  const std::string commandLine = StartUp(ctx);
  Collection collection(ctx);
  PrepareCollection(ctx, commandLine, collection);
  if (seen) {
    seen->menuFile = collection.board.menuFile;
    seen->confDefFile = collection.board.confDefFile;
  }
  MenuCommandInstaller installer(ctx, collection);
  CollectConferences(ctx, collection, collection.options.install ? &installer : nullptr);
  if (Checking(ctx)) {
    WriteConferenceMenu(ctx, collection);
    KeepMenusTamzoDidNotWrite(ctx, collection, ReadWrittenRecord(ctx));
  } else {
    while (!PutMenuInPlace(ctx, collection, WriteConferenceMenu(ctx, collection))) {
      ReadKeptTableAgain(ctx, collection);
    }
  }
  WarnOfMenusShownInstead(ctx, collection);
  return 0;
}

// A failure with no file operation behind it (memory) goes to the handler like any.
// Reporting it takes memory too (the log's directory may have to be listed): where even
// that runs out, the run still ends with the status, not in an abort.
template <typename Stages>
int StatusOf(Context& ctx, Stages&& stages) {
  try {
    try {
      return stages();
    } catch (const std::bad_alloc&) {
      try {
        HandleFailure(ctx, {kOutOfMemory, ""});
      } catch (const std::bad_alloc&) {
        return kOutOfMemory;
      }
    }
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  return 1;
}

}  // namespace

CheckedRun CheckTamzoRun(Context& ctx, RunCheck& check) {
  ctx.check = &check;
  CheckedRun seen;
  const int status = StatusOf(ctx, [&] { return RunStages(ctx, &seen); });
  if (status != 0 && !SignalOfStatus(status)) NoteCheckedEnd(ctx, status);
  if (!TrimBlanks(ctx.package.PcbDir()).empty()) CheckLogWritable(ctx);
  CloseAllFiles(ctx);
  ctx.check = nullptr;
  return seen;
}

int RunTamzo(Context& ctx) {
  bool menuInPlace = false;
  const int status = StatusOf(ctx, [&] {
    RunStages(ctx);
    menuInPlace = true;
    return 0;
  });
  ReportInterrupt(ctx, status);
  ReportWarnings(ctx, menuInPlace);
  CloseAllFiles(ctx);
  FinishScreen(ctx);
  for (const Warning& warning : ctx.warnings) ctx.console.ReportWarning(WarningLine(warning));
  if (status != 0) ctx.console.ReportFailure(FailureReportLine(ctx, status));
  return status;
}

}  // namespace tamzo
