#include "collect/conference_scan.h"

#include "platform/program_end.h"

namespace tamzo {

void BuildConferenceMenu(Context& ctx, const std::string&) {
  ctx.console.Screen().Print("The conference scan is not built yet.", true);
  throw ProgramEnd{1};
}

}  // namespace tamzo
