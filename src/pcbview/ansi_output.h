// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "pcbview/console.h"
#include "pcbview/virtual_screen.h"

namespace tamzo::pcbview {

/// Seconds after which a pause prompt goes on without a key.
inline constexpr std::chrono::seconds kPauseTimeout{20};

/// Whether prompts wait for the caller or are only shown.
enum class Interaction { kShowOnly, kWaitForKeys };

/// Whether the terminal form carries colour sequences.
enum class Colours { kOn, kOff };

/// Draws the screen with ANSI colours; with kWaitForKeys the prompts, beeps and delays
/// act, and N, Q or Ctrl-C at a prompt stop the display.
void RenderAnsi(const VirtualScreen& screen, Console& console, Interaction interaction,
                Colours colours = Colours::kOn);

}  // namespace tamzo::pcbview
