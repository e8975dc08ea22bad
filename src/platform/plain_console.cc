#include "platform/plain_console.h"

namespace tamzo {

void PrintScreenText(const TextScreen& screen, std::FILE* out, bool* printedAny,
                     uint64_t* printedVersion) {
  if (*printedAny && screen.Version() == *printedVersion) return;
  std::string text = screen.Text();
  if (*printedAny) text = "\n" + text;
  *printedAny = true;
  *printedVersion = screen.Version();
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
}

void PlainConsole::ShowForReading() {
  PrintScreenText(screen_, out_, &printedAny_, &printedVersion_);
}

void PlainConsole::Finish() {
  if (finished_) return;
  finished_ = true;
  PrintScreenText(screen_, out_, &printedAny_, &printedVersion_);
}

void PlainConsole::ReportFailure(const std::string& line) {
  std::string text = line + "\n";
  std::fwrite(text.data(), 1, text.size(), err_);
  std::fflush(err_);
}

}  // namespace tamzo
