// SPDX-License-Identifier: MIT
#include "common/screens.h"

#include <algorithm>
#include <span>
#include <utility>

#include "common/error_handler.h"
#include "common/files.h"
#include "common/package_files.h"
#include "common/text_utils.h"
#include "common/waits.h"
#include "platform/program_end.h"

namespace tamzo {
namespace {

// With kPollsPerPass polls in a pass and 2 clock ticks before each, an unanswered wait lasts 15 *
// 9 * 2 = 270 ticks. Changing either constant changes how long a prompt can hold up the run.
constexpr int kWaitPasses = 15;
constexpr int kPollsPerPass = 9;

// Window handles in use.
constexpr int kDialogWindow = 1;
constexpr int kStatusWindow = 3;

// Where the status panel shows what: rows inside its window, and columns.
namespace panel {
constexpr int kTitleRow = 0;
constexpr int kOutputTextRow = 1;  // the text copy's name
constexpr int kOutputMenuRow = 2;  // the menu's name and the output type
constexpr int kLabelColumn = 5;
constexpr int kOutputTypeColumn = 55;
constexpr int kOutputTypeValueColumn = 69;
constexpr int kInformationRow = 3;  // the divider over the conference fields
constexpr int kNumberRow = 4;
constexpr int kNameRow = 6;
constexpr int kNetworkRow = 8;
constexpr int kSecurityRow = 10;
// DrawConference skips this row, between security and private, so a notice stays while the
// conference fields around it change. ShowPanelWarnings does blank it.
constexpr int kNoticeRow = 11;  // the installer's notices
constexpr int kPrivateRow = 12;
constexpr int kFieldColumn = 18;  // where the conference fields' values go
constexpr int kStatusRow = 13;    // the divider over the status lines
constexpr int kStageRow = 14;     // what the run is doing
constexpr int kOrderRow = 15;     // the sort order's caption
constexpr int kProgressRow = 16;  // the file being read or written
constexpr int kSummaryRow = 17;   // the /INSTALL summary, kept to the end
}  // namespace panel

// Rows of the whole screen: the waits' prompt, the panel's bottom border, where the
// run leaves the cursor at its orderly ends, and the row below it.
constexpr int kBottomRow = 25;
constexpr int kEndRow = 23;
constexpr int kBelowPanelRow = 24;

// The 75 blanks that clear a status line of the panel.
constexpr std::string_view kBlankRow =
    "                                                                           ";
// The room a notice has on its row.
constexpr size_t kNoticeWidth = 73;
// What of a long output's name the panel shows: its end.
constexpr size_t kOutputNameWidth = 45;

const WindowLayout kHelpWindow{5, 5, 21, 75, 0, 7, 4, 7, 15, ""};
const WindowLayout kNoticeWindow{9, 10, 16, 70, 0, 7, 4, 7, 15, ""};
const WindowLayout kStatusPanel{5, 2, 22, 78, 7, 1, 7, 1, 14, ""};
// Columns 2 to 78 of kStatusPanel, both included: 78 - 2 + 1 = 77. Keep it in step with that
// layout, because ShowPanelWarnings blanks whole rows with it.
constexpr int kPanelWidth = 77;
// A warning's rows on the panel: a blank on either side, later rows indented.
constexpr size_t kWarningWidth = 75;
// A warning that wraps starts its later rows 2 columns further in, so the reader can tell a
// continuation from the next warning.
constexpr size_t kWarningIndent = 2;

// Locates in the current window and prints in one of the print modes.
void PrintInWindowAt(Context& ctx, int row, int col, int mode, std::string_view text) {
  // No window handle is passed, so the panel's functions depend on the status window being the
  // current one when they draw.
  ctx.windows.LocateInTextWindow(row, col);
  ctx.windows.PrintInTextWindow(mode, text);
}

// Writes straight to the screen, outside the text windows, and refreshes at once so that the
// prompt is visible before the wait begins. The text must cover the whole row, as CenterOn80 makes
// it, or parts of the earlier text stay.
void PrintOnBottomRow(Context& ctx, const std::string& text) {
  TextScreen& screen = ctx.console.Screen();
  screen.Locate(kBottomRow, 1);
  screen.SetColor(15, 1);
  screen.Print(text, false);
  ctx.console.Refresh();
}

// Both help pages start with this, so each opens the dialog window and repeats the title and the
// syntax. It uses rows 0 to 4; the lines of a page begin at row 6.
void HelpHeading(Context& ctx) {
  TextWindows& w = ctx.windows;
  w.OpenTextWindow(kDialogWindow, kHelpWindow);
  w.SetTextWindowColor(4, 7);
  PrintInWindowAt(ctx, 0, 1, kPrintCenter, " Korvath Package ");
  w.SetTextWindowColor(1, 7);
  PrintInWindowAt(ctx, 2, 1, kPrintCenter, "Korvath Conference Menu Syntax:");
  w.SetTextWindowColor(0, 7);
  PrintInWindowAt(ctx, 3, 1, kPrintCenter, "Example:  TAMZO [/SEC:110] [/CFG:TAMZO110.CFG]");
  PrintInWindowAt(ctx, 4, 1, kPrintCenter, "[/Install] [/SortCMD:SortOpt#:SecLevel]");
}

struct HelpLine {
  int row;
  const char* text;
};

// Sets the colour itself, so the result does not depend on what HelpHeading used last.
void HelpLines(Context& ctx, std::initializer_list<HelpLine> lines) {
  ctx.windows.SetTextWindowColor(0, 7);
  for (const HelpLine& line : lines) PrintInWindowAt(ctx, line.row, 4, kPrintLine, line.text);
}

// Draws without calling DrawPutOff, which itself uses this function. Code outside the put-off
// mechanism goes through ShowProgress or ShowListProgress instead.
void DrawProgress(Context& ctx, std::string_view text) {
  ctx.windows.SetTextWindowColor(15, 1);
  // The new text is centred, so a shorter one would leave both ends of a longer one standing if
  // the line were not blanked first.
  PrintInWindowAt(ctx, panel::kProgressRow, 1, kPrintStay, kBlankRow);
  PrintInWindowAt(ctx, panel::kProgressRow, 1, kPrintCenter, text);
}

// Number, name, network, security and private, each on its row.
void DrawConference(Context& ctx, std::span<const std::string_view, 5> fields) {
  // The order matches that of the fields, entry by entry, and the span's fixed size of 5 keeps the
  // two the same length. A new field needs a row here, a larger span and another put-off field.
  // Nothing is blanked first, so each value must come in its full width to cover the one before.
  constexpr int kRows[] = {panel::kNumberRow, panel::kNameRow, panel::kNetworkRow,
                           panel::kSecurityRow, panel::kPrivateRow};
  ctx.windows.SetTextWindowColor(11, 4);
  for (size_t i = 0; i < fields.size(); ++i) {
    PrintInWindowAt(ctx, kRows[i], panel::kFieldColumn, kPrintLine, fields[i]);
  }
}

}  // namespace

// Frequencies from 1 to 6999 sound as configured, zero or less falls back to 1000, and 7000 or
// more stays silent. With sound off nothing is heard.
void AttentionBeep(Context& ctx) {
  DrawPutOff(ctx);
  // The location is not put back on return, so a caller that needs its own value in later errors
  // must set it again after the beep or after an interactive WaitForKey.
  ctx.errors.errorLocation = kLocationAttentionBeep;
  int frequency = ctx.package.BeepFrequency();
  if (ctx.package.soundEnabled && frequency > 0 && frequency < 7000) {
    Sound(ctx, frequency, 0.5);
  } else if (ctx.package.soundEnabled && frequency <= 0) {
    Sound(ctx, 1000, 0.5);
  }
}

void WaitForKey(Context& ctx) {
  DrawPutOff(ctx);
  // Without an interactive console there is no beep, prompt or wait: the screen is handed over for
  // reading and the caller goes on as if a key had come.
  if (!ctx.console.Interactive()) {
    ctx.console.ShowForReading();
    return;
  }
  AttentionBeep(ctx);
  // The buttons are compared with their state at this moment, not with "released". A button still
  // held from an earlier click does not end the wait by being down, but letting it go does.
  MouseState reference = ctx.windows.PollMouse();
  std::string prompt = "Press a key to continue";
  PrintOnBottomRow(ctx, CenterOn80(ctx, prompt));
  auto changed = [&](const MouseState& now) {
    return now.left != reference.left || now.right != reference.right;
  };
  for (int pass = 1; pass <= kWaitPasses; ++pass) {
    // Asked again on every pass, because the console can stop being interactive during the wait.
    // The bottom row is still blanked after this exit.
    if (!ctx.console.Interactive()) {
      ctx.console.ShowForReading();  // the window became too small
      break;
    }
    // Keys are polled once a pass and the mouse on every poll. A key pressed during a pass is
    // therefore noticed when the next one starts, up to 9 polls or 18 ticks later, while a button
    // change is seen within about 2 ticks.
    int key = ctx.console.PollKey();
    ctx.console.Screen().Locate(kBottomRow, 1);
    ctx.console.Screen().Print(PrintedNumber(pass), false);
    bool buttons = false;
    for (int poll = 0; poll < kPollsPerPass; ++poll) {
      ctx.console.Flush();
      ctx.clock.WaitTicks(2);
      buttons = changed(ctx.windows.PollMouse());
      // A key found at the start of the pass ends it after the first poll, so the pass number is
      // flushed to the screen even then.
      if (buttons || key >= 0) break;
    }
    if (buttons || key >= 0) break;
  }
  std::string empty;
  // Wipes the prompt and the pass count together, however the loop ended.
  PrintOnBottomRow(ctx, CenterOn80(ctx, empty));
}

void ShowHelpScreen(Context& ctx) {
  DrawPutOff(ctx);
  ctx.errors.errorLocation = kLocationHelpScreen;
  InstallErrorHandler(ctx, HandlerKind::kStartUp);
  // The help lines are literals, yet the package text file is still required: when it is missing
  // the run ends here and no help is shown. The error handler is installed first so that it covers
  // this step.
  OpenPackageText(ctx);
  HelpHeading(ctx);
  HelpLines(ctx, {
                     {6, "No parameters will cause TAMZO to select security 0 and make a"},
                     {7, "non security level specific conference menu (CNFN) using TAMZO.CFG."},
                     {9, "/SEC:Security Level to add to CNFN.  This example would make a"},
                     {10, "security level specific conference menu (CNFN110) using TAMZO.CFG."},
                     {12, "/CFG:Config File Name to Read.  This file must NOT contain a"},
                     {13, "path and must be in the Korvath directory."},
                     {15, "/SEC:ALL will force all conferences to be added to the menu."},
                     {16, "Even PRIVATE conferences will be added to added to the menu."},
                 });
  WaitForKey(ctx);
  HelpHeading(ctx);
  HelpLines(ctx, {
                     {6, "/Install This option will automaticly add the CNFN.PPE to EACH"},
                     {7, "CMD.LST file in EACH conference.  This will make the CNFN.PPE"},
                     {8, "available is ALL conferences.  This option is ONLY available"},
                     {9, "if PPE output is selected."},
                     {11, "/SortCMD:SortOption#:SecurityLevel The SortCMD option will"},
                     {12, "instruct TAMZO to sort the menu without importing.  The SortOption#"},
                     {13, "is the sort type 1-4.  SecurityLevel is the CNFN security specifict"},
                     {14, "file to update."},
                 });
  WaitForKey(ctx);
  ctx.console.Screen().SetColor(15, 0);
  ctx.console.Screen().Locate(kEndRow, 1);
  // Files are closed before the throw, and the cursor is placed before both, so whatever catches
  // ProgramEnd finds the run already tidied. Status 0 marks help as a normal end.
  CloseAllFiles(ctx);
  throw ProgramEnd{0};
}

void ShowPackageMismatch(Context& ctx) {
  DrawPutOff(ctx);
  ctx.errors.errorLocation = kLocationPackageMismatch;
  InstallErrorHandler(ctx, HandlerKind::kStartUp);
  // Has to come before the window is filled, since every text of this notice is a record of that
  // file.
  OpenPackageText(ctx);
  TextWindows& w = ctx.windows;
  w.OpenTextWindow(kDialogWindow, kNoticeWindow);
  w.SetTextWindowColor(4, 7);
  PrintInWindowAt(ctx, 0, 1, kPrintCenter, ReadTextRecord(ctx, 211) + " ");
  w.SetTextWindowColor(0, 7);
  PrintInWindowAt(ctx, 2, 1, kPrintCenter, ReadTextRecord(ctx, 212));
  PrintInWindowAt(ctx, 3, 1, kPrintCenter, ReadTextRecord(ctx, 213));
  PrintInWindowAt(ctx, 4, 1, kPrintCenter, ReadTextRecord(ctx, 214));
  w.DrawTextWindowDivider(7);
  PrintInWindowAt(ctx, 8, 1, kPrintCenter, ReadTextRecord(ctx, 49));
  WaitForKey(ctx);
  w.CloseTextWindow(kDialogWindow);
}

// Reads its wording from the package text file but does not open it, unlike ShowPackageMismatch.
// With an empty note.problem the message ends in record 87; otherwise in the problem itself, so
// "is empty." shows as the file name in capitals, then "is empty.  Program aborted."
void ShowFatalFileMessage(Context& ctx, std::string_view fileName, const MissingFileNote& note) {
  DrawPutOff(ctx);
  TextScreen& screen = ctx.console.Screen();
  screen.SetColor(15, 0);
  screen.Clear();
  PrintDriveHint(ctx, fileName);
  PrintWrapped(ctx, ReadTextRecord(ctx, 102));
  const std::string what =
      note.problem.empty() ? ReadTextRecord(ctx, 87) : note.problem + "  Program aborted.";
  PrintWrapped(ctx, "  " + UpperAscii(fileName) + " " + what);
  // This call does two jobs: it stores the report for standard error and returns the host text
  // used on the screen and in the log below. Leaving it out would lose both.
  const std::string host = NoteMissingFile(ctx, fileName, note);
  if (!host.empty()) PrintWrapped(ctx, "  Host: " + host);
  for (const std::string& hint : note.hints) PrintWrapped(ctx, "  " + hint);
  std::vector<std::string> log{
      note.problem.empty() ? "Required file not found:" : "Required file " + note.problem,
      "  File: " + std::string(fileName)};
  if (!host.empty()) log.push_back("  Host: " + host);
  for (const std::string& hint : note.hints) log.push_back("  " + hint);
  LogNotice(ctx, log);
  Sound(ctx, 1500, 20);
  // An interactive console gets a second tone and pauses of 48 ticks in all, without waiting for a
  // key, before the run ends. Otherwise the screen is handed over for reading.
  if (ctx.console.Interactive()) {
    ctx.console.Flush();
    ctx.clock.WaitTicks(16);
    Sound(ctx, 1000, 10);
    ctx.clock.WaitTicks(16);
    ctx.clock.WaitTicks(16);
  } else {
    ctx.console.ShowForReading();
  }
  CloseAllFiles(ctx);
  throw ProgramEnd{kStatusMissingFile};
}

// Has to run before the other panel functions, which print into the window opened here and do not
// open it themselves.
void ShowStatusPanel(Context& ctx) {
  DrawPutOff(ctx);
  TextScreen& screen = ctx.console.Screen();
  screen.SetColor(15, 0);
  screen.Clear();
  TextWindows& w = ctx.windows;
  w.OpenTextWindow(kStatusWindow, kStatusPanel);
  w.SetTextWindowColor(15, 4);
  PrintInWindowAt(ctx, panel::kTitleRow, 1, kPrintCenter, " Korvath  Conference Menu  v2.0 ");
  // The divider goes first because the heading is printed on the same row and would be overdrawn
  // by it. The status divider below follows the same order.
  w.DrawTextWindowDivider(panel::kInformationRow);
  w.SetTextWindowColor(15, 1);
  PrintInWindowAt(ctx, panel::kInformationRow, 1, kPrintCenter, " Current Conference Information ");
  w.SetTextWindowColor(15, 1);
  PrintInWindowAt(ctx, panel::kNumberRow, panel::kLabelColumn, kPrintLine, "Number   :");
  PrintInWindowAt(ctx, panel::kNameRow, panel::kLabelColumn, kPrintLine, "Name     :");
  PrintInWindowAt(ctx, panel::kNetworkRow, panel::kLabelColumn, kPrintLine, "NetWork  :");
  PrintInWindowAt(ctx, panel::kSecurityRow, panel::kLabelColumn, kPrintLine, "Security :");
  PrintInWindowAt(ctx, panel::kPrivateRow, panel::kLabelColumn, kPrintLine, "Private  :");
  w.DrawTextWindowDivider(panel::kStatusRow);
  w.SetTextWindowColor(15, 1);
  PrintInWindowAt(ctx, panel::kStatusRow, 1, kPrintCenter, " Status ");
  w.SetTextWindowColor(30, 1);
  // Borrows the sort order's row until ShowOrder prints there or ShowStage with a step blanks it.
  PrintInWindowAt(ctx, panel::kOrderRow, 1, kPrintCenter, "Initializing..  Please Wait.");
}

void ShowPanelWarnings(Context& ctx, const std::vector<std::string>& warnings) {
  DrawPutOff(ctx);
  // A run can collect warnings before the panel exists, or without one; drawing then would land in
  // whatever window is current.
  if (!ctx.windows.IsOpen(kStatusWindow)) return;
  struct Row {
    size_t warning;
    std::string text;
  };
  std::vector<Row> rows;
  for (size_t i = 0; i < warnings.size(); ++i) {
    for (std::string& text : WrapText(warnings[i], kWarningWidth, kWarningIndent)) {
      rows.push_back({i, std::move(text)});
    }
  }
  // Rows 4 to 12, both included, give room for 9 lines.
  const size_t room = panel::kPrivateRow - panel::kNumberRow + 1;
  std::string more;
  if (rows.size() > room) {
    // The last row says how many are not shown whole; the error log has them all.
    bool cut = rows[room - 1].warning == rows[room - 2].warning;
    // Counts the warnings that stay complete in the first 8 rows. With 4 warnings of 3 rows each,
    // the eighth and ninth rows both belong to the third warning, so it is cut, whole is 2, and
    // the last line says 4 - 2 = 2 more. Had the ninth row begun a new warning, the one on the
    // eighth would count as whole.
    size_t whole = rows[room - 2].warning + (cut ? 0 : 1);
    rows.resize(room - 1);
    more = "... " + std::to_string(warnings.size() - whole) + " more in " + ErrorLogPath(ctx);
  }
  TextWindows& w = ctx.windows;
  // Redraws the whole divider to remove " Current Conference Information ", which is wider than
  // the new title and would show on both sides of it.
  w.DrawTextWindowDivider(panel::kInformationRow);
  w.SetTextWindowColor(15, 1);
  const std::string title =
      warnings.size() == 1 ? " Warning " : " " + std::to_string(warnings.size()) + " Warnings ";
  PrintInWindowAt(ctx, panel::kInformationRow, 1, kPrintCenter, title);
  w.SetTextWindowColor(14, 1);
  // Clears labels, values and any installer's notice alike, at full panel width, because the
  // warnings start at column 2 where the labels started at 5.
  for (int row = panel::kNumberRow; row <= panel::kPrivateRow; ++row) {
    PrintInWindowAt(ctx, row, 1, kPrintStay, std::string(kPanelWidth, ' '));
  }
  int row = panel::kNumberRow;
  for (const Row& shown : rows) PrintInWindowAt(ctx, row++, 2, kPrintStay, shown.text);
  if (!more.empty()) PrintInWindowAt(ctx, row, 2, kPrintStay, more);
}

void ShowOutputs(Context& ctx, std::string_view textFile, std::string_view menuFile, bool ppe) {
  DrawPutOff(ctx);
  ctx.windows.SetTextWindowColor(14, 1);
  PrintInWindowAt(ctx, panel::kOutputTextRow, panel::kLabelColumn, kPrintLine,
                  "Output Text : " + LastChars(textFile, kOutputNameWidth));
  // The type label is drawn before the menu's name on the same row. The name starts at column 5 +
  // 14 = 19, so one longer than 36 characters reaches the label at 55 and wins there; at its limit
  // of 45 it ends at column 63, short of the value at 69.
  PrintInWindowAt(ctx, panel::kOutputMenuRow, panel::kOutputTypeColumn, kPrintLine,
                  "Output Type :");
  PrintInWindowAt(ctx, panel::kOutputMenuRow, panel::kLabelColumn, kPrintLine,
                  "Output CNFN : " + LastChars(menuFile, kOutputNameWidth));
  PrintInWindowAt(ctx, panel::kOutputMenuRow, panel::kOutputTypeValueColumn, kPrintLine,
                  ppe ? "PPE" : "Non PPE");
}

// Does not blank the line first; the overload with a step does that before it calls this one.
void ShowStage(Context& ctx, std::string_view stage) {
  DrawPutOff(ctx);
  ctx.windows.SetTextWindowColor(14, 1);
  PrintInWindowAt(ctx, panel::kStageRow, 1, kPrintCenter, stage);
}

void ShowStage(Context& ctx, std::string_view stage, std::string_view step) {
  DrawPutOff(ctx);
  ctx.windows.SetTextWindowColor(15, 1);
  // Rows 14 to 16 are cleared and row 17 is left alone, which is how the installer's summary
  // outlasts a change of stage.
  PrintInWindowAt(ctx, panel::kStageRow, 1, kPrintCenter, kBlankRow);
  PrintInWindowAt(ctx, panel::kOrderRow, 1, kPrintStay, std::string(80, ' '));
  PrintInWindowAt(ctx, panel::kProgressRow, 1, kPrintCenter, kBlankRow);
  ShowStage(ctx, stage);
  // Needed again, because the call above leaves the stage's colour set.
  ctx.windows.SetTextWindowColor(15, 1);
  PrintInWindowAt(ctx, panel::kProgressRow, 1, kPrintCenter, step);
}

void ShowStep(Context& ctx, std::string_view step) {
  DrawPutOff(ctx);
  // The steps blank their line centred (columns 2 to 76), the progress lines from
  // column 1: each as the run has always drawn it.
  ctx.windows.SetTextWindowColor(15, 1);
  PrintInWindowAt(ctx, panel::kProgressRow, 1, kPrintCenter, kBlankRow);
  PrintInWindowAt(ctx, panel::kProgressRow, 1, kPrintCenter, step);
}

void ShowOrder(Context& ctx, std::string_view caption) {
  DrawPutOff(ctx);
  ctx.windows.SetTextWindowColor(15, 1);
  PrintInWindowAt(ctx, panel::kOrderRow, 1, kPrintCenter, caption);
}

// Drawn at once, unlike ShowListProgress. A list line still waiting is drawn first and then
// covered; otherwise it would appear later, on top of this newer text.
void ShowProgress(Context& ctx, std::string_view text) {
  DrawPutOff(ctx);
  DrawProgress(ctx, text);
}

// While no frame is due, each call overwrites the kept label and list, so of three calls where
// only the third finds a frame due, only the third is drawn. The list is copied because the view
// may not outlive the call.
void ShowListProgress(Context& ctx, const char* label, std::string_view list) {
  PanelPutOff& putOff = ctx.panelPutOff;
  if (!ctx.console.FrameDue()) {
    putOff.progress = true;
    putOff.label = label;
    putOff.list.assign(list);
    return;
  }
  putOff.progress = false;  // covered by this one
  // With its own flag cleared, this can draw only waiting conference fields, which sit on other
  // rows and would otherwise be delayed further.
  DrawPutOff(ctx);
  DrawProgress(ctx, std::string(label).append(list));
}

void ShowNotice(Context& ctx, std::string_view text) {
  DrawPutOff(ctx);
  ctx.windows.SetTextWindowColor(14, 1);
  // Padding takes the place of a separate blanking step: 73 characters from column 5 end at column
  // 77, the panel's last, so a short notice wipes a longer one.
  PrintInWindowAt(ctx, panel::kNoticeRow, panel::kLabelColumn, kPrintStay,
                  PadRight(text, kNoticeWidth));
}

void ShowSummary(Context& ctx, std::string_view summary) {
  DrawPutOff(ctx);
  ctx.windows.SetTextWindowColor(15, 1);
  PrintInWindowAt(ctx, panel::kSummaryRow, 1, kPrintCenter, summary);
}

void ShowDone(Context& ctx) {
  ShowStep(ctx, "Done!");
  // Colour and cursor are set on the plain screen after the last panel drawing, so that later
  // output starts from row 23 in colour 15, 0.
  TextScreen& screen = ctx.console.Screen();
  screen.SetColor(15, 0);
  screen.Locate(kEndRow, 1);
}

void ClearBottomRow(Context& ctx) {
  DrawPutOff(ctx);
  TextScreen& screen = ctx.console.Screen();
  // 80 blanks by centring an empty text. Going through CenterOn80 rather than printing
  // blanks is deliberate: it arms the text utilities' own out-of-memory handler for the
  // rest of the run.
  screen.Locate(kBottomRow, 1);
  // WaitForKey leaves this row blank in colour 15, 1; here it becomes blank in 15, 0.
  screen.SetColor(15, 0);
  std::string empty;
  screen.Print(CenterOn80(ctx, empty), false);
}

void PrintWrapped(Context& ctx, std::string_view line) {
  // For an empty or all-blank line the search gives npos, which min cuts to the line's length.
  // Later rows go 2 columns deeper than the line's own indent: a line that starts with 2 blanks
  // continues at 4.
  const size_t lead = std::min(line.find_first_not_of(' '), line.size());
  for (const std::string& row : WrapText(VisibleText(line), TextScreen::kCols, lead + 2)) {
    ctx.console.Screen().Print(row, true);
  }
}

void ShowEndLine(Context& ctx, std::string_view text) {
  DrawPutOff(ctx);
  // Below the panel's border, so that the text form gives it a line of its own.
  TextScreen& screen = ctx.console.Screen();
  screen.SetColor(15, 0);
  screen.Locate(kBelowPanelRow, 1);
  screen.Print(text, false);
  // Moves the cursor off the line just printed, so that what follows does not overwrite it.
  screen.Locate(kBottomRow, 1);
}

void ShowPanelConference(Context& ctx, std::string_view number, std::string_view name,
                         std::string_view network, std::string_view security,
                         std::string_view isPrivate) {
  PanelPutOff& putOff = ctx.panelPutOff;
  const std::string_view fields[] = {number, name, network, security, isPrivate};
  if (!ctx.console.FrameDue()) {
    putOff.fields = true;
    // Copied for the same reason as a list's name: the views often point at a caller's
    // temporaries, and the drawing may come much later.
    for (size_t i = 0; i < std::size(fields); ++i) putOff.field[i].assign(fields[i]);
    return;
  }
  putOff.fields = false;  // covered by these
  DrawPutOff(ctx);
  DrawConference(ctx, fields);
}

// Every function here that draws on the screen comes through this first, or through one that does,
// so drawings keep the order of their calls. A new drawing function must do the same, or older
// values can land on top of newer ones.
void DrawPutOff(Context& ctx) {
  PanelPutOff& putOff = ctx.panelPutOff;
  // The flag is cleared before the drawing starts. Should the drawing fail and the error handler
  // call this function again, it does not begin the same drawing a second time.
  if (std::exchange(putOff.progress, false)) DrawProgress(ctx, putOff.label + putOff.list);
  if (std::exchange(putOff.fields, false)) {
    const std::string_view fields[] = {putOff.field[0], putOff.field[1], putOff.field[2],
                                       putOff.field[3], putOff.field[4]};
    DrawConference(ctx, fields);
  }
}

void FinishScreen(Context& ctx) {
  // Last chance for kept drawings: without it the final screen could show an earlier conference or
  // list than the last one handled.
  DrawPutOff(ctx);
  ctx.console.Finish();
}

std::string NoteMissingFile(Context& ctx, std::string_view fileName, const MissingFileNote& note) {
  // Where the host was asked, its answer says which host file is missing.
  std::string host;
  Failure failure = ctx.fs.HostPath(fileName, PathPurpose::kExisting, &host);
  // The path itself was resolved, so a failure is built by hand to carry the host path: "not
  // found" when no problem was named, kOk when the file is there but something else is wrong with
  // it.
  if (!failure) failure = {note.problem.empty() ? kFileNotFound : kOk, "", host, 0};
  std::string detail = failure.detail;
  // Joins the explanation and the hints with "; " and puts no separator before the first part.
  // With no explanation and two hints the result is "hint1; hint2".
  for (const std::string& hint : note.hints) detail += (detail.empty() ? "" : "; ") + hint;
  // The problem ends a sentence on the screen but sits inside a longer report here, so trailing
  // full stops are dropped: "is empty." becomes "is empty".
  std::string problem = note.problem;
  while (!problem.empty() && problem.back() == '.') problem.pop_back();
  const std::string file(fileName);
  NoteFailureReport(
      ctx, problem.empty() ? "Required file not found:" : "Required file " + file + " " + problem,
      file, detail, failure);
  return HostText(failure);
}

void PrintDriveHint(Context& ctx, std::string_view fileName) {
  const std::string problem = ctx.fs.Paths().DriveProblem(fileName);
  // An empty answer means there is nothing to tell, and no blank row is printed for it.
  if (!problem.empty()) PrintWrapped(ctx, problem);
}

}  // namespace tamzo
