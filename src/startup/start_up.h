#pragma once

#include <string>
#include <vector>

#include "common/context.h"

namespace tamzo {

/// The command tail: the arguments joined with single blanks, leading blanks
/// removed, a-z upper-cased (trailing blanks stay).
std::string CommandTail(const std::vector<std::string>& arguments);

/// The start-up sequence; hands over to the collection driver. Never returns.
[[noreturn]] void StartUp(Context& ctx);

/// Runs the program from its entry to its end and gives the exit status: every way
/// out closes all files and shows the final screen.
int RunTamzo(Context& ctx);

}  // namespace tamzo
