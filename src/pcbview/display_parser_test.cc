#include "pcbview/display_parser.h"

#include <gtest/gtest.h>

#include <optional>

#include "pcbview/text_output.h"
#include "platform/cp437.h"
#include "real_data.h"

namespace tamzo::pcbview {
namespace {

// UTF-8 text of the 1-based columns first..last of a row.
std::string Columns(const Row& row, int first, int last) {
  std::string text;
  for (int c = first; c <= last; ++c) AppendUtf8(text, row.cells[c - 1].code_point);
  return text;
}

TextAttribute ColourAt(const Row& row, int column) {
  return row.cells[column - 1].attribute;
}

std::vector<std::string> RowTexts(const Page& page) {
  std::vector<std::string> texts;
  for (const Row& row : page.rows) texts.push_back(RowText(row));
  return texts;
}

const Row& FirstRow(const VirtualScreen& screen) {
  return screen.pages().at(0).rows.at(0);
}

constexpr char kRealBulletin[] = "verta1878_pcbirc/docs/saltair/OFFLINE";

TEST(PcbviewParser, ColourCodeSetsBackgroundThenForeground) {
  const struct {
    const char* code;
    TextAttribute colour;
  } kCases[] = {
      {"@X0F", 0x0F}, {"@X1F", 0x1F}, {"@X04", 0x04}, {"@X1e", 0x1E},
      {"@Xae", 0xAE}, {"@X8E", 0x8E}, {"@X70", 0x70},
  };
  for (const auto& c : kCases) {
    const VirtualScreen screen = ParseDisplayFile(std::string(c.code) + "A");
    EXPECT_EQ(RowText(FirstRow(screen)), "A") << c.code;
    EXPECT_EQ(ColourAt(FirstRow(screen), 1), c.colour) << c.code;
  }
}

TEST(PcbviewParser, IncompleteColourCodeIsText) {
  for (const char* text : {"@X1", "@XG1", "@X1Z", "@X", "@x1F"}) {
    const VirtualScreen screen = ParseDisplayFile(text);
    EXPECT_EQ(RowText(FirstRow(screen)), text);
    EXPECT_EQ(ColourAt(FirstRow(screen), 1), kDefaultAttribute) << text;
  }
}

TEST(PcbviewParser, X00SavesAndXffRestoresTheColour) {
  const Row row = FirstRow(ParseDisplayFile("@XFFa@X1E@X00@X4Fb@XFFc@X00@X20d@XFFe"));
  EXPECT_EQ(RowText(row), "abcde");
  EXPECT_EQ(ColourAt(row, 1), kDefaultAttribute);  // nothing saved yet
  EXPECT_EQ(ColourAt(row, 2), 0x4F);
  EXPECT_EQ(ColourAt(row, 3), 0x1E);
  EXPECT_EQ(ColourAt(row, 4), 0x20);
  EXPECT_EQ(ColourAt(row, 5), 0x1E);
}

TEST(PcbviewParser, PositionCodePadsToTheColumn) {
  const struct {
    const char* text;
    std::string shown;
  } kCases[] = {
      {"ab@POS:6@c", "ab   c"},
      {"abcde@POS:6@c", "abcdec"},      // already there
      {"abcdefg@POS:3@c", "abcdefgc"},  // past it
      {"@POS:1@c", "c"},
      {"@POS:80@c", std::string(79, ' ') + "c"},
      {"@POS:0@c", "@POS:0@c"},
      {"@POS:@c", "@POS:@c"},
      {"@POS:1a@c", "@POS:1a@c"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(RowText(FirstRow(ParseDisplayFile(c.text))), c.shown) << c.text;
  }
}

TEST(PcbviewParser, PositionBlanksAndClearToEndTakeTheCurrentColour) {
  const Row row = FirstRow(ParseDisplayFile("ab@X30@POS:5@@X2E@CLREOL@c"));
  EXPECT_EQ(RowText(row), "ab  c");
  EXPECT_EQ(ColourAt(row, 2), kDefaultAttribute);
  EXPECT_EQ(ColourAt(row, 3), 0x30);
  EXPECT_EQ(ColourAt(row, 4), 0x30);
  EXPECT_EQ(ColourAt(row, 5), 0x2E);  // the clear left the cursor where it was
  for (int column = 6; column <= kScreenColumns; ++column) {
    EXPECT_EQ(ColourAt(row, column), 0x2E) << column;
  }
}

TEST(PcbviewParser, UnknownCodesAreShownAsTheyStand) {
  for (const char* text : {"Hi @USER@!", "@FOO", "mail@example.com", "@cls@", "@USER@X1Fx",
                           "@VERYLONGNAMEOFACODE123@", "50% @ noon"}) {
    const VirtualScreen screen = ParseDisplayFile(text);
    EXPECT_EQ(screen.pages().size(), 1u) << text;
    EXPECT_EQ(RowText(FirstRow(screen)), text);
    EXPECT_EQ(ColourAt(FirstRow(screen), 1), kDefaultAttribute) << text;
  }
}

TEST(PcbviewParser, LineEndsAndWrapping) {
  const std::string full(80, 'x');
  const struct {
    std::string text;
    std::vector<std::string> rows;
  } kCases[] = {
      {"a\r\nb\nc\rd", {"a", "b", "d"}},
      {"a\r\n", {"a"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {full + "y", {full, "y"}},
      {full + "\r\nb", {full, "b"}},  // the line end completes the wrap
      {full + "@POS:10@b", {full, "b"}},
      {"a\tb", {"a       b"}},
      {"ab\bc", {"ac"}},
      {"a\x1A\r\nb", {"a"}},  // DOS end of file
      {std::string("a\0\ab", 4), {"ab"}},
      {"\x01\x7F\xFE", {"☺⌂■"}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(RowTexts(ParseDisplayFile(c.text).pages().at(0)), c.rows) << c.text;
  }
}

TEST(PcbviewParser, ClearScreenStartsANewPage) {
  const VirtualScreen screen = ParseDisplayFile("@X1F@CLS@a\r\n@CLS@\fb\r\n@CLS@");
  const auto& pages = screen.pages();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(RowTexts(pages[0]), std::vector<std::string>{"a"});
  EXPECT_EQ(RowTexts(pages[1]), std::vector<std::string>{"b"});
  EXPECT_TRUE(pages[2].rows.empty());
  for (const Page& page : pages) EXPECT_TRUE(page.starts_with_clear);
  EXPECT_EQ(Background(ColourAt(pages[0].rows[0], 80)), 1);  // cleared in blue

  const VirtualScreen uncleared = ParseDisplayFile("x@CLS@y");
  ASSERT_EQ(uncleared.pages().size(), 2u);
  EXPECT_FALSE(uncleared.pages()[0].starts_with_clear);
}

TEST(PcbviewParser, PromptsTakeALineOfTheirOwn) {
  const Page page = ParseDisplayFile("a\r\n@X0E@MORE@b\r\nc@PAUSE@d\r\n@WAIT@").pages().at(0);
  EXPECT_EQ(RowTexts(page), (std::vector<std::string>{"a", "b", "cd"}));
  ASSERT_EQ(page.prompts.size(), 3u);
  EXPECT_EQ(page.prompts[0].kind, PromptKind::kMore);
  EXPECT_EQ(page.prompts[0].attribute, 0x0E);
  EXPECT_EQ(page.prompts[0].before_row, 1u);  // at the start of "b"
  EXPECT_EQ(page.prompts[1].kind, PromptKind::kPause);
  EXPECT_EQ(page.prompts[1].before_row, 3u);  // after "c", in mid-row
  EXPECT_EQ(page.prompts[2].kind, PromptKind::kWait);
  EXPECT_EQ(page.prompts[2].before_row, 3u);
}

TEST(PcbviewParser, RowsRememberWhetherAutomaticPromptsWereOn) {
  const Page page = ParseDisplayFile("a\r\n@POFF@b\r\nc@PON@\r\nd").pages().at(0);
  ASSERT_EQ(page.rows.size(), 4u);
  EXPECT_TRUE(page.rows[0].auto_more);
  EXPECT_FALSE(page.rows[1].auto_more);
  EXPECT_TRUE(page.rows[2].auto_more);
  EXPECT_TRUE(page.rows[3].auto_more);
}

TEST(PcbviewParser, RealBulletinShowsItsBoxWithoutCodes) {
  const std::optional<std::string> bulletin = testing::ReadRealFile(kRealBulletin);
  if (!bulletin) GTEST_SKIP() << testing::RealFileAbsent(kRealBulletin);
  const VirtualScreen screen = ParseDisplayFile(*bulletin);
  ASSERT_EQ(screen.pages().size(), 1u);
  const Page& page = screen.pages()[0];
  ASSERT_EQ(page.rows.size(), 8u);
  for (const Row& row : page.rows) EXPECT_EQ(RowText(row).find("@X"), std::string::npos);

  std::string rule;
  for (int i = 0; i < 75; ++i) rule += "─";
  EXPECT_EQ(RowText(page.rows[0]), " ┌" + rule + "┐");
  EXPECT_EQ(RowText(page.rows[2]), " └" + rule + "┘");
  const Row& note = page.rows[1];
  EXPECT_EQ(Columns(note, 1, 16), " │  Please note:");
  EXPECT_EQ(Columns(note, 78, 78), "│");
  EXPECT_EQ(ColourAt(note, 1), 0x07);
  EXPECT_EQ(ColourAt(note, 2), 0x17);
  EXPECT_EQ(ColourAt(note, 5), 0x1E);
  EXPECT_EQ(ColourAt(note, 78), 0x17);
  EXPECT_EQ(RowText(page.rows[7]), "   Thank you for your patience.");
  EXPECT_EQ(ColourAt(page.rows[7], 4), 0x07);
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
  const VirtualScreen screen = ParseDisplayFile(MenuPage());
  const Row& heading = screen.pages().at(0).rows.at(3);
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
  const VirtualScreen screen = ParseDisplayFile(MenuPage());
  const Row& line = screen.pages().at(0).rows.at(5);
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
  const VirtualScreen screen = ParseDisplayFile(MenuPage());
  ASSERT_EQ(screen.pages().size(), 1u);
  const Page& page = screen.pages()[0];
  EXPECT_TRUE(page.starts_with_clear);
  ASSERT_EQ(page.rows.size(), 8u);  // the line end after the clear leaves row 1 empty
  EXPECT_EQ(RowText(page.rows[0]), "");
  for (const Row& row : page.rows) EXPECT_FALSE(row.auto_more);
  ASSERT_EQ(page.prompts.size(), 1u);
  EXPECT_EQ(page.prompts[0].before_row, 7u);
  EXPECT_EQ(page.prompts[0].attribute, 0x0E);
}

}  // namespace
}  // namespace tamzo::pcbview
