// SPDX-License-Identifier: MIT
#include "menu/menu_layout.h"

namespace tamzo::layout {
namespace {

const std::string kRule77(77, '\xC4');

std::string Code(const MenuColours& c, const std::string& colour) {
  return "@X" + c.background + colour;
}

std::string Spaces(size_t n) {
  return std::string(n, ' ');
}

// Every body line ends the same way: the bar at column 79 in the border colour.
std::string RightBar(const MenuColours& c) {
  return Code(c, c.headerBar) + "@POS:79@" + Code(c, c.border) + "\xB3@CLREOL@";
}

std::string LeftBar(const MenuColours& c) {
  return Code(c, c.hilight) + "\xB3";
}

}  // namespace

std::string ClearLine() {
  return "@X0F@CLS@@POFF@";
}

std::string TitleLine() {
  return "@X1F" + Spaces(3) + "Korvath - Conference Menu v2.0@X1F@CLREOL@";
}

std::string TopLine(const MenuColours& c) {
  return Code(c, c.hilight) + "\xDA" + kRule77 + Code(c, c.border) + "\xBF@CLREOL@";
}

std::string ConferenceHeading(const MenuColours& c) {
  return LeftBar(c) + "  " + Code(c, c.headerBar) +
         "Conf#@POS:11@Conf@POS:16@Name@POS:27@NetWork@POS:38@Active Msgs" +
         "@POS:51@File Areas@POS:63@Blts" + "@POS:69@Doors" + "@POS:79@" + Code(c, c.border) +
         "\xB3@CLREOL@@X0F";
}

std::string NetworkHeading(const MenuColours& c) {
  return LeftBar(c) + "  " + Code(c, c.headerBar) +
         "@POS:22@NetWork@POS:38@Active Msgs@POS:52@Conferences" + "@POS:79@" + Code(c, c.border) +
         "\xB3@CLREOL@@X0F";
}

std::string Separator(const MenuColours& c) {
  return LeftBar(c) + Code(c, c.crossLines) + kRule77 + Code(c, c.border) + "\xB3@CLREOL@@X04";
}

std::string ConferenceLine(const MenuColours& c, const ConferenceFields& f) {
  return LeftBar(c) + Code(c, c.confNumber) + Spaces(2) + f.number + Spaces(2) +
         Code(c, c.confName) + f.name + Spaces(2) + Code(c, c.networkName) + f.network + Spaces(6) +
         Code(c, c.activeMsgs) + f.messages + Spaces(8) + Code(c, c.fileAreas) + f.fileAreas +
         Spaces(6) + Code(c, c.blts) + f.bulletins + Spaces(3) + Code(c, c.doors) + f.doors +
         RightBar(c);
}

std::string NetworkLine(const MenuColours& c, const NetworkFields& f) {
  return LeftBar(c) + Code(c, c.confNumber) + Spaces(20) + f.name + Spaces(5) +
         Code(c, c.activeMsgs) + f.messages + Spaces(8) + f.conferences + RightBar(c);
}

std::string NetworkContinuationLine(const MenuColours& c, const NetworkFields& f) {
  return LeftBar(c) + Code(c, c.confNumber) + Spaces(20) + f.name + Code(c, c.activeMsgs) +
         Spaces(5) + f.messages + Spaces(8) + f.conferences + RightBar(c);
}

std::string BlankLine(const MenuColours& c) {
  return LeftBar(c) + Code(c, c.crossLines) + "@POS:79@" + Code(c, c.border) + "\xB3@CLREOL@";
}

std::string BareBarLine(const MenuColours& c) {
  return LeftBar(c) + "@POS:79@" + Code(c, c.border) + "\xB3@CLREOL@";
}

std::string TotalsLine(const MenuColours& c, const NetworkFields& totals) {
  return LeftBar(c) + Code(c, c.confNumber) + Spaces(5) + "Total System Messages:" + Spaces(2) +
         totals.messages + Spaces(10) + "Total Conferences:" + Spaces(2) + totals.conferences +
         RightBar(c);
}

std::string CaptionLine(const MenuColours& c, const std::string& caption) {
  int column = 40 - static_cast<int>(caption.size()) / 2;
  return LeftBar(c) + Code(c, c.headerBar) + "@POS:" + std::to_string(column) + "@" + caption +
         Code(c, c.border) + "@POS:79@\xB3@CLREOL@@X04";
}

std::string BottomLine(const MenuColours& c) {
  return Code(c, c.border) + "\xC0" + kRule77 + Code(c, c.border) + "\xD9@CLREOL@";
}

std::string MoreLine(bool ppeOutput) {
  return ppeOutput ? "@X0B@CLREOL@more" : "@X0B@CLREOL@@X0E@MORE@";
}

std::string TextRule() {
  return std::string(79, '\xC4');
}

std::string TextConferenceHeading() {
  return Spaces(2) + "Conf#" + Spaces(3) + "Conf" + Spaces(4) + "Name" + Spaces(4) + "NetWork" +
         Spaces(4) + "Active Msgs" + Spaces(2) + "File Areas" + Spaces(2) + "Blts" + Spaces(2) +
         "Doors";
}

std::string TextNetworkHeading() {
  return Spaces(20) + "NetWork" + Spaces(10) + "Active Msgs" + Spaces(2) + "Conferences";
}

std::string TextConferenceLine(const ConferenceFields& f) {
  return Spaces(3) + f.number + Spaces(2) + f.name + Spaces(2) + f.network + Spaces(6) +
         f.messages + Spaces(8) + f.fileAreas + Spaces(6) + f.bulletins + Spaces(3) + f.doors;
}

std::string TextNetworkLine(const NetworkFields& f) {
  return Spaces(20) + f.name + Spaces(5) + f.messages + Spaces(8) + f.conferences;
}

std::string TextTotalsLine(const NetworkFields& totals) {
  return Spaces(5) + "Total System Messages:" + Spaces(2) + totals.messages + Spaces(10) +
         "Total Conferences:" + Spaces(2) + totals.conferences;
}

}  // namespace tamzo::layout
