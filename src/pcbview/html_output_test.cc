// SPDX-License-Identifier: MIT
#include "pcbview/html_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "pcbview/console_font.h"
#include "pcbview_screens.h"
#include "real_data.h"

namespace tamzo::pcbview {
namespace {

std::string Html(std::string_view file) {
  return testing::HtmlOf(file, "t");
}

std::size_t Count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Markup removed and entities decoded, trailing blanks of each line trimmed.
std::string PlainText(std::string_view html) {
  constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&amp;", '&'}};
  std::string text;
  for (std::size_t i = 0; i < html.size();) {
    if (html[i] == '<') {
      i = html.find('>', i) + 1;
      continue;
    }
    if (html[i] == '\n') {
      while (text.ends_with(' ')) text.pop_back();
    }
    bool entity = false;
    for (const auto& [name, c] : kEntities) {
      if (html.substr(i).starts_with(name)) {
        text += c;
        i += name.size();
        entity = true;
        break;
      }
    }
    if (!entity) text += html[i++];
  }
  return text;
}

// The text a browser shows: each screen block as plain text, blocks joined the way the
// text output separates pages.
std::string VisibleText(const std::string& html) {
  constexpr std::string_view kOpen = "<pre class=\"screen";
  std::string text;
  bool first = true;
  for (auto at = html.find(kOpen); at != std::string::npos; at = html.find(kOpen, at)) {
    const std::size_t tagEnd = html.find('>', at);
    const bool next = html.substr(at, tagEnd - at).ends_with(" next\"");
    if (!std::exchange(first, false) && !next) text += "\f\n";
    at = tagEnd + 1;
    text += PlainText(std::string_view(html).substr(at, html.find("</pre>", at) - at));
  }
  return text;
}

TEST(PcbviewHtml, IsAStandaloneUtf8PageWithTheSixteenColours) {
  const std::string html = testing::HtmlOf("x", "A&B <menu>");
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>"));
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(html.find("<title>A&amp;B &lt;menu&gt;</title>"), std::string::npos);
  EXPECT_NE(html.find("width:80ch"), std::string::npos);
  EXPECT_NE(html.find("font-family:\"PCB Console\",monospace;font-size:16px;line-height:16px"),
            std::string::npos);
  EXPECT_NE(html.find("min-height:400px"), std::string::npos);  // 25 rows of 16 pixels
  if (!ConsoleFontWoffBase64().empty()) {
    EXPECT_NE(html.find("src:url(data:font/woff;base64,d09GR"), std::string::npos);  // "wOFF"
  }
  EXPECT_NE(html.find(".f6{color:#aa5500}"), std::string::npos);
  EXPECT_NE(html.find(".f14{color:#ffff55}"), std::string::npos);
  EXPECT_NE(html.find(".b1{background:#0000aa}"), std::string::npos);
  EXPECT_NE(html.find(".b9{background:#5555ff}"), std::string::npos);  // for VT terminals
  EXPECT_TRUE(html.ends_with("</html>\n"));
}

TEST(PcbviewHtml, MarksColourRunsAndEscapesText) {
  const std::string html = Html("a@X1F<b&c>@X9E\xDB@X1F@CLREOL@");
  EXPECT_NE(html.find("<span class=\"f7 b0\">a</span><span class=\"f15 b1\">&lt;b&amp;c&gt;</span>"
                      "<span class=\"f14 b1 k\">█</span><span class=\"f15 b1\">" +
                      std::string(73, ' ') + "</span>\n"),
            std::string::npos)
      << html;
}

TEST(PcbviewHtml, RawAnsiColoursAreSpansNotText) {
  const std::string html = Html("\x1b[1;31mRED \x1b[0mx");
  EXPECT_NE(html.find("<span class=\"f12 b0\">RED </span><span class=\"f7 b0\">x</span>"),
            std::string::npos)
      << html;
  EXPECT_EQ(html.find("[1;31m"), std::string::npos);
  DisplaySettings vt;
  vt.terminal = RulesOf(TerminalFamily::kVt);
  EXPECT_NE(testing::HtmlOf("\x1b[104;91mx", "t", vt).find("<span class=\"f12 b9\">x</span>"),
            std::string::npos);
}

TEST(PcbviewHtml, ShowsEachScreenUpToAPromptAsABlock) {
  EXPECT_EQ(Count(Html("a@CLS@b\r\n@MORE@@CLS@c"), "<pre class=\"screen"), 3u);
  EXPECT_EQ(Count(Html("@CLS@a"), "<pre class=\"screen b0\">"), 1u);
  EXPECT_EQ(Count(Html("@X1F@CLS@a\r\n@MORE@b\r\n@WAIT@"), "<pre class=\"screen b1 next\">"), 1u);
}

TEST(PcbviewHtml, HoldsTheSameTextAsTheTextOutput) {
  std::vector<std::string> files = {
      "@X0F@CLS@@X1F  <Menu> & \"more\"@CLREOL@\r\n@X0E@MORE@@CLS@@POS:40@x\r\n@WAIT@",
      "\xB3\xC4\xDA\x01@X1F@POS:79@\xB3@CLREOL@\r\n\r\nend",
      "\x1b[3;1Hlow\x1b[Htop@MORE@X\r\na@WAIT@b\x1b[2Jc",
  };
  // Real files too, where they are at hand.
  for (const char* real : {"verta1878_pcbirc/docs/saltair/OFFLINE", "enigma-bbs/MMENU.ANS",
                           "enigma-bbs/DOORMNU.ANS"}) {
    if (std::optional<std::string> bytes = testing::ReadRealFile(real)) files.push_back(*bytes);
  }
  for (const std::string& file : files) {
    EXPECT_EQ(VisibleText(testing::HtmlOf(file, "t")), testing::TextOf(file)) << file;
  }
}

// The font changes with the Unifont it is cut from; the fingerprint is taken with a marker
// in its place.
std::string WithoutFont(std::string html) {
  const std::string_view font = ConsoleFontWoffBase64();
  if (const auto at = font.empty() ? std::string::npos : html.find(font); at != std::string::npos) {
    html.replace(at, font.size(), "FONT");
  }
  return html;
}

// FNV-1a of a page: the project keeps no copy of a third-party file, nor a rendering of
// one, so a real file's page is held by its fingerprint.
uint64_t Fingerprint(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// Real files as their web pages show them, checked by eye in a browser when the
// fingerprints were taken: the demo board's own menu (@X codes, CP437 boxes) and a menu
// in ANSI art (raw colours, cursor moves, SAUCE after the Ctrl-Z). A page that differs is
// written to the build directory to be looked at again.
TEST(PcbviewHtml, RealFilesKeepTheirCheckedPages) {
  if (ConsoleFontWoffBase64().empty()) GTEST_SKIP() << "built without the console font";
  const struct {
    std::string file;
    std::string title;
    uint64_t fingerprint;
  } kCases[] = {
      {"pcb15demo/GEN/CNFN", "CNFN", 0x134a1777a8b0af22ull},
      {"enigma-bbs/MMENU.ANS", "MMENU.ANS", 0xc953228664e31384ull},
  };
  for (const auto& c : kCases) {
    const std::optional<std::string> bytes = testing::ReadRealFile(c.file);
    if (!bytes) {
      std::cout << "skipped: " << testing::RealFileAbsent(c.file) << "\n";
      continue;
    }
    const std::string html = WithoutFont(testing::HtmlOf(*bytes, c.title));
    if (Fingerprint(html) == c.fingerprint) continue;
    const std::string page = std::string(TAMZO_BINARY_DIR) + "/" + c.title + ".html";
    std::ofstream(page, std::ios::binary) << html;
    ADD_FAILURE() << c.file << ": page fingerprint 0x" << std::hex << Fingerprint(html)
                  << ", look at " << page;
  }
}

}  // namespace
}  // namespace tamzo::pcbview
