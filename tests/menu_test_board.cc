// SPDX-License-Identifier: MIT
#include "menu_test_board.h"

#include "source_tree.h"

namespace tamzo::testing {

const std::vector<std::string> kUsualColourLines = {
    "BACKGROUND:1",   "HILIGHT:3",      "BORDER:1",   "CROSSLINES:3",
    "HEADERBAR:6:Y",  "CONFNUMBER:6:Y", "CONFNAME:7", "NETWORKNAME:2:Y",
    "ACTIVEMSGS:5:Y", "FILEAREAS:3",    "BLTS:4:Y",   "DOORS:6"};

std::string Golden(const std::string& name) {
  return ReadFileBytes(DataFile("tests/golden/" + name));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::vector<std::string>> Pages(const std::string& display) {
  std::vector<std::vector<std::string>> pages;
  for (const std::string& line : Lines(display)) {
    if (line == "@X0F@CLS@@POFF@" || pages.empty()) pages.emplace_back();
    pages.back().push_back(line);
  }
  return pages;
}

boardgen::Board BoardWithNetworks(std::vector<std::string> networkLines) {
  boardgen::Board board;
  board.menuConfigLines = std::move(networkLines);
  board.menuConfigLines.insert(board.menuConfigLines.end(), kUsualColourLines.begin(),
                               kUsualColourLines.end());
  return board;
}

}  // namespace tamzo::testing
