// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tamzo::setup {

/// Runs korvath-setup: the arguments, the environment ("NAME=value"), the directory
/// of the program (where the shipped package texts are looked for) and the working
/// directory (where --check, like tamzo, starts relative paths without KORVATH_CWD);
/// gives the exit status (0 done, 1 a problem and nothing changed, 2 bad usage).
int RunKorvathSetup(const std::vector<std::string>& args,
                    const std::vector<std::string>& environment, const std::string& exeDir,
                    const std::string& workingDir, std::ostream& out, std::ostream& err);

}  // namespace tamzo::setup
