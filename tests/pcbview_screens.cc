// SPDX-License-Identifier: MIT
#include "pcbview_screens.h"

#include <cstdio>

#include "pcbview/html_output.h"
#include "pcbview/text_output.h"
#include "platform/cp437.h"

namespace tamzo::testing {

using pcbview::Prompt;
using pcbview::Row;

std::vector<Row> RecordedPage::Rows() const {
  std::vector<Row> rows;
  for (const RecordedStep& step : steps) rows.insert(rows.end(), step.rows.begin(), step.rows.end());
  return rows;
}

std::vector<Prompt> RecordedPage::Prompts() const {
  std::vector<Prompt> prompts;
  for (const RecordedStep& step : steps) {
    // Steps that ended without a prompt add nothing, so an index into the result is not a step
    // number.
    if (step.prompt) prompts.push_back(*step.prompt);
  }
  return prompts;
}

// Must come before any rows, since ShowRows and EndStep write to pages.back(). Clearing stepOpen_
// makes the page's first rows open a step of their own.
void ScreenRecorder::BeginPage(const pcbview::PageStart& page) {
  pages.push_back(RecordedPage{page, {}});
  stepOpen_ = false;
}

void ScreenRecorder::ShowRows(std::size_t first, std::span<const Row> rows) {
  std::vector<RecordedStep>& steps = pages.back().steps;
  // Only the first call of a step opens it and sets its first row; later calls just append, and
  // their first is ignored. ShowRows(0, two rows), ShowRows(2, one row), then EndStep(3, no rows)
  // record one step with first 0 and three rows.
  if (!std::exchange(stepOpen_, true)) steps.push_back(RecordedStep{first, {}, std::nullopt});
  steps.back().rows.insert(steps.back().rows.end(), rows.begin(), rows.end());
}

bool ScreenRecorder::EndStep(std::size_t first, std::span<const Row> rows, const Prompt* prompt) {
  // Called even when rows is empty: it opens a step if none is open, so the prompt below has one
  // to go to.
  ShowRows(first, rows);
  if (prompt) pages.back().steps.back().prompt = *prompt;
  stepOpen_ = false;
  return true;
}

void ShowBytes(std::string_view bytes, pcbview::ScreenSink& sink,
               const pcbview::DisplaySettings& settings, const pcbview::MacroValues& values) {
  pcbview::ShowDisplayFile(pcbview::BytesFile("", std::string(bytes)), sink, values,
                           pcbview::IncludeReader(), settings);
}

std::vector<RecordedPage> PagesOf(std::string_view bytes,
                                  const pcbview::DisplaySettings& settings) {
  ScreenRecorder recorder;
  ShowBytes(bytes, recorder, settings);
  return recorder.pages;
}

std::string TextOf(std::string_view bytes, const pcbview::DisplaySettings& settings,
                   const pcbview::MacroValues& values) {
  StringOutput out;
  pcbview::TextOutput text(out);
  ShowBytes(bytes, text, settings, values);
  return out.text;
}

std::string ColourForm(const std::vector<RecordedPage>& pages) {
  std::string out;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (p > 0) out += "\f\n";
    for (const RecordedStep& step : pages[p].steps) {
      for (const Row& row : step.rows) {
        for (std::size_t c = 0; c < pcbview::VisibleWidth(row); ++c) {
          const pcbview::TextAttribute a = row.cells[c].attribute;
          // Each row states its attribute afresh, and testing c == 0 first keeps cells[c - 1] in
          // range. Cells A, B, C in attributes 07, 07, 1F give "[07]AB[1F]C".
          if (c == 0 || a != row.cells[c - 1].attribute) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "[%02X]", a);
            out += hex;
          }
          AppendUtf8(out, row.cells[c].codePoint);
        }
        // A row with nothing visible still gives an empty line, so row counts hold.
        out += '\n';
      }
    }
  }
  return out;
}

std::string HtmlOf(std::string_view bytes, std::string_view title,
                   const pcbview::DisplaySettings& settings) {
  StringOutput out;
  pcbview::HtmlOutput html(out, title);
  ShowBytes(bytes, html, settings);
  // Comes before out.text is read, so that whatever Finish writes is in the result.
  html.Finish();
  return out.text;
}

}  // namespace tamzo::testing
