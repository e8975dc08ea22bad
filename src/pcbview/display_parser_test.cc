// SPDX-License-Identifier: MIT
#include "pcbview/display_parser.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "pcbview/macro_values.h"
#include "pcbview/text_output.h"
#include "pcbview_screens.h"
#include "platform/cp437.h"
#include "real_data.h"

namespace tamzo::pcbview {
namespace {

// UTF-8 text of the 1-based columns first..last of a row.
std::string Columns(const Row& row, int first, int last) {
  std::string text;
  for (int c = first; c <= last; ++c) AppendUtf8(text, row.cells[c - 1].codePoint);
  return text;
}

TextAttribute ColourAt(const Row& row, int column) {
  return row.cells[column - 1].attribute;
}

using testing::ColourForm;
using testing::PagesOf;
using testing::RecordedPage;
using testing::TextOf;

std::vector<std::string> RowTexts(const std::vector<Row>& rows) {
  std::vector<std::string> texts;
  for (const Row& row : rows) texts.push_back(RowText(row));
  return texts;
}

Row FirstRow(const std::vector<RecordedPage>& pages) {
  return pages.at(0).Rows().at(0);
}

constexpr char kRealBulletin[] = "verta1878_pcbirc/docs/saltair/OFFLINE";

struct Snippet {
  std::string file;
  std::string text;  // the --text form
};

template <std::size_t N>
void ExpectTextForms(const Snippet (&snippets)[N], const MacroValues& values) {
  for (const Snippet& s : snippets) EXPECT_EQ(TextOf(s.file, {}, values), s.text) << s.file;
}

TEST(PcbviewParser, CodeFamiliesAsTheBoardShowsThem) {
  const Snippet kCases[] = {
      // colours: upper-case hex only, no closing '@', shown as text while switched off
      {"@X1FA", "A\n"},
      {"@Xa8A@X1", "@Xa8A@X1\n"},
      {"@X1F@x", "@x\n"},
      {"@XOFF@@X1Fa@XON@@X1Fb", "@X1Fab\n"},
      // values: exact upper-case names of codes that exist
      {"@USER@ @FIRST@ @FIRSTU@ @REAL@ @ALIAS@", "SYSOP Sysop SYSOP SYSOP SYSOP\n"},
      {"@BOARDNAME@ @SYSDATE@ @SYSTIME@ @NODE@", "PCBoard 01-01-93 13:05 1\n"},
      {"@User@ @USERNAME@ @DATE@ @SYSOPNAME@", "@User@ @USERNAME@ @DATE@ @SYSOPNAME@\n"},
      {"[@ENV=HOME@][@ENV=home:5R@]", "[][]\n"},  // unset: nothing, whatever the width
      {"[@CREDLEFT:5@]", "[]\n"},
      // actions print nothing; @POS@ never moves left or more than a screen width
      {"a@BEEP@b@DELAY:5@c@DELAY@@CLREOL@@AUTOMORE@@QON@", "abc\n"},
      {"@POS:5@x", "    x\n"},
      {"abc@POS:2@x@POS:4@y", "abcxy\n"},
      {"@POS@x@POS:0@y@POS:100@z", "xyz\n"},
      // line prefixes, checked on a line's first byte only
      {"@HANGUP@ Bye\r\nx\r\n", "x\n"},
      {"a @HANGUP@\r\n", "a @HANGUP@\n"},
      {"%C:\\PCB\\GEN\\NOFILE\r\nb\r\n", "\nb\n"},
      {"!HELLO.PPE\r\n$MENU\r\n", "!HELLO.PPE\n$MENU\n"},
      // a NUL ends the line's text
      {std::string("a\0b@USER@\r\nc", 12), "a\nc\n"},
      // Ctrl-Z ends the file, whatever follows
      {"a\r\nb\x1A\r\nSAUCE00 junk", "a\nb\n"},
      {"\x1A@USER@", ""},
  };
  ExpectTextForms(kCases, SampleValues());
}

TEST(PcbviewParser, WidthsPadAndCutValuesAsTheBoardDoes) {
  const Snippet kCases[] = {
      {"[@USER:8@][@USER:8R@][@USER:8C@][@USER:9C@]",
       "[SYSOP   ][   SYSOP][  SYSOP ][  SYSOP  ]\n"},
      {"[@USER:3@][@USER:3T@][@USER:0T@][@USER:@]", "[SYSOP][SYS][][SYSOP]\n"},
      {"[@USER:5T@][@USER:7T@]", "[SYSOP][SYSOP  ]\n"},
      {"[@USER:90@][@USER:70@]", "[SYSOP][SYSOP" + std::string(65, ' ') + "]\n"},
      {"[@USER:262@]", "[SYSOP ]\n"},   // the width is a byte: 262 is 6
      {"[@USER:R8@]", "[SYSOP   ]\n"},  // a digit after the letter cancels it
      {"[@NODE:4R@][@ENV=X:4@]", "[   1][]\n"},
  };
  ExpectTextForms(kCases, SampleValues());
}

TEST(PcbviewParser, UnknownAndMalformedCodesAreText) {
  const Snippet kCases[] = {
      {"@@USER@", "@SYSOP\n"},  // the scan resumes one character on
      {"@FOO@USER@", "@FOOSYSOP\n"},
      {"@USER@X1Fx", "SYSOPX1Fx\n"},
      {"@USER", "@USER\n"},
      {"@USER:8L@ @USER:8r@ @USER: 8@ @USER:8", "@USER:8L@ @USER:8r@ @USER: 8@ @USER:8\n"},
      {"@ENV=X", "@ENV=X\n"},
      {"@ENV=@", "@ENV=@\n"},
      {"mail@example.com 50% @ noon @", "mail@example.com 50% @ noon @\n"},
      {"@cls@@Cls@", "@cls@@Cls@\n"},
  };
  ExpectTextForms(kCases, SampleValues());
}

TEST(PcbviewParser, ValuesComeFromSettingsAndAreNeverScannedAgain) {
  MacroValues values = SampleValues();
  values.Assign("user=ann @X1F lee");
  values.AssignLines(
      "# sample values\r\nBOARDNAME=The @BOARDNAME@ Board\r\n\r\nENV=Home=/h\nNODE=\n"
      "TIMELEFT=7\n");
  const Snippet kCases[] = {
      {"@USER@|@FIRST@|@FIRSTU@", "ann @X1F lee|Ann|ANN\n"},
      {"@MORE@", "(7 min left), (H)elp, More?\n"},
      {"@BOARDNAME:30C@|", "     The @BOARDNAME@ Board    |\n"},
      {"[@ENV=HOME@][@ENV=home@][@NODE:3@]", "[/h][/h][]\n"},
  };
  ExpectTextForms(kCases, values);
  EXPECT_THROW(values.Assign("NOSUCHCODE=1"), MacroError);
  EXPECT_THROW(values.Assign("CLS=1"), MacroError);
  EXPECT_THROW(values.Assign("=1"), MacroError);
  EXPECT_THROW(values.AssignLines("USER=a\nno equals sign\n"), MacroError);
}

// The files that "%" lines of the table below can include, each its name as identity.
std::optional<DisplayFile> IncludeFixture(std::string_view name) {
  static const std::pair<std::string_view, std::string_view> kFiles[] = {
      {"C:\\PCB\\SELF", "in\r\n%C:\\PCB\\SELF\r\nout\r\n"},
      {"C:\\PCB\\LOOPA", "a\r\n%C:\\PCB\\LOOPB\r\n"},
      {"C:\\PCB\\LOOPB", "b\r\n%C:\\PCB\\LOOPA\r\n"},
      {"C:\\PCB\\PART", "p@X1C\r\n"},
      {"C:\\PCB\\MENU", "plain"},
      {"C:\\PCB\\MENUG", "ansi"},
      {"C:\\PCB\\BARE", "x\ny\n"},
  };
  for (const auto& [file, bytes] : kFiles) {
    if (file == name) return BytesFile(std::string(file), std::string(bytes));
  }
  return std::nullopt;
}

struct BoardCase {
  std::string file;
  std::string text;          // the --text form
  std::string colours = "";  // the colour form, where it is checked
  DisplaySettings settings = {};
};

// What the caller's screen shows under the board's rules for raw ANSI, prompts,
// included files and line ends.
TEST(PcbviewParser, ScreensAsTheBoardGivesThem) {
  const std::string more = "(60 min left), (H)elp, More?";
  const std::string x80(80, 'x');
  const BoardCase kCases[] = {
      // raw ANSI: colours and cursor moves are the terminal's, never text
      {"A\x1b[1;31mRED \x1b[0mB", "ARED B\n", "[07]A[0C]RED [07]B\n"},
      {"\x1b[1;5;44;33mX\x1b[7mY\x1b[0;7mZ\x1b[mW", "XYZW\n", "[9E]X[E9]Y[70]Z[07]W\n"},
      {"ab\x1b[2Dc\x1b[3Cd", "cb  d\n"},
      {"\x1b[2;5Hx\x1b[Hy\x1b[9;99f", "y\n    x\n"},
      {"abc\x1b[sXY\x1b[uZ\x1b[5A\x1b[9D!", "!bcZY\n"},
      {"abcdef\x1b[3D\x1b[K!", "abc!\n"},
      // ANSI mixed with @X and @POS: one colour, one cursor
      {"@X1Fa\x1b[31mb@X2Ec\x1b[0md", "abcd\n", "[1F]a[1C]b[2E]c[07]d\n"},
      {"\x1b[10Cx@POS:20@y", std::string(10, ' ') + "x" + std::string(8, ' ') + "y\n"},
      {"abcdef\x1b[1;1H@POS:3@x", "  xdef\n"},
      {"\x1b[1;32m@X0E@CLREOL@x", "x\n", "[0E]x\n"},
      // prompts at the cursor in mid-line; the answer erases the line back to column 1
      {"A@MORE@B", "A" + more + "\nB\n", "[07]A[0E]" + more + "\n[07]B\n"},
      {"A@PAUSE@B", "A" + more + "\nB\n"},
      {"@X1FA@WAIT@B", "APress (Enter) to continue?\nB\n",
       "[1F]A[0A]Press (Enter) to continue?\n[1F]B\n"},
      {"@QOFF@A@MORE@B", "APress (Enter) to continue?\nB\n"},
      {"A@MORE@\r\nB", "A" + more + "\n\nB\n"},
      {"A\r\n@MORE@", "A\n" + more + "\n"},
      {"\x1b[3;1Hlow\x1b[Htop@MORE@X", "top" + more + "\n\nlow\nX\n"},
      {x80 + "@MORE@", x80 + "\n" + more + "\n"},  // a pending wrap wraps it
      // included files: once while open, each in the default colour, G for ANSI callers
      {"%C:\\PCB\\SELF\r\nend", "in\nout\nend\n"},
      {"%C:\\PCB\\LOOPA\r\n", "a\nb\n"},
      {"@X1Fa\r\n%C:\\PCB\\PART\r\nb", "a\np\nb\n", "[1F]a\n[07]p\n[1C]b\n"},
      {"@X1Fa\r\n%C:\\PCB\\PART\r\n", "a\np\n", "[1F]a\n[1E]p\n", {0x1E}},
      {"%C:\\PCB\\MENU\r\n", "ansi\n"},
      // line ends as the board reads them
      {"a\nb\nc", "a\n b\n  c\n"},
      {"ab\ncd\r\n", "ab\n  cd\n"},
      {"a\r\n\nb\r\n\n\nc\rd", "a\nb\n\nc\nd\n"},
      {"a\nb\n\nc\r\nd", "a\nb\n\nc\nd\n", "", {kDefaultAttribute, true}},
      // @POS past column 80 wraps; only a move of more than 80 columns is none
      {"@POS:81@x", "\nx\n"},
      {"abc@POS:84@x", "abc\n   x\n"},
      {"@POS:82@x", "x\n"},
      // under a default colour with a background, plain colours take that background
      {"a@X0Eb@X9C@WAIT@",
       "abPress (Enter) to continue?\n",
       "[1F]a[1E]b[1A]Press (Enter) to continue?\n",
       {0x1F}},
  };
  for (const BoardCase& c : kCases) {
    testing::StringOutput text;
    TextOutput form(text);
    ShowDisplayFile(BytesFile("TOP", c.file), form, SampleValues(), IncludeFixture, c.settings);
    EXPECT_EQ(text.text, c.text) << c.file;
    if (!c.colours.empty()) {
      testing::ScreenRecorder screen;
      ShowDisplayFile(BytesFile("TOP", c.file), screen, SampleValues(), IncludeFixture, c.settings);
      EXPECT_EQ(ColourForm(screen.pages), c.colours) << c.file;
    }
  }
}

// A line over 2047 bytes comes in pieces: a code across the cut is text, an escape
// sequence is not, since the terminal sees one stream (the R is red, ESC[ is no text).
TEST(PcbviewParser, LongLinesAreReadInPieces) {
  const std::string x(2045, 'x');
  const std::string text = TextOf(x + "@USER@ " + x + "x\x1b[1;31mR");
  EXPECT_NE(text.find("@USER@"), std::string::npos);
  EXPECT_EQ(text.find("1;31m"), std::string::npos);
  EXPECT_TRUE(text.ends_with("xR\n")) << text;
}

TEST(PcbviewParser, FilesWithBareLfLineEndsAreReportedOnce) {
  const struct {
    std::string file;
    std::vector<std::string> reported;
  } kCases[] = {
      {"a\nb\n", {"TOP"}},
      {"a\nb\n\x1A\r\nSAUCE", {"TOP"}},
      {"a\r\nb\n", {}},
      {"ab", {}},
      {"%C:\\PCB\\BARE\r\n%C:\\PCB\\BARE\r\n", {"C:\\PCB\\BARE"}},
  };
  for (const auto& c : kCases) {
    testing::ScreenRecorder screen;
    const DisplayReport report =
        ShowDisplayFile(BytesFile("TOP", c.file), screen, SampleValues(), IncludeFixture);
    EXPECT_EQ(report.bareLfFiles, c.reported) << c.file;
  }
}

TEST(PcbviewParser, AutomaticMorePromptAfterAFullPage) {
  std::string lines;
  for (int i = 1; i <= 24; ++i) lines += "l" + std::to_string(i) + "\r\n";
  const std::vector<Prompt> prompts = PagesOf(lines).at(0).Prompts();
  ASSERT_EQ(prompts.size(), 1u);
  const Prompt& prompt = prompts[0];
  EXPECT_TRUE(prompt.automatic);
  EXPECT_EQ(prompt.row, 23u);
  EXPECT_EQ(prompt.kind, PromptKind::kMore);
  EXPECT_EQ(prompt.colour, 0x0E);
  const struct {
    std::string file;
    PromptKind kind;
  } kModes[] = {
      {"@AUTOMORE@" + lines, PromptKind::kPause},
      {"@QOFF@" + lines, PromptKind::kWait},
      {"@QOFF@@QON@" + lines, PromptKind::kMore},
      {"@AUTOMORE@@PAUSE@" + lines, PromptKind::kMore},  // a pause ends the automatic answers
  };
  for (const auto& c : kModes) {
    EXPECT_EQ(PagesOf(c.file).at(0).Prompts().back().kind, c.kind) << c.file;
  }
  EXPECT_TRUE(PagesOf("@POFF@" + lines + lines).at(0).Prompts().empty());
  std::string bare;  // lone LFs end no lines, so they never count
  for (int i = 1; i <= 40; ++i) bare += "\nl";
  EXPECT_TRUE(PagesOf(bare).at(0).Prompts().empty());
}

TEST(PcbviewParser, X00SavesAndXffRestoresTheColour) {
  const Row row = FirstRow(PagesOf("@XFFa@X1E@X00@X4Fb@XFFc@X00@X20d@XFFe"));
  EXPECT_EQ(RowText(row), "abcde");
  EXPECT_EQ(ColourAt(row, 1), kDefaultAttribute);  // nothing saved yet
  EXPECT_EQ(ColourAt(row, 2), 0x4F);
  EXPECT_EQ(ColourAt(row, 3), 0x1E);
  EXPECT_EQ(ColourAt(row, 4), 0x20);
  EXPECT_EQ(ColourAt(row, 5), 0x1E);
}

TEST(PcbviewParser, PositionBlanksAndClearToEndTakeTheCurrentColour) {
  const Row row = FirstRow(PagesOf("ab@X30@POS:5@@X2E@CLREOL@c"));
  EXPECT_EQ(RowText(row), "ab  c");
  EXPECT_EQ(ColourAt(row, 2), kDefaultAttribute);
  EXPECT_EQ(ColourAt(row, 3), 0x30);
  EXPECT_EQ(ColourAt(row, 4), 0x30);
  EXPECT_EQ(ColourAt(row, 5), 0x2E);  // the clear left the cursor where it was
  for (int column = 6; column <= kScreenColumns; ++column) {
    EXPECT_EQ(ColourAt(row, column), 0x2E) << column;
  }
}

TEST(PcbviewParser, ClearScreenStartsANewPage) {
  const std::vector<RecordedPage> pages = PagesOf("@X1F@CLS@a\r\n@CLS@\fb\r\n@CLS@");
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(RowTexts(pages[0].Rows()), std::vector<std::string>{"a"});
  EXPECT_EQ(RowTexts(pages[1].Rows()), std::vector<std::string>{"b"});
  EXPECT_TRUE(pages[2].Rows().empty());
  for (const RecordedPage& page : pages) EXPECT_TRUE(page.start.afterClear);
  EXPECT_EQ(Background(ColourAt(pages[0].Rows()[0], 80)), 1);  // cleared in blue

  const std::vector<RecordedPage> uncleared = PagesOf("x@CLS@y");
  ASSERT_EQ(uncleared.size(), 2u);
  EXPECT_FALSE(uncleared[0].start.afterClear);
}

TEST(PcbviewParser, PromptFramesHoldTheRowsChangedSinceThePromptBefore) {
  const RecordedPage page = PagesOf("a\r\nb@MORE@c\r\nd\x1b[Ae@WAIT@").at(0);
  ASSERT_EQ(page.steps.size(), 2u);  // nothing shows after the last prompt
  EXPECT_EQ(page.steps[0].first, 0u);
  EXPECT_EQ(RowTexts(page.steps[0].rows),
            (std::vector<std::string>{"a", "b(60 min left), (H)elp, More?"}));
  EXPECT_EQ(page.steps[0].prompt->column, 1u);
  EXPECT_EQ(page.steps[0].prompt->end, 29u);
  EXPECT_EQ(page.steps[1].first, 1u);  // "e" went back up to the row of "c"
  EXPECT_EQ(RowTexts(page.steps[1].rows),
            (std::vector<std::string>{"cePress (Enter) to continue?", "d"}));
}

// The real bulletin lost its CRs in a copy: the board shows a staircase, each line
// starting where the one before ended; --lf-as-newline shows the box it was meant to be.
TEST(PcbviewParser, RealBulletinIsAStaircaseOrItsBox) {
  const std::optional<std::string> bulletin = testing::ReadRealFile(kRealBulletin);
  if (!bulletin) GTEST_SKIP() << testing::RealFileAbsent(kRealBulletin);
  const std::vector<Row> steps = PagesOf(*bulletin).at(0).Rows();
  ASSERT_GE(steps.size(), 3u);
  EXPECT_EQ(Columns(steps[1], 79, 80), " │");  // the second line starts in column 79
  EXPECT_EQ(Columns(steps[2], 1, 14), "  Please note:");

  const std::vector<RecordedPage> pages = PagesOf(*bulletin, DisplaySettings{kDefaultAttribute, true});
  ASSERT_EQ(pages.size(), 1u);
  const std::vector<Row> rows = pages[0].Rows();
  ASSERT_EQ(rows.size(), 8u);
  for (const Row& row : rows) EXPECT_EQ(RowText(row).find("@X"), std::string::npos);

  std::string rule;
  for (int i = 0; i < 75; ++i) rule += "─";
  EXPECT_EQ(RowText(rows[0]), " ┌" + rule + "┐");
  EXPECT_EQ(RowText(rows[2]), " └" + rule + "┘");
  const Row& note = rows[1];
  EXPECT_EQ(Columns(note, 1, 16), " │  Please note:");
  EXPECT_EQ(Columns(note, 78, 78), "│");
  EXPECT_EQ(ColourAt(note, 1), 0x07);
  EXPECT_EQ(ColourAt(note, 2), 0x17);
  EXPECT_EQ(ColourAt(note, 5), 0x1E);
  EXPECT_EQ(ColourAt(note, 78), 0x17);
  EXPECT_EQ(RowText(rows[7]), "   Thank you for your patience.");
  EXPECT_EQ(ColourAt(rows[7], 4), 0x07);
}

// A conference line in the layout that tamzo writes, fields at their full widths.
std::string ConferenceLine() {
  return "@X1F\xB3@X1E  " + std::string("   12") + "  @X1B" + "Main Board    " + "  @X1A" +
         "FidoNet  " + std::string(6, ' ') + "@X1D" + "  345" + std::string(8, ' ') + "@X1C" +
         " 12" + std::string(6, ' ') + "@X1E" + "  3" + "   @X19" + "  7" +
         "@X1F@POS:79@@X19\xB3@CLREOL@\r\n";
}

// A conference menu page in the layout that tamzo writes, colours on a blue background.
std::string MenuPage() {
  const std::string rule(77, '\xC4');
  return "@X0F@CLS@@POFF@\r\n"
         "@X1F   Conference Menu@X1F@CLREOL@\r\n"
         "@X1F\xDA" +
         rule +
         "@X19\xBF@CLREOL@\r\n"
         "@X1F\xB3  @X1EConf#@POS:11@Conf@POS:16@Name@POS:27@NetWork@POS:38@Active Msgs"
         "@POS:51@File Areas@POS:63@Blts@POS:69@Doors@POS:79@@X19\xB3@CLREOL@@X0F\r\n"
         "@X1F\xB3@X17" +
         rule + "@X19\xB3@CLREOL@@X04\r\n" + ConferenceLine() + "@X19\xC0" + rule +
         "@X19\xD9@CLREOL@\r\n"
         "@X0B@CLREOL@@X0E@MORE@\r\n";
}

TEST(PcbviewParser, MenuHeadingLandsInItsColumns) {
  const Row heading = PagesOf(MenuPage()).at(0).Rows().at(3);
  const struct {
    const char* text;
    int first, last;
  } kFields[] = {
      {"│", 1, 1},         {"Conf#", 4, 8},         {"Conf", 11, 14},       {"Name", 16, 19},
      {"NetWork", 27, 33}, {"Active Msgs", 38, 48}, {"File Areas", 51, 60}, {"Blts", 63, 66},
      {"Doors", 69, 73},   {"│", 79, 79},
  };
  for (const auto& f : kFields) EXPECT_EQ(Columns(heading, f.first, f.last), f.text);
  EXPECT_EQ(ColourAt(heading, 1), 0x1F);
  EXPECT_EQ(ColourAt(heading, 4), 0x1E);
  EXPECT_EQ(ColourAt(heading, 75), 0x1E);  // padding of the position code
  EXPECT_EQ(ColourAt(heading, 79), 0x19);
  EXPECT_EQ(ColourAt(heading, 80), 0x19);  // the clear to end of line
}

TEST(PcbviewParser, MenuConferenceLineLandsInItsColumns) {
  const Row line = PagesOf(MenuPage()).at(0).Rows().at(5);
  const struct {
    const char* text;
    int first, last;
    TextAttribute colour;
  } kFields[] = {
      {"│", 1, 1, 0x1F},           {"   12", 4, 8, 0x1E},   {"Main Board    ", 11, 24, 0x1B},
      {"FidoNet  ", 27, 35, 0x1A}, {"  345", 42, 46, 0x1D}, {" 12", 55, 57, 0x1C},
      {"  3", 64, 66, 0x1E},       {"  7", 70, 72, 0x19},   {"│", 79, 79, 0x19},
  };
  for (const auto& f : kFields) {
    EXPECT_EQ(Columns(line, f.first, f.last), f.text);
    EXPECT_EQ(ColourAt(line, f.last), f.colour) << f.text;
  }
  EXPECT_EQ(Columns(line, 73, 78), "      ");
  EXPECT_EQ(ColourAt(line, 73), 0x1F);
  EXPECT_EQ(ColourAt(line, 80), 0x19);
}

TEST(PcbviewParser, MenuPageIsOneClearedScreenWithoutAutomaticPrompts) {
  const std::vector<RecordedPage> pages = PagesOf(MenuPage());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(pages[0].start.afterClear);
  const std::vector<Row> rows = pages[0].Rows();
  ASSERT_EQ(rows.size(), 8u);  // the line end after the clear leaves row 1 empty
  EXPECT_EQ(RowText(rows[0]), "");
  const std::vector<Prompt> prompts = pages[0].Prompts();
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].row, 7u);
  EXPECT_EQ(prompts[0].column, 0u);
}

}  // namespace
}  // namespace tamzo::pcbview
