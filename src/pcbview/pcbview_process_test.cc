// SPDX-License-Identifier: MIT
// Runs the built program, for what only a process shows: output, messages, exit status.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "real_data.h"
#include "scratch_dir.h"
#include "source_tree.h"
#include "under_sanitizer.h"

namespace tamzo::pcbview {
namespace {

const std::string kRealBulletin = "verta1878_pcbirc/docs/saltair/OFFLINE";
const std::string kRealMenu = "pcb15demo/GEN/CNFN";
const std::string kTestsDir = testing::DataFile("tests/");

using testing::ScratchDir;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs pcbview through the shell, after the shell commands in `before`.
Outcome RunPcbview(const std::string& args, const std::string& input = "/dev/null",
                   const std::string& before = "") {
  const ScratchDir dir;
  const std::string command = before + "exec " + testing::BuiltProgram("pcbview") + " " + args +
                              " >" + dir.At("out") + " 2>" + dir.At("err") + " <" + input;
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, dir.Read("out"), dir.Read("err")};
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

std::string LfWarning(const std::string& name) {
  return "pcbview: " + name +
         " has LF line ends without CR; the board shows it as a staircase; convert it with "
         "unix2dos or `sed 's/$/\\r/'`\n";
}

// The real bulletin lost its CRs: a staircase as the board shows it, with one warning
// saying why; --lf-as-newline gives the tidy box.
TEST(PcbviewProcess, RealBulletinIsAStaircaseWithAWarningOrTidy) {
  if (!testing::ReadRealFile(kRealBulletin)) GTEST_SKIP() << testing::RealFileAbsent(kRealBulletin);
  const std::string path = testing::kRealDataDir + kRealBulletin;
  const Outcome staircase = RunPcbview("--text " + path);
  EXPECT_EQ(staircase.status, 0) << staircase.err;
  EXPECT_EQ(staircase.err, LfWarning(path));
  const std::vector<std::string> steps = Lines(staircase.out);
  ASSERT_GE(steps.size(), 3u) << staircase.out;
  EXPECT_EQ(steps[1], std::string(79, ' ') + "│");
  const Outcome fromInput = RunPcbview("--text -", path);
  EXPECT_EQ(fromInput.out, staircase.out);
  EXPECT_EQ(fromInput.err, LfWarning("standard input"));

  const Outcome tidy = RunPcbview("--text --lf-as-newline " + path);
  EXPECT_EQ(tidy.status, 0) << tidy.err;
  EXPECT_EQ(tidy.err, LfWarning(path));  // the board still shows the staircase
  const std::vector<std::string> lines = Lines(tidy.out);
  ASSERT_EQ(lines.size(), 8u) << tidy.out;
  std::string rule;
  for (int i = 0; i < 75; ++i) rule += "─";
  EXPECT_EQ(lines[0], " ┌" + rule + "┐");
  EXPECT_TRUE(lines[1].starts_with(" │  Please note:")) << lines[1];
  EXPECT_EQ(lines[2], " └" + rule + "┘");
}

// Writes a file into the scratch directory; gives its host path.
std::string Put(const ScratchDir& dir, const std::string& name, const std::string& bytes) {
  dir.Write(name, bytes);
  return dir.At(name);
}

// Files named by "%" lines are found beside the display file in any case, the G variant
// first; a file that is showing already, under any spelling, is not shown again.
TEST(PcbviewProcess, IncludesFilesFromBesideTheDisplayFile) {
  const ScratchDir dir;
  const std::string top = Put(dir, "TOP", "top\r\n%C:\\PCB\\GEN\\part\r\n%C:\\X\\top\r\nend\r\n");
  dir.Write("PART", "plain part\r\n");
  const std::string ansi = Put(dir, "PARTG", "ansi part\n");
  const Outcome outcome = RunPcbview("--text " + top);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // PARTG's lone LF keeps the cursor in column 10
  EXPECT_EQ(outcome.out, "top\nansi part\n" + std::string(9, ' ') + "end\n");
  EXPECT_EQ(outcome.err, LfWarning(ansi));
}

TEST(PcbviewProcess, DefaultColourFromTheOptionOrPcboardDat) {
  const ScratchDir dir;
  const std::string file = Put(dir, "BLT", "x\r\n");
  std::string lines;
  for (int i = 1; i < 222; ++i) lines += std::to_string(i) + "\r\n";
  const std::string dat = Put(dir, "PCBOARD.DAT", lines + " 71\r\n223\r\n");
  const std::string shortDat = Put(dir, "SHORT.DAT", "1\r\n2\r\n");
  const std::string badDat = Put(dir, "BAD.DAT", lines + "0x1E\r\n");
  const std::string fifo = dir.At("FIFO.DAT");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = dir.At("HUGE.DAT");
  std::filesystem::resize_file(Put(dir, "HUGE.DAT", lines), 1 << 30);  // sparse: costs no disk
  const std::string notDat = "; a PCBOARD.DAT is a regular file of at most 64 KiB";
  const struct {
    std::string args;
    int status;
    std::string part;  // of the output, or of the message when the status is not 0
  } kCases[] = {
      {"--default-colour 1e", 0, "\x1b[0;93;44mx"},
      {"--pcboard-dat " + dat, 0, "\x1b[0;37;41mx"},  // 71 is 0x47
      {"--pcboard-dat " + dat + " --default-colour 07", 0, "\x1b[0;37;40mx"},
      {"--default-colour 7", 2, "two hex digits"},
      {"--default-colour 1G", 2, "two hex digits"},
      {"--pcboard-dat " + shortDat, 1, shortDat + " has no line 222"},
      {"--pcboard-dat " + badDat, 1, badDat + " line 222: \"0x1E\" is not a colour"},
      {"--pcboard-dat " + dat + "X", 1, "cannot read " + dat + "X"},
      // refused at once, never read until the memory runs out or a writer comes
      {"--pcboard-dat /dev/zero", 1, "/dev/zero is not a regular file" + notDat},
      {"--pcboard-dat " + fifo, 1, fifo + " is not a regular file" + notDat},
      {"--pcboard-dat " + huge, 1, huge + " is too large" + notDat},
  };
  for (const auto& c : kCases) {
    const Outcome outcome = RunPcbview("--color=always " + c.args + " " + file);
    EXPECT_EQ(outcome.status, c.status) << c.args;
    EXPECT_NE((c.status == 0 ? outcome.out : outcome.err).find(c.part), std::string::npos)
        << c.args << ": " << outcome.out << outcome.err;
  }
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
  const ScratchDir dir;
  const std::string file =
      Put(dir, "BULLETIN", "@X1E Please note:@X07 \xDA\xC4\xBF\r\n@X0Fend\r\n");
  const std::string text = RunPcbview("--text " + file).out;
  EXPECT_EQ(RunPcbview(file).out, text);  // standard output is no terminal
  EXPECT_NE(RunPcbview("--color=always " + file).out.find("\x1b[0;93;44m"), std::string::npos);
  EXPECT_EQ(RunPcbview("--color=never " + file).out, text);
  const Outcome page = RunPcbview("--html - " + file);
  EXPECT_TRUE(page.out.starts_with("<!DOCTYPE html>")) << page.err;
  EXPECT_EQ(RunPcbview("--version").out, "pcbview (tamzo) " TAMZO_VERSION "\n");
  EXPECT_NE(RunPcbview("--help").out.find("--values FILE"), std::string::npos);
}

// The page is put in place only when the display is done: a display that fails leaves
// the page before as it was, and no temporary file.
TEST(PcbviewProcess, FailedDisplayLeavesThePageAsItWas) {
  const ScratchDir dir;
  const std::string page = Put(dir, "menu.html", "old page");
  const Outcome failed = RunPcbview("--html " + page + " " + dir.At(""));
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("cannot read " + dir.At("")), std::string::npos) << failed.err;
  EXPECT_EQ(dir.Read("menu.html"), "old page");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

  const Outcome shown = RunPcbview("--html " + page + " " + Put(dir, "BLT", "new\r\n"));
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(dir.Read("menu.html").find(">new</span>"), std::string::npos);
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

using testing::kUnderSanitizer;

// pcbview under a limit of its address space, in KiB.
Outcome RunPcbviewWithin(int kib, const std::string& args, const std::string& input = "/dev/null") {
  return RunPcbview(args, input, "ulimit -v " + std::to_string(kib) + " && ");
}

// The forms take the screen as it goes, so memory grows with the screen, not the file:
// kept whole, these 200,000 lines took some 340 MB.
TEST(PcbviewProcess, LongFilesAreShownInLittleMemory) {
  if (kUnderSanitizer) GTEST_SKIP() << "a sanitizer's runtime needs more address space";
  const ScratchDir dir;
  std::string lines;
  for (int i = 0; i < 200000; ++i) lines += "x\r\n";
  const std::string file = Put(dir, "LONG", lines + "end\r\n");
  const std::string page = dir.At("LONG.html");
  for (const std::string& form : {std::string("--text"), std::string("--color=always"), "--html " + page}) {
    const Outcome outcome = RunPcbviewWithin(64 * 1024, form + " " + file);
    EXPECT_EQ(outcome.status, 0) << form << ": " << outcome.err;
    const std::string shown = form.starts_with("--html") ? dir.Read("LONG.html") : outcome.out;
    EXPECT_NE(shown.find("end"), std::string::npos) << form;
  }
}

TEST(PcbviewProcess, OutOfMemoryIsAMessage) {
  if (kUnderSanitizer) GTEST_SKIP() << "a sanitizer's runtime needs more address space";
  const ScratchDir dir;
  const std::string file = Put(dir, "BLT", "x\r\n");
  const Outcome outcome = RunPcbviewWithin(64 * 1024, "--text --values /dev/zero " + file);
  EXPECT_EQ(outcome.status, 1) << outcome.err;
  EXPECT_EQ(outcome.err, "pcbview: out of memory showing " + file + "\n");
}

}  // namespace
}  // namespace tamzo::pcbview
