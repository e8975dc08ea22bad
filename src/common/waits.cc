// SPDX-License-Identifier: MIT
#include "common/waits.h"

namespace tamzo {

void Sound(Context& ctx, int hz, double ticks) {
  ctx.console.Flush();
  ctx.console.Tone(hz, ticks);
  // Without anyone to hear it, a tone needs no time.
  if (ctx.console.Interactive()) ctx.clock.Sleep(ticks);
}

void WaitTicksOrKey(Context& ctx, unsigned ticks) {
  ctx.console.Flush();
  for (unsigned waited = 0; waited < ticks; ++waited) {
    if (ctx.console.PollKey() >= 0) return;
    ctx.clock.WaitTicks(1);
  }
}

void PauseToRead(Context& ctx, unsigned ticks) {
  ctx.console.Flush();
  for (unsigned waited = 0; waited < ticks; ++waited) {
    // A window made too small ends the wait as if there had been none.
    if (!ctx.console.Interactive()) {
      ctx.console.ShowForReading();
      return;
    }
    if (ctx.console.PollKey() >= 0) return;
    ctx.clock.WaitTicks(1);
  }
}

}  // namespace tamzo
