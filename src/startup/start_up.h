// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "common/context.h"

namespace tamzo {

/// The command tail: the arguments joined with single blanks, leading blanks
/// removed, a-z upper-cased (trailing blanks stay).
std::string CommandTail(const std::vector<std::string>& arguments);

/// The start-up sequence: package files, screen, the help decision. Gives the command
/// line for the collection; the help pages and a refused sharing check end the run.
std::string StartUp(Context& ctx);

}  // namespace tamzo
