// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "common/context.h"

namespace tamzo {

/// Finds the package directory from KORVATH or the search path and sets ProgramDir;
/// gives whether KORVATH waives the file-sharing check (item "NS").
bool FindProgramDir(Context& ctx);
/// FindProgramDir, then reads Korvath.opt and SoundEnabled; gives the sharing waiver.
bool ReadPackageOptions(Context& ctx);
/// Checks Korvath.cfg and Korvath.opt at start-up; a mismatch shows the notice.
void CheckPackageFiles(Context& ctx);
/// Opens Korvath.dat as the package text file; ends the run when it is missing.
void OpenPackageText(Context& ctx);
/// Text record n of the package text file, trailing spaces removed.
std::string ReadTextRecord(Context& ctx, int n);

}  // namespace tamzo
