// SPDX-License-Identifier: MIT
#include "pcbview/ansi_output.h"

#include <gtest/gtest.h>

#include <deque>

#include "pcbview_screens.h"

namespace tamzo::pcbview {
namespace {

// Records what is drawn and hands out scripted keys; no keys left reads as "none".
class ScriptedConsole : public Console {
 public:
  explicit ScriptedConsole(std::deque<char> keys = {}) : keys_(std::move(keys)) {}
  void Write(std::string_view text) override { out += text; }
  std::optional<char> ReadKey(std::optional<std::chrono::seconds> timeout) override {
    waits.push_back(timeout);
    out += "<key>";
    if (keys_.empty()) return std::nullopt;
    const char key = keys_.front();
    keys_.pop_front();
    return key;
  }

  void Pause(std::chrono::milliseconds duration) override {
    out += "<pause " + std::to_string(duration.count()) + ">";
  }

  std::string out;
  std::vector<std::optional<std::chrono::seconds>> waits;

 private:
  std::deque<char> keys_;
};

std::string Lines(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) text += "line" + std::to_string(i) + "\r\n";
  return text;
}

ScriptedConsole Draw(std::string_view file, Interaction interaction, std::deque<char> keys = {}) {
  ScriptedConsole console(std::move(keys));
  AnsiOutput ansi(console, interaction);
  testing::ShowBytes(file, ansi);
  ansi.Finish();
  return console;
}

TEST(PcbviewAnsi, DrawsColourChangesOnlyAndResetsAtTheEnd) {
  EXPECT_EQ(Draw("a@X1Fbc  @X07  \r\n@X1F \r\n\r\n", Interaction::kShowOnly).out,
            "\x1b[0;37;40ma\x1b[0;97;44mbc  \x1b[0m\n"
            "\x1b[0;97;44m \x1b[0m\n"
            "\x1b[0m\n"
            "\x1b[0m");
  EXPECT_EQ(Draw("@CLS@a", Interaction::kShowOnly).out,
            "\x1b[0m\x1b[2J\x1b[H\x1b[0;37;40ma\x1b[0m\n\x1b[0m");
}

TEST(PcbviewAnsi, RawAnsiColoursAreDrawnFromTheScreen) {
  EXPECT_EQ(Draw("\x1b[1;31mRED \x1b[0mx", Interaction::kShowOnly).out,
            "\x1b[0;91;40mRED \x1b[0;37;40mx\x1b[0m\n\x1b[0m");
  ScriptedConsole console;  // a bright background, which only VT terminals have
  AnsiOutput ansi(console, Interaction::kShowOnly);
  DisplaySettings vt;
  vt.terminal = RulesOf(TerminalFamily::kVt);
  testing::ShowBytes("\x1b[104mx", ansi, vt);
  EXPECT_EQ(console.out, "\x1b[0;37;44;104mx\x1b[0m\n");
}

TEST(PcbviewAnsi, ShowOnlyPrintsPromptsAndNeverWaits) {
  const ScriptedConsole console =
      Draw(Lines(1, 30) + "@MORE@@PAUSE@@WAIT@", Interaction::kShowOnly);
  EXPECT_TRUE(console.waits.empty());
  EXPECT_NE(console.out.find("\x1b[0;93;40m(60 min left), (H)elp, More?\x1b[0m\n"
                             "\x1b[0;93;40m(60 min left), (H)elp, More?\x1b[0m\n"
                             "\x1b[0;92;40mPress (Enter) to continue?\x1b[0m\n"),
            std::string::npos);
}

TEST(PcbviewAnsi, PromptsWaitAndAreErasedAgain) {
  const ScriptedConsole more = Draw("a\r\n@MORE@b", Interaction::kWaitForKeys, {' '});
  EXPECT_EQ(more.out,
            "\x1b[0;37;40ma\x1b[0m\n\x1b[0;93;40m(60 min left), (H)elp, More?<key>\r\x1b[0m\x1b[K"
            "\x1b[0;37;40mb\x1b[0m\n\x1b[0m");
  EXPECT_EQ(more.waits, std::vector<std::optional<std::chrono::seconds>>{std::nullopt});

  const ScriptedConsole pause = Draw("@PAUSE@b", Interaction::kWaitForKeys);
  EXPECT_EQ(pause.waits, std::vector<std::optional<std::chrono::seconds>>{kPauseTimeout});
  EXPECT_NE(pause.out.find("b"), std::string::npos);  // goes on after the timeout

  const ScriptedConsole wait = Draw("@WAIT@b", Interaction::kWaitForKeys, {'x', 'y', '\r'});
  EXPECT_EQ(wait.waits.size(), 3u);  // only Enter goes on
  EXPECT_NE(wait.out.find("b"), std::string::npos);
}

TEST(PcbviewAnsi, StopKeysEndTheDisplay) {
  const struct {
    std::string file;
    char key;
    bool stops;
  } kCases[] = {
      {"a\r\n@MORE@b", 'n', true},           {"a\r\n@MORE@b", 'Q', true},
      {"a\r\n@MORE@b", '\x03', true},        {"a\r\n@MORE@b", 'y', false},
      {"a\r\n@PAUSE@b", 'n', true},          {"a\r\n@WAIT@b", '\x03', true},
      {"a\r\n@CLS@@MORE@@CLS@b", 'q', true},
  };
  for (const auto& c : kCases) {
    const std::string out = Draw(c.file, Interaction::kWaitForKeys, {c.key}).out;
    EXPECT_EQ(out.find("b\x1b") == std::string::npos, c.stops) << c.file;
    EXPECT_TRUE(out.ends_with("\x1b[0m")) << c.file;
  }
}

TEST(PcbviewAnsi, AutomaticMorePromptEvery23LinesWhileOn) {
  const struct {
    std::string file;
    std::size_t waits;
  } kCases[] = {
      {Lines(1, 23), 0},  // nothing follows
      {Lines(1, 24), 1},
      {Lines(1, 47), 2},
      {"@POFF@" + Lines(1, 50), 0},
      {"@POFF@" + Lines(1, 10) + "@PON@" + Lines(11, 40), 1},
      {Lines(1, 20) + "@MORE@" + Lines(21, 40), 1},  // the prompt restarts the count
      {Lines(1, 20) + "@CLS@" + Lines(21, 40), 0},   // so does a new screen
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Draw(c.file, Interaction::kWaitForKeys).waits.size(), c.waits) << c.file;
  }
  const std::string out = Draw(Lines(1, 24), Interaction::kWaitForKeys).out;
  EXPECT_NE(out.find("line23\x1b[0m\n\x1b[0;93;40m(60 min left), (H)elp, More?<key>"),
            std::string::npos);
}

// A stop at a prompt ends the reading too: nothing after it is read, let alone shown.
TEST(PcbviewAnsi, AStopEndsTheReading) {
  const std::string lines = Lines(1, 1000);
  int reads = 0;
  const DisplayFile endless{"", "", [&](std::span<char> buffer) {
                              ++reads;
                              const std::size_t got = std::min(buffer.size(), lines.size());
                              return lines.copy(buffer.data(), got);
                            }};
  ScriptedConsole console({'n'});
  AnsiOutput ansi(console, Interaction::kWaitForKeys);
  ShowDisplayFile(endless, ansi, SampleValues(), IncludeReader());
  EXPECT_EQ(console.waits.size(), 1u);
  EXPECT_LE(reads, 2);
}

// A prompt above rows already drawn is reached with cursor moves; a row drawn again is
// cleared to its end, the erased prompt row needs no clearing.
TEST(PcbviewAnsi, PromptsAboveLaterRowsAreDrawnInTheirRow) {
  const ScriptedConsole console =
      Draw("\x1b[3;1Hlow\x1b[Htop@WAIT@X\x1b[3;1HLOW", Interaction::kWaitForKeys, {'\r'});
  EXPECT_EQ(console.out,
            "\x1b[0;37;40mtop\x1b[0;92;40mPress (Enter) to continue?\x1b[0m\n\x1b[0m\n"
            "\x1b[0;37;40mlow\x1b[0m\n"
            "\x1b[3A\x1b[29C<key>\r\x1b[0m\x1b[K"
            "\x1b[0;37;40mX\x1b[0m\n\x1b[0m\x1b[K\n\x1b[0;37;40mLOW\x1b[0m\x1b[K\n\x1b[0m");
}

}  // namespace
}  // namespace tamzo::pcbview
