// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pcbview/display_parser.h"
#include "pcbview/output.h"
#include "pcbview/virtual_screen.h"

namespace tamzo::testing {

/// Text written to it, kept.
class StringOutput : public pcbview::Output {
 public:
  void Write(std::string_view piece) override { text += piece; }
  std::string text;
};

/// One step of a page as the screen handed it over.
struct RecordedStep {
  std::size_t first = 0;  ///< The page's row of rows.front().
  std::vector<pcbview::Row> rows;
  std::optional<pcbview::Prompt> prompt;  ///< The prompt that ended it, if any.
};

/// One page as the screen handed it over.
struct RecordedPage {
  pcbview::PageStart start;
  std::vector<RecordedStep> steps;
  /// The rows of all its steps, in order.
  std::vector<pcbview::Row> Rows() const;
  /// The prompts of its steps, in order.
  std::vector<pcbview::Prompt> Prompts() const;
};

/// Keeps everything a screen hands over.
class ScreenRecorder : public pcbview::ScreenSink {
 public:
  void BeginPage(const pcbview::PageStart& page) override;
  void ShowRows(std::size_t first, std::span<const pcbview::Row> rows) override;
  bool EndStep(std::size_t first, std::span<const pcbview::Row> rows,
               const pcbview::Prompt* prompt) override;

  std::vector<RecordedPage> pages;

 private:
  bool stepOpen_ = false;
};

/// Shows bytes that include no files into sink, with the sample values unless given.
void ShowBytes(std::string_view bytes, pcbview::ScreenSink& sink,
               const pcbview::DisplaySettings& settings = {},
               const pcbview::MacroValues& values = pcbview::SampleValues());

/// The pages a caller sees for the bytes.
std::vector<RecordedPage> PagesOf(std::string_view bytes,
                                  const pcbview::DisplaySettings& settings = {});

/// The --text form of the bytes.
std::string TextOf(std::string_view bytes, const pcbview::DisplaySettings& settings = {},
                   const pcbview::MacroValues& values = pcbview::SampleValues());

/// The colour form of pages: the rows of each step of each page, "[hh]" before every run
/// of cells in attribute hh, up to the last cell that shows; a form feed line between pages.
std::string ColourForm(const std::vector<RecordedPage>& pages);

/// The web page of the bytes.
std::string HtmlOf(std::string_view bytes, std::string_view title,
                   const pcbview::DisplaySettings& settings = {});

}  // namespace tamzo::testing
