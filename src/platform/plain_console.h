// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/console.h"

namespace tamzo {

/// For runs without a terminal (cron, board events, pipes): draws nothing live, prints
/// each screen meant for reading when it is shown and the final screen at the end, as
/// UTF-8 text; the lines of a failure and of warnings go to the error stream.
class PlainConsole : public Console {
 public:
  PlainConsole(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}
  bool Interactive() override { return false; }
  bool FrameDue() override { return false; }
  void ShowForReading() override;
  void Finish() override;
  void ReportFailure(const std::string& line) override;
  void ReportWarning(const std::string& line) override { ReportFailure(line); }

 private:
  std::FILE* out_;
  std::FILE* err_;
  bool finished_ = false;
  bool printedAny_ = false;
  uint64_t printedVersion_ = 0;
};

/// The screen as text to print, or nothing when that version was the last one printed;
/// screens after the first are set off by an empty line.
std::string ScreenTextOnce(const TextScreen& screen, bool* printedAny, uint64_t* printedVersion);

}  // namespace tamzo
