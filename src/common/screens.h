// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/context.h"

namespace tamzo {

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
/// Draws the status panel that the scan and the writer report into. The panel draws
/// itself: callers hand it what to show, never a row, a column or a colour. It also
/// decides when: where the console would not show a drawing at once (FrameDue), a
/// conference's fields and a list's progress line are kept, and only the last of each
/// is drawn, before anything else draws on the screen or shows it. Each covers the one
/// before it wholly (the fields are cut or padded to their widths, and a list's path
/// has at most 33 characters), so the screen shows what drawing each at once would.
void ShowStatusPanel(Context& ctx);
/// Names the two outputs of the run on the panel, and whether the menu is for PPE output.
void ShowOutputs(Context& ctx, std::string_view textFile, std::string_view menuFile, bool ppe);
/// Shows what the run is doing on the stage line ("Scanning n Conferences...").
void ShowStage(Context& ctx, std::string_view stage);
/// Begins a stage after the scan: the status lines cleared, the stage and its first
/// step shown.
void ShowStage(Context& ctx, std::string_view stage, std::string_view step);
/// Replaces the step of that stage ("Writing Conference Information").
void ShowStep(Context& ctx, std::string_view step);
/// Shows the caption of the sort order.
void ShowOrder(Context& ctx, std::string_view caption);
/// Replaces the progress line: the file being read or written.
void ShowProgress(Context& ctx, std::string_view text);
/// Replaces the progress line with the list being counted, after its label (a text that
/// lasts the run); may be put off (ShowStatusPanel).
void ShowListProgress(Context& ctx, const char* label, std::string_view list);
/// Replaces the installer's passing notice (what the sysop must act on is a warning too).
void ShowNotice(Context& ctx, std::string_view text);
/// Shows the installer's summary, which stays to the end of the run.
void ShowSummary(Context& ctx, std::string_view summary);
/// A number as a field of the status panel shows it: its digits, cut or padded with
/// blanks to the field's width. Made for every conference, so without an allocation.
template <size_t Width>
class PanelNumber {
 public:
  explicit PanelNumber(int64_t value) {
    char digits[24];
    const char* end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    const size_t length = std::min(static_cast<size_t>(end - digits), Width);
    std::memcpy(text_, digits, length);
    std::memset(text_ + length, ' ', Width - length);
  }
  operator std::string_view() const { return {text_, Width}; }

 private:
  char text_[Width];
};

/// Shows one conference's fields on the status panel, each as given (each of its fixed
/// width); may be put off (ShowStatusPanel).
void ShowPanelConference(Context& ctx, std::string_view number, std::string_view name,
                         std::string_view network, std::string_view security,
                         std::string_view isPrivate);
/// Draws what the panel put off. The error handler calls it before it draws or waits.
void DrawPutOff(Context& ctx);
/// Ends the screen's part in the run: what was put off is drawn, and the console shows
/// the final screen and gives the terminal back.
void FinishScreen(Context& ctx);
/// Lists the run's warnings on the final status panel, in place of the conference
/// fields: each wrapped to the panel's width, and, where they do not all fit, how many
/// more the error log holds. Does nothing when the panel is not open.
void ShowPanelWarnings(Context& ctx, const std::vector<std::string>& warnings);
/// Says on the panel that the menu is in place, and leaves the cursor below the panel.
void ShowDone(Context& ctx);
/// Blanks the screen's bottom row, where the waits prompt and count.
void ClearBottomRow(Context& ctx);
/// Prints a line on the plain screen, wrapped at blanks (or a long path's separators)
/// into rows of 80 columns; rows after the first are indented.
void PrintWrapped(Context& ctx, std::string_view line);
/// A line below the status panel that says how the run ended.
void ShowEndLine(Context& ctx, std::string_view text);
/// Notes a missing required file for the failure's line on standard error; gives its
/// host path with the system's error text, where the host was asked.
std::string NoteMissingFile(Context& ctx, std::string_view fileName,
                            const MissingFileNote& note = {});
/// When a name lies on a drive that is not mapped, or whose host directory is missing,
/// prints a line saying so, as the first thing to mend.
void PrintDriveHint(Context& ctx, std::string_view fileName);

}  // namespace tamzo
