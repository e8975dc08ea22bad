// SPDX-License-Identifier: MIT
#include "pcbview/caller_terminal.h"

#include <gtest/gtest.h>

#include <iostream>

#include "pcbview/display_parser.h"
#include "pcbview/text_output.h"
#include "pcbview_screens.h"
#include "real_data.h"

namespace tamzo::pcbview {
namespace {

// The files that "%" lines of the table below can include: only the G variant is there.
std::optional<DisplayFile> OnlyAnsiVariant(std::string_view name) {
  if (name != "C:\\PCB\\MENUG") return std::nullopt;
  return BytesFile(std::string(name), "ansi");
}

enum class Form { kText, kColours };

// The form of a file as a caller with a terminal of the family sees it.
std::string FormOf(const std::string& file, TerminalFamily family, Form form) {
  DisplaySettings settings;
  settings.terminal = RulesOf(family);
  const DisplayFile shown = BytesFile("TOP", file);
  if (form == Form::kColours) {
    testing::ScreenRecorder screen;
    ShowDisplayFile(shown, screen, SampleValues(), OnlyAnsiVariant, settings);
    return testing::ColourForm(screen.pages);
  }
  testing::StringOutput text;
  TextOutput output(text);
  ShowDisplayFile(shown, output, SampleValues(), OnlyAnsiVariant, settings);
  return text.text;
}

// Every rule of the caller's terminal and of the board's reading, as a DOS or BBS
// terminal (as the board's own screen) and as a VT-style one shows it.
TEST(PcbviewTerminal, EachRuleInBothFamilies) {
  const std::string x80(80, 'x');
  const auto rowsOf = [](std::size_t n) {  // the rows of n x's, wrapped
    std::string rows;
    for (; n > 0; n -= std::min<std::size_t>(n, 80)) rows += std::string(std::min<std::size_t>(n, 80), 'x') + "\n";
    return rows;
  };
  const std::string blankScreen(25, '\n');
  const struct {
    std::string file;
    std::string ansiBbs;
    std::string vt;
    Form form = Form::kText;
  } kCases[] = {
      // control sequences the terminal does not act on are swallowed whole: private
      // markers, intermediates, any final byte
      {"a\x1b[?7hb\x1b[=7hc\x1b[?25ld\x1b[6ne\x1b[5Zf\x1b[1;2tg\x1b[1 qh", "abcdefgh\n",
       "abcdefgh\n"},
      // so are ESC and a byte 0x40-0x5F, and ESC ( or ESC ) with their byte
      {"a\x1b" "Mb\x1b_c\x1b(Bd\x1b)0e", "abcde\n", "abcde\n"},
      // another byte after ESC: ESC is a control byte the terminal does not act on
      {"a\x1b!b", "a←!b\n", "a!b\n"},
      {"a\x1b\r\nb", "a←\nb\n", "a\nb\n"},  // a lone ESC at the end of a line
      {"a\x1b[1;3\r\nb", "a1;3\nb\n", "a1;3\nb\n"},  // a line end cuts a sequence off
      // SGR: reverse is a mode that later colours are set under; a second 7 changes nothing
      {"\x1b[7ma\x1b[31mb\x1b[7mc\x1b[27md", "[70]a[40]bc[04]d\n", "[70]a[40]bc[04]d\n",
       Form::kColours},
      {"\x1b[7m@X1Fa", "[1F]a\n", "[1F]a\n", Form::kColours},  // a board colour ends it
      // 22 normal intensity, 25 blink off, 39 and 49 the default colours
      {"\x1b[1;5;32ma\x1b[22mb\x1b[25mc", "[8A]a[82]b[02]c\n", "[8A]a[82]b[02]c\n",
       Form::kColours},
      {"\x1b[1;33;44ma\x1b[39mb\x1b[49mc", "[1E]a[1F]b[0F]c\n", "[1E]a[1F]b[0F]c\n",
       Form::kColours},
      // 90-97 and 100-107: bright colours, which 22 leaves bright; DOS terminals ignore them
      {"\x1b[91ma\x1b[104mb\x1b[0;92;22mc", "[07]abc\n", "[0C]a[11C]b[0A]c\n", Form::kColours},
      // ESC[K 0, 1, 2 and ESC[J 0, 1, 2 with the cursor where it was
      {"abcdef\x1b[3D\x1b[K!", "abc!\n", "abc!\n"},
      {"abcdef\x1b[3D\x1b[1K!", "   !ef\n", "   !ef\n"},
      {"abcdef\x1b[3D\x1b[2K!", "   !\n", "   !\n"},
      {"ab\r\ncd\r\nef\x1b[2;2H\x1b[J!", "ab\nc!\n\n", "ab\nc!\n\n"},
      {"ab\r\ncd\r\nef\x1b[2;2H\x1b[1J!", "\n !\nef\n", "\n !\nef\n"},
      {"\x1b[44m\x1b[J", blankScreen, blankScreen},  // the rows below take its colour
      {"ab\x1b[2Jc", "ab\n\f\nc\n", "ab\n\f\n  c\n"},  // homes on a DOS terminal only
      // a DOS terminal wraps as soon as column 80 is filled, a VT when the next glyph comes
      {x80 + "\r\nb", x80 + "\n\nb\n", x80 + "\nb\n"},
      {x80 + "y", x80 + "\ny\n", x80 + "\ny\n"},
      {x80 + "@POS:5@y", x80 + "\n    y\n", x80 + "\n    y\n"},  // the board's own column
      // FF clears the screen or moves down; VT is a glyph or moves down
      {"a\fb", "a\n\f\nb\n", "a\n b\n"},
      {"a\vb", "a♂b\n", "a\n b\n"},
      // control bytes that the terminal does not act on
      {"a\x01\x1c\x7f" "b", "a☺∟⌂b\n", "ab\n"},
      // the board: an include must exist as written, whatever its G variant
      {"%C:\\PCB\\MENU\r\nb", "\nb\n", "\nb\n"},
      // the board: a read of exactly 2047 bytes before the CR ends a line of its own
      {std::string(2047, 'x') + "\r\nb", rowsOf(2047) + "\nb\n", rowsOf(2047) + "\nb\n"},
      {std::string(2046, 'x') + "\r\nb", rowsOf(2046) + "b\n", rowsOf(2046) + "b\n"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(FormOf(c.file, TerminalFamily::kAnsiBbs, c.form), c.ansiBbs) << c.file;
    EXPECT_EQ(FormOf(c.file, TerminalFamily::kVt, c.form), c.vt) << c.file;
  }
}

DisplaySettings WithRules(const TerminalRules& rules) {
  DisplaySettings settings;
  settings.terminal = rules;
  return settings;
}

// Real menus and ANSI art show in both families, and nothing but the wrap tells the two
// apart: a VT terminal shows what a DOS one with a VT's wrap shows. Only art with a line
// that ends in column 80 differs at all, and the art that lost its CRs is a staircase in
// both (each line starts where the one before ended, in column 80).
TEST(PcbviewTerminal, RealFilesDifferOnlyByTheWrap) {
  TerminalRules vtWrap = RulesOf(TerminalFamily::kAnsiBbs);
  vtWrap.wrapsAtOnce = false;
  const struct {
    const char* file;
    bool endsInColumn80;
  } kFiles[] = {
      {"enigma-bbs/MMENU.ANS", false},
      {"enigma-bbs/DOORMNU.ANS", true},
      {"pcb15demo/GEN/CNFN", false},
      {"verta1878_pcbirc/docs/saltair/OFFLINE", false},
  };
  for (const auto& f : kFiles) {
    const std::optional<std::string> bytes = testing::ReadRealFile(f.file);
    if (!bytes) {
      std::cout << "skipped: " << testing::RealFileAbsent(f.file) << "\n";
      continue;
    }
    const auto ansiBbs = testing::PagesOf(*bytes, WithRules(RulesOf(TerminalFamily::kAnsiBbs)));
    const auto vt = testing::PagesOf(*bytes, WithRules(RulesOf(TerminalFamily::kVt)));
    const std::string vtForm = testing::ColourForm(vt);
    EXPECT_EQ(vtForm, testing::ColourForm(testing::PagesOf(*bytes, WithRules(vtWrap)))) << f.file;
    EXPECT_EQ(testing::ColourForm(ansiBbs) != vtForm, f.endsInColumn80) << f.file;
    if (std::string_view(f.file).ends_with("DOORMNU.ANS")) {
      for (const auto& pages : {ansiBbs, vt}) {
        const Row step = pages.at(0).Rows().at(3);
        EXPECT_TRUE(RowText(step).starts_with(std::string(79, ' ')) && VisibleWidth(step) == 80)
            << RowText(step);
      }
    }
  }
}

}  // namespace
}  // namespace tamzo::pcbview
