// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "pcbview/output.h"
#include "pcbview/virtual_screen.h"

namespace tamzo::pcbview {

/// The UTF-8 text of a row with trailing blanks trimmed.
std::string RowText(const Row& row);

/// The screen as UTF-8 text lines: the rows up to each prompt with the prompt in its
/// row, then the rows written after it, starting with the prompt's erased row when it
/// was written to again; a form feed line between pages.
class TextOutput : public ScreenSink {
 public:
  /// Writes to out.
  explicit TextOutput(Output& out) : out_(out) {}

  void BeginPage(const PageStart& page) override;
  void ShowRows(std::size_t first, std::span<const Row> rows) override;
  bool EndStep(std::size_t first, std::span<const Row> rows, const Prompt* prompt) override;

 private:
  Output& out_;
  bool pageBefore_ = false;
};

}  // namespace tamzo::pcbview
