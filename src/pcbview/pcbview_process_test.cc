// SPDX-License-Identifier: MIT
// Runs the built program, for what only a process shows: output, messages, exit status.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "real_data.h"

namespace tamzo::pcbview {
namespace {

const std::string kRealBulletin = "verta1878_pcbirc/docs/saltair/OFFLINE";
const std::string kRealMenu = "pcb15demo/GEN/CNFN";
const std::string kTestsDir = std::string(TAMZO_SOURCE_DIR) + "/tests/";

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome RunPcbview(const std::string& args, const std::string& input = "/dev/null") {
  const auto dir =
      std::filesystem::temp_directory_path() / ("pcbview_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string command = std::string(TAMZO_BINARY_DIR) + "/pcbview " + args + " >" +
                              (dir / "out").string() + " 2>" + (dir / "err").string() + " <" +
                              input;
  const int raw = std::system(command.c_str());
  Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir / "out"), Slurp(dir / "err")};
  std::filesystem::remove_all(dir);
  return outcome;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Columns of a UTF-8 line: one per code point.
size_t Columns(const std::string& line) {
  size_t columns = 0;
  for (unsigned char c : line) columns += (c & 0xC0) != 0x80;
  return columns;
}

TEST(PcbviewProcess, TextOfTheRealBulletinFromAFileOrStandardInput) {
  if (!testing::ReadRealFile(kRealBulletin)) GTEST_SKIP() << testing::RealFileAbsent(kRealBulletin);
  const std::string path = testing::kRealDataDir + kRealBulletin;
  const Outcome fromFile = RunPcbview("--text " + path);
  const Outcome fromInput = RunPcbview("--text -", path);
  EXPECT_EQ(fromFile.status, 0) << fromFile.err;
  EXPECT_EQ(fromFile.err, "");
  EXPECT_EQ(fromInput.out, fromFile.out);
  const std::vector<std::string> lines = Lines(fromFile.out);
  ASSERT_EQ(lines.size(), 8u) << fromFile.out;
  std::string rule;
  for (int i = 0; i < 75; ++i) rule += "─";
  EXPECT_EQ(lines[0], " ┌" + rule + "┐");
  EXPECT_TRUE(lines[1].starts_with(" │  Please note:")) << lines[1];
  EXPECT_EQ(lines[2], " └" + rule + "┘");
}

// The 1993 demo board's own menu, an untouched DOS file (CR LF, Ctrl-Z at the end).
TEST(PcbviewProcess, RendersTheDemoBoardsMenuInEightyColumns) {
  if (!testing::ReadRealFile(kRealMenu)) GTEST_SKIP() << testing::RealFileAbsent(kRealMenu);
  const Outcome outcome = RunPcbview("--text " + testing::kRealDataDir + kRealMenu);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  const std::vector<std::string> lines = Lines(outcome.out);
  EXPECT_GT(lines.size(), 5u) << outcome.out;
  for (const std::string& line : lines) EXPECT_LE(Columns(line), 80u) << line;
}

TEST(PcbviewProcess, PipesGetTextUnlessColoursAreForced) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("pcbview_pipe_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "BULLETIN").string();
  std::ofstream(file, std::ios::binary) << "@X1E Please note:@X07 \xDA\xC4\xBF\r\n@X0Fend\r\n";
  const std::string text = RunPcbview("--text " + file).out;
  EXPECT_EQ(RunPcbview(file).out, text);  // standard output is no terminal
  EXPECT_NE(RunPcbview("--color=always " + file).out.find("\x1b[0;93;44m"), std::string::npos);
  EXPECT_EQ(RunPcbview("--color=never " + file).out, text);
  const Outcome page = RunPcbview("--html - " + file);
  EXPECT_TRUE(page.out.starts_with("<!DOCTYPE html>")) << page.err;
  EXPECT_EQ(RunPcbview("--version").out, "pcbview (tamzo) " TAMZO_VERSION "\n");
  EXPECT_NE(RunPcbview("--help").out.find("--values FILE"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(PcbviewProcess, ExitStatusAndMessages) {
  const struct {
    std::string args;
    int status;
    std::string errPart;
  } kCases[] = {
      {"--help", 0, ""},
      {"--text " + kTestsDir + "NO_SUCH_FILE", 1, "cannot read " + kTestsDir + "NO_SUCH_FILE"},
      {"--text " + kTestsDir, 1, "cannot read " + kTestsDir},
      {"--html /nonexistent-dir/x.html " + kTestsDir + "run_harness.h", 1, "cannot write"},
      {"--bogus", 2, "unknown option --bogus"},
      {"--text a b", 2, "only one display file"},
      {"--set NOSUCH=1 " + kTestsDir + "run_harness.h", 2, "no value code @NOSUCH@"},
      {"--values " + kTestsDir + "NO_SUCH_FILE " + kTestsDir + "run_harness.h", 1, "cannot read"},
  };
  for (const auto& c : kCases) {
    const Outcome outcome = RunPcbview(c.args);
    EXPECT_EQ(outcome.status, c.status) << c.args;
    EXPECT_NE(outcome.err.find(c.errPart), std::string::npos) << c.args << ": " << outcome.err;
  }
}

}  // namespace
}  // namespace tamzo::pcbview
