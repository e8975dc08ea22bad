#include "platform/plain_console.h"

namespace tamzo {

void PlainConsole::Finish() {
  if (finished_) return;
  finished_ = true;
  std::string text = screen_.Text();
  std::fwrite(text.data(), 1, text.size(), out_);
  std::fflush(out_);
}

}  // namespace tamzo
