// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "common/context.h"

namespace tamzo {

/// Notes a warning: something the run goes past that the sysop should know (a doubtful
/// switch, a header line too wide). It is reported once, at the end of the run; the
/// same warning given again counts once. The exit status is not changed.
void Warn(Context& ctx, std::string subject, std::string text,
          WarningWeight weight = WarningWeight::kCallersSee);

/// Reports the run's warnings at its end, those that change what callers see first:
/// one TAMZO.ERR entry each and, when the run put its menu in place, a section of the
/// final status panel that lists them.
void ReportWarnings(Context& ctx, bool menuInPlace);

/// A warning as one text: "subject: text".
std::string WarningText(const Warning& warning);
/// A warning's line for standard error: "tamzo: warning: subject: text".
std::string WarningLine(const Warning& warning);

}  // namespace tamzo
