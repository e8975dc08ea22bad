// SPDX-License-Identifier: MIT
#include "setup/board_run_check.h"

#include <thread>
#include <vector>

#include "common/context.h"
#include "common/warnings.h"
#include "platform/clock.h"
#include "platform/gathering_file_system.h"
#include "platform/real_file_system.h"
#include "run/run_tamzo.h"
#include "setup/board_survey.h"
#include "setup/setup_files.h"

namespace tamzo::setup {
namespace {

// The environment tamzo runs with, as korvath.env sets it.
std::vector<std::string> RunEnvironment(const CheckTarget& target) {
  std::vector<std::string> env = {"KORVATH=" + target.programDir,
                                  "KORVATH_DRIVES=" + target.drives};
  // Left out rather than set to nothing, which matches the report's wording that KORVATH_CWD is
  // not set.
  if (!target.boardDir.dir.empty()) env.push_back("KORVATH_CWD=" + target.boardDir.dir);
  return env;
}

// Where relative paths of PCBOARD.DAT started, as the run took it.
std::string StartedFrom(const FileSystem& fs, const BoardDirectory& boardDir) {
  const DosPathResolver& paths = fs.Paths();
  const std::string what = "relative paths of PCBOARD.DAT start from " + paths.CurrentDirectory();
  if (!boardDir.dir.empty()) return what + " (" + boardDir.source + ")";
  // Without a DOS form, the working directory lies outside the mapped drives, and the message says
  // so.
  const bool inside = paths.DosOfHost(paths.HostCwd()).has_value();
  return what + " (the working directory " + paths.HostCwd() +
         (inside ? "" : ", on no mapped drive") + "; KORVATH_CWD is not set)";
}

void ReportSeen(FileSystem& fs, const CheckTarget& target, const CheckedRun& seen,
                const RunCheck& check, CheckReport& report) {
  report.Ok(StartedFrom(fs, target.boardDir));
  report.Ok("menu file " + AbsoluteForMessage(fs, seen.menuFile) + " (" +
            HostForMessage(fs, seen.menuFile) + ")");
  report.Ok(AbsoluteForMessage(fs, seen.confDefFile) + ": " + std::to_string(check.entered) +
            (check.entered == 1 ? " conference goes" : " conferences go") + " into the work table");
  // With problems noted, a count of zero may just come from the run stopping early, so the warning
  // is held back.
  if (check.entered == 0 && check.problems.empty()) {
    report.Warning("Tamzo.cfg maps none of the board's defined conferences: the menu lists none");
  }
}

}  // namespace

void CheckBoardRun(const CheckTarget& target, CheckReport& report) {
  RealFileSystem real(DriveMap::Parse(target.drives), target.workingDir);
  // ctx keeps a pointer to fs, so fs is declared first and is destroyed after it.
  GatheringFileSystem fs(real);
  SilentConsole console;
  RealClock clock;
  std::vector<std::string> args;
  if (target.install) args.push_back("/INSTALL");
  Context ctx(fs, console, clock, RunEnvironment(target), args);
  ctx.gathering = &fs;
  // An empty setting is passed as null, that is, as not set.
  ctx.threadsSetting =
      GatherThreadsSetting(target.threads.empty() ? nullptr : target.threads.c_str());
  // May be 0 where the number of processors is not known.
  ctx.hardwareThreads = std::thread::hardware_concurrency();
  RunCheck check;
  // The problems land in check and the warnings in ctx.warnings, so both are complete only after
  // this call; the report below reads them in that order.
  const CheckedRun seen = CheckTamzoRun(ctx, check);
  // The name is empty when the run stopped before the board's files were known; there is then
  // nothing seen to report, but the problems still follow.
  if (!seen.menuFile.empty()) ReportSeen(fs, target, seen, check, report);
  for (const CheckedProblem& problem : check.problems) {
    // A negative number marks a problem tied to no conference. Conference 0 is a real one and gets
    // its prefix.
    const std::string where =
        problem.conference < 0 ? "" : "conference " + std::to_string(problem.conference) + ": ";
    report.Problem(where + problem.text, problem.status);
  }
  for (const Warning& warning : ctx.warnings) report.Warning(WarningText(warning));
}

}  // namespace tamzo::setup
