// Runs the built program, for what only a process shows: output, messages, exit status.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tamzo::pcbview {
namespace {

const std::string kFixtures = std::string(TAMZO_SOURCE_DIR) + "/tests/data/";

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

TEST(PcbviewProcess, TextOfTheRealBulletinMatchesItsLayout) {
  for (const Outcome& outcome : {RunPcbview("--text " + kFixtures + "OFFLINE"),
                                 RunPcbview("--text -", kFixtures + "OFFLINE")}) {
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, Slurp(kFixtures + "OFFLINE.txt"));
    EXPECT_EQ(outcome.err, "");
  }
}

TEST(PcbviewProcess, PipesGetTextUnlessColoursAreForced) {
  const std::string file = kFixtures + "OFFLINE";
  EXPECT_EQ(RunPcbview(file).out, Slurp(file + ".txt"));  // standard output is no terminal
  EXPECT_NE(RunPcbview("--color=always " + file).out.find("\x1b[0;93;44m"), std::string::npos);
  EXPECT_EQ(RunPcbview("--color=never " + file).out, Slurp(file + ".txt"));
  const Outcome page = RunPcbview("--html - " + file);
  EXPECT_TRUE(page.out.starts_with("<!DOCTYPE html>")) << page.err;
  EXPECT_EQ(RunPcbview("--version").out, "pcbview (tamzo) " TAMZO_VERSION "\n");
  EXPECT_NE(RunPcbview("--help").out.find("--values FILE"), std::string::npos);
}

TEST(PcbviewProcess, ExitStatusAndMessages) {
  const struct {
    std::string args;
    int status;
    std::string err_part;
  } kCases[] = {
      {"--help", 0, ""},
      {"--text " + kFixtures + "NO_SUCH_FILE", 1, "cannot read " + kFixtures + "NO_SUCH_FILE"},
      {"--text " + kFixtures, 1, "cannot read " + kFixtures},
      {"--html /nonexistent-dir/x.html " + kFixtures + "OFFLINE", 1, "cannot write"},
      {"--bogus", 2, "unknown option --bogus"},
      {"--text a b", 2, "only one display file"},
      {"--set NOSUCH=1 " + kFixtures + "OFFLINE", 2, "no value code @NOSUCH@"},
      {"--values " + kFixtures + "NO_SUCH_FILE " + kFixtures + "OFFLINE", 1, "cannot read"},
  };
  for (const auto& c : kCases) {
    const Outcome outcome = RunPcbview(c.args);
    EXPECT_EQ(outcome.status, c.status) << c.args;
    EXPECT_NE(outcome.err.find(c.err_part), std::string::npos) << c.args << ": " << outcome.err;
  }
}

}  // namespace
}  // namespace tamzo::pcbview
