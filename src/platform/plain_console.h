#pragma once

#include <cstdio>

#include "platform/console.h"

namespace tamzo {

/// For runs without a terminal (cron, board events, pipes): draws nothing while the
/// program runs and prints the final screen as UTF-8 text when it ends.
class PlainConsole : public Console {
 public:
  explicit PlainConsole(std::FILE* out) : out_(out) {}
  void Finish() override;

 private:
  std::FILE* out_;
  bool finished_ = false;
};

}  // namespace tamzo
