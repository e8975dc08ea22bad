// SPDX-License-Identifier: MIT
#pragma once

#include "common/context.h"

namespace tamzo {

/// Sounds a tone and lets its time pass.
void Sound(Context& ctx, int hz, double ticks);

/// Waits up to the given ticks; a key ends the wait early (and is consumed).
void WaitTicksOrKey(Context& ctx, unsigned ticks);

/// Gives a person time to read the screen: without one to watch it, shows it for
/// reading and returns at once.
void PauseToRead(Context& ctx, unsigned ticks);

}  // namespace tamzo
