// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/context.h"

namespace tamzo {

/// Window handles in use.
inline constexpr int kDialogWindow = 1;
inline constexpr int kStatusWindow = 3;

/// Where the status panel shows what: rows inside its window, and columns. Every stage
/// reports through these.
namespace panel {
inline constexpr int kTitleRow = 0;
inline constexpr int kOutputTextRow = 1;  ///< the text copy's name
inline constexpr int kOutputMenuRow = 2;  ///< the menu's name and the output type
inline constexpr int kLabelColumn = 5;
inline constexpr int kOutputTypeColumn = 55;
inline constexpr int kOutputTypeValueColumn = 69;
inline constexpr int kInformationRow = 3;  ///< the divider over the conference fields
inline constexpr int kNumberRow = 4;
inline constexpr int kNameRow = 6;
inline constexpr int kNetworkRow = 8;
inline constexpr int kSecurityRow = 10;
inline constexpr int kNoticeRow = 11;  ///< the installer's notices
inline constexpr int kPrivateRow = 12;
inline constexpr int kFieldColumn = 18;  ///< where the conference fields' values go
inline constexpr int kStatusRow = 13;    ///< the divider over the status lines
inline constexpr int kStageRow = 14;     ///< what the run is doing
inline constexpr int kOrderRow = 15;     ///< the sort order's caption
inline constexpr int kProgressRow = 16;  ///< the file being read or written
inline constexpr int kSummaryRow = 17;   ///< the /INSTALL summary, kept to the end
}  // namespace panel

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

/// What the message for a required file says besides its name and host path.
struct MissingFileNote {
  std::string problem;             ///< what is wrong with a file that is there; empty: not found
  std::vector<std::string> hints;  ///< lines that help to find it
};

/// Full-screen message for a missing required file, also logged; ends the run with
/// status 5.
[[noreturn]] void ShowFatalFileMessage(Context& ctx, std::string_view fileName,
                                       const MissingFileNote& note = {});
/// Draws the status panel that the scan and the writer report into.
void ShowStatusPanel(Context& ctx);
/// Replaces the progress line of the status panel.
void ShowProgressLine(Context& ctx, std::string_view text);
/// Shows one conference's fields on the status panel, each as given.
void ShowPanelConference(Context& ctx, std::string_view number, std::string_view name,
                         std::string_view network, std::string_view security,
                         std::string_view isPrivate);
/// Lists the run's warnings on the final status panel, in place of the conference
/// fields: each wrapped to the panel's width, and, where they do not all fit, how many
/// more the error log holds.
void ShowPanelWarnings(Context& ctx, const std::vector<std::string>& warnings);
/// Locates in the current window and prints in one of the print modes.
void PrintInWindowAt(Context& ctx, int row, int col, int mode, std::string_view text);
/// Notes a missing required file for the failure's line on standard error; gives its
/// host path with the system's error text, where the host was asked.
std::string NoteMissingFile(Context& ctx, std::string_view fileName,
                            const MissingFileNote& note = {});
/// When a name lies on a drive that is not mapped, prints a line saying how to map it.
void PrintDriveHint(Context& ctx, std::string_view fileName);

}  // namespace tamzo
