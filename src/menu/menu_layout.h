// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "menu/menu_colours.h"

namespace tamzo {

/// The formatted fields of one conference line, at their full widths.
struct ConferenceFields {
  std::string number;     ///< 5, right-justified
  std::string name;       ///< 14, left
  std::string network;    ///< 9, left
  std::string messages;   ///< 5, right
  std::string fileAreas;  ///< 3, right
  std::string bulletins;  ///< 3, right
  std::string doors;      ///< 3, right
};

/// The fields of one network line (or of the totals line).
struct NetworkFields {
  std::string name;         ///< 14, the stored NETWORK text
  std::string messages;     ///< 5, right
  std::string conferences;  ///< 5, right
};

/// Lines of the display file and of its text copy, without their CR LF, each appended
/// to the text it is given: the writer formats them straight into the file's buffer.
namespace layout {

/// Page header: screen clear and the title line.
void ClearLine(std::string& out);
void TitleLine(std::string& out);
/// The box's top line.
void TopLine(std::string& out, const MenuColours& c);
/// The heading of each section.
void ConferenceHeading(std::string& out, const MenuColours& c);
void NetworkHeading(std::string& out, const MenuColours& c);
/// The rule under the heading; also the separator before the totals and at breaks.
void Separator(std::string& out, const MenuColours& c);
/// Body lines.
void ConferenceLine(std::string& out, const MenuColours& c, const ConferenceFields& f);
void NetworkLine(std::string& out, const MenuColours& c, const NetworkFields& f);
void NetworkContinuationLine(std::string& out, const MenuColours& c, const NetworkFields& f);
void BlankLine(std::string& out, const MenuColours& c);
void BareBarLine(std::string& out, const MenuColours& c);
void TotalsLine(std::string& out, const MenuColours& c, const NetworkFields& totals);
/// Page footer: the caption line, the box's bottom line and the "more" line.
void CaptionLine(std::string& out, const MenuColours& c, const std::string& caption);
void BottomLine(std::string& out, const MenuColours& c);
void MoreLine(std::string& out, bool ppeOutput);

/// Text copy.
void TextRule(std::string& out);
void TextConferenceHeading(std::string& out);
void TextNetworkHeading(std::string& out);
void TextConferenceLine(std::string& out, const ConferenceFields& f);
void TextNetworkLine(std::string& out, const NetworkFields& f);
void TextTotalsLine(std::string& out, const NetworkFields& totals);

/// One line on its own: Line(layout::TopLine, colours).
template <typename... Params, typename... Args>
std::string Line(void (*format)(std::string&, Params...), const Args&... args) {
  std::string out;
  format(out, args...);
  return out;
}

}  // namespace layout
}  // namespace tamzo
