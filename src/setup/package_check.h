// SPDX-License-Identifier: MIT
#pragma once

#include "setup/board_run_check.h"
#include "setup/check_report.h"

namespace tamzo::setup {

/// Checks an existing package directory and the board it names as tamzo will read them:
/// the package files as korvath-setup writes them, then a run of tamzo that writes
/// nothing (CheckBoardRun). One line per check on report.
void CheckPackage(const CheckTarget& target, CheckReport& report);

}  // namespace tamzo::setup
