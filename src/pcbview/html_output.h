// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "pcbview/output.h"
#include "pcbview/virtual_screen.h"

namespace tamzo::pcbview {

/// Text with the characters that HTML gives a meaning to escaped.
std::string EscapeHtml(std::string_view text);

/// A standalone UTF-8 web page that shows the screen as a caller sees it in turn: each
/// step of each page (the screen up to a prompt, then what follows it) as an 80-column
/// block.
class HtmlOutput : public ScreenSink {
 public:
  /// Writes the page's head to out.
  HtmlOutput(Output& out, std::string_view title);

  void BeginPage(const PageStart& page) override;
  void ShowRows(std::size_t first, std::span<const Row> rows) override;
  bool EndStep(std::size_t first, std::span<const Row> rows, const Prompt* prompt) override;
  /// Ends the page.
  void Finish();

 private:
  void OpenBlock();

  Output& out_;
  PageStart page_;
  bool afterPrompt_ = false;  // a block of the page ended at a prompt
  bool blockOpen_ = false;
};

}  // namespace tamzo::pcbview
