// SPDX-License-Identifier: MIT
#include "run_harness.h"

#include "common/context.h"
#include "platform/gathering_file_system.h"
#include "platform/program_end.h"
#include "platform/real_file_system.h"
#include "run/run_tamzo.h"
#include "source_tree.h"
#include "unit_context.h"

namespace tamzo::testing {
namespace {

// Keeps a screen at every refresh, not only before waits.
class RefreshRecordingConsole : public TestConsole {
 public:
  RefreshRecordingConsole(Clock& clock, bool everyRefresh)
      : TestConsole(clock), everyRefresh_(everyRefresh) {}
  void Refresh() override {
    if (everyRefresh_) Flush();
  }
  bool FrameDue() override { return everyRefresh_; }

 private:
  bool everyRefresh_;
};

}  // namespace

bool RunResult::Showed(const std::string& text) const {
  auto shows = [&](const std::string& shown) {
    return shown.find(text) != std::string::npos ||
           ErrorBoxText(shown).find(text) != std::string::npos;
  };
  if (shows(screen)) return true;
  for (const std::string& snapshot : snapshots) {
    if (shows(snapshot)) return true;
  }
  return false;
}

RunResult RunInProcess(const RunSetup& setup) {
  ClearInterrupt();
  RealFileSystem real(DriveMap::Parse(setup.drives), setup.cwd);
  if (setup.hostPaths) real.ObserveHostPaths(setup.hostPaths);
  GatheringFileSystem gathering(real);
  FaultyFileSystem faulty(gathering);
  faulty.SetShareInstalled(setup.shareInstalled);
  if (setup.faults) setup.faults(faulty);
  TestClock clock;
  clock.SetNow(setup.now);
  RefreshRecordingConsole console(clock, setup.snapshotEveryRefresh);
  console.SetInteractive(setup.interactive);
  if (setup.script) setup.script(console);
  // The fault seam stands above the gathering wrapper only where a test needs it, so
  // that the other runs take the workers' counts as a run of the program does.
  FileSystem& fs = setup.faults || !setup.shareInstalled ? static_cast<FileSystem&>(faulty)
                                                          : gathering;
  Context ctx(fs, console, clock, setup.env, setup.args);
  ctx.threadsSetting = setup.gatherThreads;
  ctx.gathering = &gathering;
  ctx.commit.AbandonAtStep(setup.abandonCommitAtStep, [&real] { real.Abandon(); });
  RunResult result;
  try {
    result.status = RunTamzo(ctx);
  } catch (const CommitAbandoned&) {
    result.abandoned = true;
  }
  result.commitSteps = ctx.commit.Steps();
  result.screen = console.Screen().Text();
  result.snapshots = console.Snapshots();
  result.tones = console.Tones();
  result.errors = console.FailureLines();
  result.warnings = console.WarningLines();
  result.shownForReading = console.ShownForReading();
  result.waited = clock.Waited();
  result.faultFired = faulty.Fired();
  result.faultCalls = faulty.Calls();
  return result;
}

void WritePackage(const ScratchDir& dir, const std::string& relative, const std::string& pcbDir) {
  std::string options(285, '\0');
  options.replace(0, 5, "v1.0 ");
  dir.Write(relative + "/Korvath.opt", options);
  std::string config(87, ' ');
  config.replace(4, pcbDir.size(), pcbDir);
  dir.Write(relative + "/Korvath.cfg", config);
  dir.Write(relative + "/Korvath.dat", ReadFileBytes(DataFile("data/Korvath.dat")));
}

std::string DosLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace tamzo::testing
