// SPDX-License-Identifier: MIT
#include "platform/plain_console.h"

namespace tamzo {

std::string ScreenTextOnce(const TextScreen& screen, bool* printedAny, uint64_t* printedVersion) {
  if (*printedAny && screen.Version() == *printedVersion) return "";
  std::string text = screen.Text();
  if (*printedAny) text = "\n" + text;
  *printedAny = true;
  *printedVersion = screen.Version();
  return text;
}

void PlainConsole::ShowForReading() {
  std::string text = ScreenTextOnce(screen_, &printedAny_, &printedVersion_);
  std::fwrite(text.data(), 1, text.size(), out_);
  std::fflush(out_);
}

void PlainConsole::Finish() {
  if (finished_) return;
  finished_ = true;
  ShowForReading();
}

void PlainConsole::ReportFailure(const std::string& line) {
  std::string text = line + "\n";
  std::fwrite(text.data(), 1, text.size(), err_);
  std::fflush(err_);
}

}  // namespace tamzo
