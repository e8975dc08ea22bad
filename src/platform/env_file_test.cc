// SPDX-License-Identifier: MIT
#include "platform/env_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "run_harness.h"

namespace tamzo {
namespace {

TEST(EnvFile, RefusesWhatASingleQuotedValueCannotHold) {
  const struct {
    std::string value;
    const char* fault;
  } cases[] = {
      {"C:\\KORVATH", ""},
      {"C=/srv/bbs dos/$HOME;D=/x", ""},
      {"/srv/caf\xC3\xA9", ""},
      {"it's", "holds a single quote"},
      {"a\nb", "holds a line end"},
      {"a\rb", "holds a line end"},
      {std::string("a\0b", 3), "holds a NUL byte"},
      {"/srv/caf\xE9", "is not UTF-8 text"},
      {"\xC3", "is not UTF-8 text"},
  };
  for (const auto& c : cases) EXPECT_EQ(EnvValueFault(c.value), c.fault) << c.value;
}

// The shell reads the file as systemd does: every value verbatim, backslashes, blanks
// and "$" included.
TEST(EnvFile, AShellWithSetASetsEachValueVerbatim) {
  testing::ScratchDir dir;
  const std::vector<EnvSetting> settings = {{"KORVATH", "C:\\KORVATH"},
                                            {"KORVATH_DRIVES", "C=/srv/my bbs/$HOME\\x"},
                                            {"KORVATH_CWD", "C:\\PCB\\NODE1"}};
  const std::string text = EnvFileText(settings);
  EXPECT_TRUE(
      text.ends_with("KORVATH='C:\\KORVATH'\nKORVATH_DRIVES='C=/srv/my bbs/$HOME\\x'\n"
                     "KORVATH_CWD='C:\\PCB\\NODE1'\n"))
      << text;
  dir.Write("korvath.env", text);
  const std::string command = "env -i /bin/sh -c 'set -a; . " + dir.At("korvath.env") +
                              "; set +a; exec env' > " + dir.At("out.txt");
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string out = dir.Read("out.txt");
  for (const EnvSetting& setting : settings) {
    EXPECT_NE(out.find(setting.name + "=" + setting.value + "\n"), std::string::npos) << out;
  }
}

// What korvath-setup writes reads back as written; a line a shell and systemd would
// read apart is refused, naming it.
TEST(EnvFile, ReadsBackWhatItWritesAndRefusesOtherLines) {
  const std::vector<EnvSetting> settings = {{"KORVATH", "C:\\KORVATH"},
                                            {"KORVATH_DRIVES", "C=/srv/my bbs/$HOME"}};
  std::string fault;
  std::optional<std::vector<EnvSetting>> read = ReadEnvFileText(EnvFileText(settings), &fault);
  ASSERT_TRUE(read) << fault;
  ASSERT_EQ(read->size(), 2u);
  EXPECT_EQ((*read)[1].value, "C=/srv/my bbs/$HOME");
  read = ReadEnvFileText("\r\n# note\nKORVATH_DRIVES=C=/srv/bbs\r\n", &fault);
  ASSERT_TRUE(read) << fault;
  EXPECT_EQ((*read)[0].value, "C=/srv/bbs");
  const std::pair<const char*, const char*> refused[] = {
      {"KORVATH='C:\\KORVATH'\nKORVATH_DRIVES=C=/srv/my bbs\n", "line 2"},
      {"KORVATH=\"C:\\KORVATH\"\n", "line 1"},
      {"export KORVATH='C:\\KORVATH'\n", "line 1"},
      {"KORVATH_CWD=C:\\PCB\n", "line 1"},  // a shell drops the backslash
      {"KORVATH='it's'\n", "line 1"},
  };
  for (const auto& [text, line] : refused) {
    EXPECT_FALSE(ReadEnvFileText(text, &fault)) << text;
    EXPECT_EQ(fault, std::string(line) + " is no NAME='value' line") << text;
  }
}

}  // namespace
}  // namespace tamzo
