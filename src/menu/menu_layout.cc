// SPDX-License-Identifier: MIT
#include "menu/menu_layout.h"

namespace tamzo::layout {
namespace {

// Builds the menu's lines one at a time, each function appending the bytes of one line to the
// caller's string and keeping no state of its own. Display lines mix text with @ codes: the small
// helpers set colours and draw the bars, and the public functions put padded fields between them.
// Text lines carry the same fields with spaces alone. Fields go in as given, so the columns hold
// only if the caller has padded them to their full widths.
constexpr size_t kRuleWidth = 77;

// 77 rule characters and one corner or bar at each end make 79 columns, which leaves column 80
// free; the board wraps a line that reaches it.
void Rule(std::string& out) {
  out.append(kRuleWidth, '\xC4');
}

// Both parts are copied unchecked: background "1" and colour "E" give "@X1E", and an empty colour
// leaves just "@X1".
void Code(std::string& out, const MenuColours& c, const std::string& colour) {
  out += "@X";
  out += c.background;
  out += colour;
}

void Spaces(std::string& out, size_t n) {
  out.append(n, ' ');
}

// Every body line ends the same way: the bar at column 79 in the border colour.
void RightBar(std::string& out, const MenuColours& c) {
  Code(out, c, c.headerBar);
  out += "@POS:79@";
  Code(out, c, c.border);
  // The hex escape ends at the '@'. A following 0-9 or A-F would be read as part of it, so split
  // the literal before putting such a character there.
  out += "\xB3@CLREOL@";
}

void LeftBar(std::string& out, const MenuColours& c) {
  Code(out, c, c.hilight);
  out += '\xB3';
}

// The end of a heading line: the bar at column 79, then the body's colour.
void HeadingEnd(std::string& out, const MenuColours& c) {
  out += "@POS:79@";
  Code(out, c, c.border);
  out += "\xB3@CLREOL@@X0F";
}

}  // namespace

void ClearLine(std::string& out) {
  out += "@X0F@CLS@@POFF@";
}

// Takes no colours because the writer calls it before it reads the colour file for the page.
void TitleLine(std::string& out) {
  out += "@X1F";
  Spaces(out, 3);
  out += "Korvath - Conference Menu v2.0@X1F@CLREOL@";
}

void TopLine(std::string& out, const MenuColours& c) {
  Code(out, c, c.hilight);
  out += '\xDA';
  Rule(out);
  Code(out, c, c.border);
  out += "\xBF@CLREOL@";
}

// The @POS columns must agree with the field positions that ConferenceLine reaches by counting
// spaces; change both together.
void ConferenceHeading(std::string& out, const MenuColours& c) {
  LeftBar(out, c);
  out += "  ";
  Code(out, c, c.headerBar);
  out +=
      "Conf#@POS:11@Conf@POS:16@Name@POS:27@NetWork@POS:38@Active Msgs"
      "@POS:51@File Areas@POS:63@Blts@POS:69@Doors";
  HeadingEnd(out, c);
}

void NetworkHeading(std::string& out, const MenuColours& c) {
  LeftBar(out, c);
  out += "  ";
  Code(out, c, c.headerBar);
  out += "@POS:22@NetWork@POS:38@Active Msgs@POS:52@Conferences";
  HeadingEnd(out, c);
}

void Separator(std::string& out, const MenuColours& c) {
  LeftBar(out, c);
  Code(out, c, c.crossLines);
  Rule(out);
  Code(out, c, c.border);
  out += "\xB3@CLREOL@@X04";
}

// Columns come from widths and gaps: the bar is at 1, the number at 4-8, the name at 11-24, the
// network at 27-35, messages at 42-46, file areas at 55-57, bulletins at 64-66 and doors at 70-72.
// A field of another width shifts those after it, while the right bar is placed by @POS.
void ConferenceLine(std::string& out, const MenuColours& c, const ConferenceFields& f) {
  LeftBar(out, c);
  Code(out, c, c.confNumber);
  Spaces(out, 2);
  out += f.number;
  Spaces(out, 2);
  Code(out, c, c.confName);
  out += f.name;
  Spaces(out, 2);
  Code(out, c, c.networkName);
  out += f.network;
  Spaces(out, 6);
  Code(out, c, c.activeMsgs);
  out += f.messages;
  Spaces(out, 8);
  Code(out, c, c.fileAreas);
  out += f.fileAreas;
  Spaces(out, 6);
  Code(out, c, c.blts);
  out += f.bulletins;
  Spaces(out, 3);
  Code(out, c, c.doors);
  out += f.doors;
  RightBar(out, c);
}

// The name falls at 22-35, messages at 41-45 and conferences at 54-58, under the headings at 22,
// 38 and 52.
void NetworkLine(std::string& out, const MenuColours& c, const NetworkFields& f) {
  LeftBar(out, c);
  Code(out, c, c.confNumber);
  Spaces(out, 20);
  out += f.name;
  Spaces(out, 5);
  Code(out, c, c.activeMsgs);
  out += f.messages;
  Spaces(out, 8);
  out += f.conferences;
  RightBar(out, c);
}

// First row after a page break. The colour changes before the five spaces instead of after them,
// so the bytes differ from NetworkLine but the columns do not.
void NetworkContinuationLine(std::string& out, const MenuColours& c, const NetworkFields& f) {
  LeftBar(out, c);
  Code(out, c, c.confNumber);
  Spaces(out, 20);
  out += f.name;
  Code(out, c, c.activeMsgs);
  Spaces(out, 5);
  out += f.messages;
  Spaces(out, 8);
  out += f.conferences;
  RightBar(out, c);
}

// Fills unused slots so that a section's last page keeps its height.
void BlankLine(std::string& out, const MenuColours& c) {
  LeftBar(out, c);
  Code(out, c, c.crossLines);
  out += "@POS:79@";
  Code(out, c, c.border);
  out += "\xB3@CLREOL@";
}

void BareBarLine(std::string& out, const MenuColours& c) {
  LeftBar(out, c);
  out += "@POS:79@";
  Code(out, c, c.border);
  out += "\xB3@CLREOL@";
}

void TotalsLine(std::string& out, const MenuColours& c, const NetworkFields& totals) {
  LeftBar(out, c);
  Code(out, c, c.confNumber);
  Spaces(out, 5);
  out += "Total System Messages:";
  Spaces(out, 2);
  out += totals.messages;
  Spaces(out, 10);
  out += "Total Conferences:";
  Spaces(out, 2);
  out += totals.conferences;
  RightBar(out, c);
}

void CaptionLine(std::string& out, const MenuColours& c, const std::string& caption) {
  // The cast keeps the subtraction signed. Half the length is rounded down: 29 characters give 40
  // - 14 = 26. Up to 77 characters the caption starts at column 2 or later, clear of the left bar.
  int column = 40 - static_cast<int>(caption.size()) / 2;
  LeftBar(out, c);
  Code(out, c, c.headerBar);
  out += "@POS:";
  out += std::to_string(column);
  out += '@';
  out += caption;
  Code(out, c, c.border);
  out += "@POS:79@\xB3@CLREOL@@X04";
}

void BottomLine(std::string& out, const MenuColours& c) {
  Code(out, c, c.border);
  out += '\xC0';
  Rule(out);
  Code(out, c, c.border);
  out += "\xD9@CLREOL@";
}

void MoreLine(std::string& out, bool ppeOutput) {
  out += ppeOutput ? "@X0B@CLREOL@more" : "@X0B@CLREOL@@X0E@MORE@";
}

// 79 characters rather than kRuleWidth, since no corners or bars are added here.
void TextRule(std::string& out) {
  out.append(79, '\xC4');
}

void TextConferenceHeading(std::string& out) {
  Spaces(out, 2);
  out += "Conf#";
  Spaces(out, 3);
  out += "Conf";
  Spaces(out, 4);
  out += "Name";
  Spaces(out, 4);
  out += "NetWork";
  Spaces(out, 4);
  out += "Active Msgs";
  Spaces(out, 2);
  out += "File Areas";
  Spaces(out, 2);
  out += "Blts";
  Spaces(out, 2);
  out += "Doors";
}

void TextNetworkHeading(std::string& out) {
  Spaces(out, 20);
  out += "NetWork";
  Spaces(out, 10);
  out += "Active Msgs";
  Spaces(out, 2);
  out += "Conferences";
}

// Three leading spaces stand for the bar and two spaces of the display line, so the fields keep
// the same columns.
void TextConferenceLine(std::string& out, const ConferenceFields& f) {
  Spaces(out, 3);
  out += f.number;
  Spaces(out, 2);
  out += f.name;
  Spaces(out, 2);
  out += f.network;
  Spaces(out, 6);
  out += f.messages;
  Spaces(out, 8);
  out += f.fileAreas;
  Spaces(out, 6);
  out += f.bulletins;
  Spaces(out, 3);
  out += f.doors;
}

// With no bar in front, each field sits one column left of its place in NetworkLine: the name
// starts at 21, messages at 40.
void TextNetworkLine(std::string& out, const NetworkFields& f) {
  Spaces(out, 20);
  out += f.name;
  Spaces(out, 5);
  out += f.messages;
  Spaces(out, 8);
  out += f.conferences;
}

void TextTotalsLine(std::string& out, const NetworkFields& totals) {
  Spaces(out, 5);
  out += "Total System Messages:";
  Spaces(out, 2);
  out += totals.messages;
  Spaces(out, 10);
  out += "Total Conferences:";
  Spaces(out, 2);
  out += totals.conferences;
}

}  // namespace tamzo::layout
