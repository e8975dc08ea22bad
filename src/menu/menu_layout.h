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

/// Lines of the display file and of its text copy, without their CR LF.
namespace layout {

/// Page header: screen clear and the title line.
std::string ClearLine();
std::string TitleLine();
/// The box's top line.
std::string TopLine(const MenuColours& c);
/// The heading of each section.
std::string ConferenceHeading(const MenuColours& c);
std::string NetworkHeading(const MenuColours& c);
/// The rule under the heading; also the separator before the totals and at breaks.
std::string Separator(const MenuColours& c);
/// Body lines.
std::string ConferenceLine(const MenuColours& c, const ConferenceFields& f);
std::string NetworkLine(const MenuColours& c, const NetworkFields& f);
std::string NetworkContinuationLine(const MenuColours& c, const NetworkFields& f);
std::string BlankLine(const MenuColours& c);
std::string BareBarLine(const MenuColours& c);
std::string TotalsLine(const MenuColours& c, const NetworkFields& totals);
/// Page footer: the caption line, the box's bottom line and the "more" line.
std::string CaptionLine(const MenuColours& c, const std::string& caption);
std::string BottomLine(const MenuColours& c);
std::string MoreLine(bool ppeOutput);

/// Text copy.
std::string TextRule();
std::string TextConferenceHeading();
std::string TextNetworkHeading();
std::string TextConferenceLine(const ConferenceFields& f);
std::string TextNetworkLine(const NetworkFields& f);
std::string TextTotalsLine(const NetworkFields& totals);

}  // namespace layout
}  // namespace tamzo
