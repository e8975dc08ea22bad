#pragma once

#include <string_view>

#include "pcbview/virtual_screen.h"

namespace tamzo::pcbview {

/// Shows the CP437 bytes of a display file on the screen, acting on its @-codes.
void ShowDisplayFile(std::string_view bytes, VirtualScreen& screen);

/// The screen a caller sees for a whole display file.
VirtualScreen ParseDisplayFile(std::string_view bytes);

}  // namespace tamzo::pcbview
