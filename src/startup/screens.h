#pragma once

#include <string>
#include <string_view>

#include "common/context.h"

namespace tamzo {

/// Window handles in use.
inline constexpr int kDialogWindow = 1;
inline constexpr int kStatusWindow = 3;

/// The 75 blanks that clear a status line of the panel.
inline constexpr std::string_view kBlankRow =
    "                                                                           ";

/// Sounds the attention beep when sound is on.
void AttentionBeep(Context& ctx);
/// Waits for a key or a mouse-button change, at most about 15 seconds, counting passes.
void WaitForKey(Context& ctx);
/// Shows the two help pages and ends the run.
[[noreturn]] void ShowHelpScreen(Context& ctx);
/// Tells the sysop that the package files do not match this version; returns after a key.
void ShowPackageMismatch(Context& ctx);
/// The exit status of a run that misses a required file.
inline constexpr int kStatusMissingFile = 5;

/// Full-screen message for a missing required file; ends the run with status 5.
[[noreturn]] void ShowFatalFileMessage(Context& ctx, std::string_view fileName);
/// Draws the status panel that the scan and the writer report into.
void ShowStatusPanel(Context& ctx);
/// Replaces the progress line (row 16) of the status panel.
void ShowProgressLine(Context& ctx, std::string_view text);
/// Locates in the current window and prints in one of the print modes.
void PrintInWindowAt(Context& ctx, int row, int col, int mode, std::string_view text);
/// Notes a missing required file for the failure's line on standard error.
void NoteMissingFile(Context& ctx, std::string_view fileName);
/// When a name lies on a drive that is not mapped, prints a line saying how to map it.
void PrintDriveHint(Context& ctx, std::string_view fileName);

}  // namespace tamzo
