// SPDX-License-Identifier: MIT
#include "pcbview/html_output.h"

#include <array>
#include <utility>

#include "pcbview/console_font.h"
#include "platform/cp437.h"

namespace tamzo::pcbview {
namespace {

// The 16 colours of a VGA text screen.
constexpr std::array<std::string_view, 16> kPalette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

// One cell is 8 x 16 pixels: the font is drawn at 16 px, one line is exactly one cell
// high, so box-drawing glyphs, which fill their cell, meet those above and below.
std::string StyleSheet() {
  std::string css;
  // Without an embedded font the rule is left out, and the browser falls back to monospace.
  if (!ConsoleFontWoffBase64().empty()) {
    css += "@font-face{font-family:\"PCB Console\";src:url(data:font/woff;base64,";
    css += ConsoleFontWoffBase64();
    css += ") format(\"woff\")}\n";
  }
  css +=
      "body{background:#202020;margin:1em}\n"
      "pre.screen{font-family:\"PCB Console\",monospace;font-size:16px;line-height:16px;"
      "width:80ch;min-height:400px;margin:0 0 16px 0;padding:0;overflow:hidden;"
      "color:#aaaaaa;font-kerning:none;font-variant-ligatures:none;"
      "-webkit-font-smoothing:none;font-smooth:never}\n"
      ".k{animation:blink 0.54s step-end infinite alternate}\n"
      "@keyframes blink{50%{color:transparent}}\n";
  // Each palette index gets a text class and a background class, the names SpanStart builds: index
  // 6 gives .f6 and .b6, both #aa5500.
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    css += ".f" + std::to_string(i) + "{color:" + std::string(kPalette[i]) + "}\n";
    css += ".b" + std::to_string(i) + "{background:" + std::string(kPalette[i]) + "}\n";
  }
  return css;
}

std::string SpanStart(TextAttribute attribute) {
  std::string span = "<span class=\"f" + std::to_string(Foreground(attribute)) + " b" +
                     std::to_string(Background(attribute));
  if (Blinks(attribute)) span += " k";
  return span + "\">";
}

// Joins neighbouring cells of equal attribute into one span: two cells of 0x07 followed by one of
// 0x1F give two spans, f7 b0 and f15 b1. Cells from VisibleWidth on are not written.
std::string RowHtml(const Row& row) {
  const std::size_t end = VisibleWidth(row);
  std::string html;
  for (std::size_t c = 0; c < end;) {
    const TextAttribute attribute = row.cells[c].attribute;
    std::string text;
    // The first cell always matches its own attribute, so each pass takes at least one cell and
    // the outer loop ends.
    for (; c < end && row.cells[c].attribute == attribute; ++c) {
      AppendUtf8(text, row.cells[c].codePoint);
    }
    html += SpanStart(attribute) + EscapeHtml(text) + "</span>";
  }
  return html;
}

}  // namespace

// Works byte by byte, which suits UTF-8: the bytes of a multi-byte character are all 0x80 or above
// and never match a case. Quotes are escaped too, so the result also fits a double-quoted
// attribute.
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

// Keeps only a reference to out, which must outlive this object.
HtmlOutput::HtmlOutput(Output& out, std::string_view title) : out_(out) {
  out_.Write("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" +
             EscapeHtml(title) + "</title>\n<style>\n" + StyleSheet() +
             "</style>\n</head>\n<body>\n");
}

void HtmlOutput::BeginPage(const PageStart& page) {
  // Kept because OpenBlock needs the page's blank attribute later, when the first rows arrive.
  page_ = page;
  afterPrompt_ = false;
}

// A block after a prompt goes on with the same screen; its class says so.
void HtmlOutput::OpenBlock() {
  // Only the first call since the last EndStep writes a tag; later ones find the flag already set
  // and return.
  if (std::exchange(blockOpen_, true)) return;
  out_.Write("<pre class=\"screen b" + std::to_string(Background(page_.blank)) +
             (afterPrompt_ ? " next" : "") + "\">");
}

// The row index is ignored: rows land in the block in the order of the calls, so they must come
// from top to bottom.
void HtmlOutput::ShowRows(std::size_t, std::span<const Row> rows) {
  OpenBlock();
  std::string html;
  for (const Row& row : rows) html += RowHtml(row) + "\n";
  out_.Write(html);
}

bool HtmlOutput::EndStep(std::size_t first, std::span<const Row> rows, const Prompt*) {
  // Goes through ShowRows even when rows is empty, so that a block is open for the closing tag
  // that follows.
  ShowRows(first, rows);
  out_.Write("</pre>\n");
  blockOpen_ = false;
  // Set after every step, whatever the prompt; BeginPage clears it, so only later blocks of the
  // same page are marked as next.
  afterPrompt_ = true;
  return true;
}

// To be called once, after the last EndStep: it closes the body but no screen block, and nothing
// else writes these tags.
void HtmlOutput::Finish() {
  out_.Write("</body>\n</html>\n");
}

}  // namespace tamzo::pcbview
