// SPDX-License-Identifier: MIT
#include "startup/start_up.h"

#include "common/error_handler.h"
#include "common/files.h"
#include "common/package_files.h"
#include "common/screens.h"
#include "common/text_utils.h"
#include "common/waits.h"
#include "platform/program_end.h"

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

// Without a drive nothing can be found, not even where to log: the first line says
// how to mend it.
[[noreturn]] void NoDriveMapped(Context& ctx) {
  const std::string& mapError = ctx.fs.Paths().Drives().Error();
  const std::string what =
      "no DOS drive is mapped: " + (mapError.empty() ? "set KORVATH_DRIVES" : mapError) +
      ", see man tamzo";
  TextScreen& screen = ctx.console.Screen();
  screen.SetColor(15, 0);
  screen.Clear();
  PrintWrapped(ctx, what);
  ctx.errors.failureReport = what;
  throw ProgramEnd{kDeviceUnavailable};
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

std::string StartUp(Context& ctx) {
  ctx.errors.errorLocation = kLocationStartUp;
  InstallErrorHandler(ctx, HandlerKind::kStartUp);
  if (ctx.fs.Paths().Drives().FirstDrive() == 0) NoDriveMapped(ctx);
  bool noShareCheck = ReadPackageOptions(ctx);
  OpenPackageText(ctx);
  TextScreen& screen = ctx.console.Screen();
  screen.SetColor(0, 0);
  screen.Clear();
  screen.Locate(1, 1);
  screen.SetColor(15, 0);
  screen.Print("Initalizing...", true);
  ctx.console.Refresh();
  if (!ctx.fs.ShareInstalled() && !noShareCheck) SharingRefused(ctx);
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
  return commandLine;
}

}  // namespace tamzo
