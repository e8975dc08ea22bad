// SPDX-License-Identifier: MIT
#include "pcbview/text_output.h"

#include "platform/cp437.h"

namespace tamzo::pcbview {

std::string RowText(const Row& row) {
  std::size_t end = row.cells.size();
  while (end > 0 && row.cells[end - 1].codePoint == U' ') --end;
  std::string text;
  for (std::size_t c = 0; c < end; ++c) AppendUtf8(text, row.cells[c].codePoint);
  return text;
}

void TextOutput::BeginPage(const PageStart&) {
  if (pageBefore_) out_.Write("\f\n");
  pageBefore_ = true;
}

void TextOutput::ShowRows(std::size_t, std::span<const Row> rows) {
  std::string text;
  for (const Row& row : rows) text += RowText(row) + '\n';
  out_.Write(text);
}

// The prompt's text is in its row already.
bool TextOutput::EndStep(std::size_t first, std::span<const Row> rows, const Prompt*) {
  ShowRows(first, rows);
  return true;
}

}  // namespace tamzo::pcbview
