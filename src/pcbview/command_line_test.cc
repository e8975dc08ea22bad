#include "pcbview/command_line.h"

#include <gtest/gtest.h>

namespace tamzo::pcbview {
namespace {

TEST(PcbviewCommandLine, ReadsModeAndFile) {
  const struct {
    std::vector<std::string> args;
    OutputMode mode;
    std::string html_file;
    std::string input;
    bool help;
  } kCases[] = {
      {{}, OutputMode::kTerminal, "", "-", false},
      {{"CNFN"}, OutputMode::kTerminal, "", "CNFN", false},
      {{"--text", "CNFN"}, OutputMode::kText, "", "CNFN", false},
      {{"CNFN", "--text"}, OutputMode::kText, "", "CNFN", false},
      {{"--html", "menu.html", "-"}, OutputMode::kHtml, "menu.html", "-", false},
      {{"--html=menu.html", "CNFN"}, OutputMode::kHtml, "menu.html", "CNFN", false},
      {{"--", "--text"}, OutputMode::kTerminal, "", "--text", false},
      {{"--help"}, OutputMode::kTerminal, "", "-", true},
  };
  for (const auto& c : kCases) {
    const Options options = ParseCommandLine(c.args);
    EXPECT_EQ(options.mode, c.mode);
    EXPECT_EQ(options.html_file, c.html_file);
    EXPECT_EQ(options.input, c.input);
    EXPECT_EQ(options.help, c.help);
  }
}

TEST(PcbviewCommandLine, RejectsBadUsage) {
  const std::vector<std::string> kCases[] = {
      {"--html"}, {"--html="}, {"--bogus"}, {"-x"}, {"a", "b"}, {"--text", "--html", "m.html"},
  };
  for (const auto& args : kCases) EXPECT_THROW(ParseCommandLine(args), UsageError) << args[0];
}

}  // namespace
}  // namespace tamzo::pcbview
