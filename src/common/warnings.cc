// SPDX-License-Identifier: MIT
#include "common/warnings.h"

#include <algorithm>

#include "common/error_handler.h"
#include "common/screens.h"
#include "common/text_utils.h"
#include "platform/program_end.h"

namespace tamzo {

void Warn(Context& ctx, std::string subject, std::string text, WarningWeight weight) {
  Warning warning{std::move(subject), std::move(text), weight};
  if (std::find(ctx.warnings.begin(), ctx.warnings.end(), warning) != ctx.warnings.end()) return;
  ctx.warnings.push_back(std::move(warning));
}

void ReportWarnings(Context& ctx, bool menuInPlace) {
  if (ctx.warnings.empty()) return;
  // In this order on standard error too, which prints them after this.
  std::stable_sort(ctx.warnings.begin(), ctx.warnings.end(),
                   [](const Warning& a, const Warning& b) { return a.weight < b.weight; });
  try {
    std::vector<std::string> texts;
    for (const Warning& warning : ctx.warnings) {
      LogNotice(ctx, {TrimBlanks("Warning: " + warning.subject), "  " + warning.text});
      texts.push_back(WarningText(warning));
    }
    // After a failure the screen shows the error box, which says what matters.
    if (menuInPlace) ShowPanelWarnings(ctx, texts);
  } catch (const ProgramEnd&) {
    // A signal now ends the report; the run's end stays as it was.
  }
}

std::string WarningText(const Warning& warning) {
  // Subjects and texts carry bytes of board files and of the environment.
  return VisibleText(warning.subject.empty() ? warning.text
                                             : warning.subject + ": " + warning.text);
}

std::string WarningLine(const Warning& warning) {
  return "tamzo: warning: " + WarningText(warning);
}

}  // namespace tamzo
