#include "pcbview/html_output.h"

#include <array>

#include "platform/cp437.h"

namespace tamzo::pcbview {
namespace {

// The 16 colours of a VGA text screen.
constexpr std::array<std::string_view, 16> kPalette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

std::string StyleSheet() {
  std::string css =
      "body{background:#202020;margin:1em}\n"
      "pre.screen{font-family:monospace;font-size:16px;line-height:1.2;width:80ch;"
      "min-height:30em;margin:0 0 1em 0;background:#000000;color:#aaaaaa}\n"
      "pre.screen span{display:inline-block}\n"
      ".k{animation:blink 1s step-end infinite}\n"
      "@keyframes blink{50%{color:transparent}}\n";
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    css += ".f" + std::to_string(i) + "{color:" + std::string(kPalette[i]) + "}\n";
    if (i < 8) css += ".b" + std::to_string(i) + "{background:" + std::string(kPalette[i]) + "}\n";
  }
  return css;
}

std::string SpanStart(TextAttribute attribute) {
  std::string span = "<span class=\"f" + std::to_string(Foreground(attribute)) + " b" +
                     std::to_string(Background(attribute));
  if (Blinks(attribute)) span += " k";
  return span + "\">";
}

std::string RowHtml(const Row& row) {
  const std::size_t end = VisibleWidth(row);
  std::string html;
  for (std::size_t c = 0; c < end;) {
    const TextAttribute attribute = row.cells[c].attribute;
    std::string text;
    for (; c < end && row.cells[c].attribute == attribute; ++c) {
      AppendUtf8(text, row.cells[c].code_point);
    }
    html += SpanStart(attribute) + EscapeHtml(text) + "</span>";
  }
  return html;
}

std::string PageHtml(const Page& page) {
  std::string html = "<pre class=\"screen\">";
  for (const PageLine& line : LinesInOrder(page)) {
    if (line.row) {
      html += RowHtml(*line.row);
    } else {
      html +=
          SpanStart(line.prompt->attribute) + EscapeHtml(PromptText(line.prompt->kind)) + "</span>";
    }
    html += '\n';
  }
  return html + "</pre>\n";
}

}  // namespace

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string RenderHtml(const VirtualScreen& screen, std::string_view title) {
  std::string html = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                     EscapeHtml(title) + "</title>\n<style>\n" + StyleSheet() +
                     "</style>\n</head>\n<body>\n";
  for (const Page& page : screen.pages()) html += PageHtml(page);
  return html + "</body>\n</html>\n";
}

}  // namespace tamzo::pcbview
