// SPDX-License-Identifier: MIT
#include "pcbview/command_line.h"

#include <gtest/gtest.h>

namespace tamzo::pcbview {
namespace {

TEST(PcbviewCommandLine, ReadsModeAndFile) {
  const struct {
    std::vector<std::string> args;
    OutputMode mode;
    std::string htmlFile;
    std::string input;
    bool help;
  } kCases[] = {
      {{}, OutputMode::kDefault, "", "-", false},
      {{"CNFN"}, OutputMode::kDefault, "", "CNFN", false},
      {{"--text", "CNFN"}, OutputMode::kText, "", "CNFN", false},
      {{"CNFN", "--text"}, OutputMode::kText, "", "CNFN", false},
      {{"--html", "menu.html", "-"}, OutputMode::kHtml, "menu.html", "-", false},
      {{"--html=menu.html", "CNFN"}, OutputMode::kHtml, "menu.html", "CNFN", false},
      {{"--", "--text"}, OutputMode::kDefault, "", "--text", false},
      {{"--help"}, OutputMode::kDefault, "", "-", true},
  };
  for (const auto& c : kCases) {
    const Options options = ParseCommandLine(c.args);
    EXPECT_EQ(options.mode, c.mode);
    EXPECT_EQ(options.htmlFile, c.htmlFile);
    EXPECT_EQ(options.input, c.input);
    EXPECT_EQ(options.help, c.help);
  }
}

TEST(PcbviewCommandLine, RejectsBadUsage) {
  const std::vector<std::string> kCases[] = {
      {"--html"},
      {"--html="},
      {"--bogus"},
      {"-x"},
      {"a", "b"},
      {"--text", "--html", "m.html"},
      {"--color=sometimes"},
      {"--color"},
      {"--set", "USER"},
      {"--set"},
      {"--values="},
      {"--default-colour", "107"},
      {"--default-colour=x7"},
      {"--pcboard-dat="},
      {"--terminal=xterm"},
      {"--terminal"},
  };
  for (const auto& args : kCases) EXPECT_THROW(ParseCommandLine(args), UsageError) << args[0];
}

TEST(PcbviewCommandLine, ReadsColourVersionAndValuesInOrder) {
  const Options options = ParseCommandLine({"--color=never", "--set", "USER=Ann Lee", "--values",
                                            "v.txt", "--set=ENV=X=1", "--version", "F"});
  EXPECT_EQ(options.colour, ColourChoice::kNever);
  EXPECT_TRUE(options.version);
  ASSERT_EQ(options.values.size(), 3u);
  EXPECT_EQ(options.values[0].text, "USER=Ann Lee");
  EXPECT_FALSE(options.values[0].isFile);
  EXPECT_EQ(options.values[1].text, "v.txt");
  EXPECT_TRUE(options.values[1].isFile);
  EXPECT_EQ(options.values[2].text, "ENV=X=1");
  EXPECT_EQ(ParseCommandLine({"--color", "always"}).colour, ColourChoice::kAlways);
  EXPECT_EQ(ParseCommandLine({"--html", "-", "F"}).htmlFile, "-");
}

TEST(PcbviewCommandLine, ReadsTheBoardSettings) {
  const Options options =
      ParseCommandLine({"--lf-as-newline", "--default-colour=1e", "--pcboard-dat", "P.DAT", "F"});
  EXPECT_TRUE(options.lfAsNewline);
  EXPECT_EQ(options.defaultColour, 0x1E);
  EXPECT_EQ(options.pcboardDat, "P.DAT");
  EXPECT_EQ(ParseCommandLine({"--default-colour", "9F"}).defaultColour, 0x9F);
  EXPECT_FALSE(ParseCommandLine({"F"}).defaultColour);
  EXPECT_EQ(ParseCommandLine({"F"}).terminal, TerminalFamily::kAnsiBbs);
  EXPECT_EQ(ParseCommandLine({"--terminal=vt", "F"}).terminal, TerminalFamily::kVt);
  EXPECT_EQ(ParseCommandLine({"--terminal", "ansi-bbs"}).terminal, TerminalFamily::kAnsiBbs);
}

}  // namespace
}  // namespace tamzo::pcbview
