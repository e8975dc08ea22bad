#pragma once

#include <string>

#include "pcbview/console.h"
#include "pcbview/virtual_screen.h"

namespace tamzo::pcbview {

/// Lines after which a terminal shows a more prompt by itself while those prompts are on.
inline constexpr int kAutoMoreLines = 23;
/// Seconds after which a pause prompt goes on without a key.
inline constexpr std::chrono::seconds kPauseTimeout{10};

/// Whether prompts wait for the caller or are only shown.
enum class Interaction { kShowOnly, kWaitForKeys };

/// The ANSI select-graphic-rendition sequence for a PC text colour.
std::string SgrFor(TextAttribute attribute);

/// Draws the screen with ANSI colours; with kWaitForKeys the prompts wait and N, Q or
/// Ctrl-C at a prompt stop the display.
void RenderAnsi(const VirtualScreen& screen, Console& console, Interaction interaction);

}  // namespace tamzo::pcbview
