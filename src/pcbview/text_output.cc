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

std::string RenderText(const VirtualScreen& screen) {
  std::string out;
  for (std::size_t p = 0; p < screen.Pages().size(); ++p) {
    if (p > 0) out += "\f\n";
    for (const PageStep& step : StepsOf(screen.Pages()[p])) {
      for (const Row& row : step.rows) out += RowText(row) + '\n';
    }
  }
  return out;
}

}  // namespace tamzo::pcbview
