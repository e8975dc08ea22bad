#pragma once

#include <string>

#include "common/context.h"

namespace tamzo {

/// The collection driver: options, board configuration, work table, conference scan
/// and the hand-over to the menu writer. Never returns.
[[noreturn]] void BuildConferenceMenu(Context& ctx, const std::string& commandLine);

}  // namespace tamzo
