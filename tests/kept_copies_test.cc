// SPDX-License-Identifier: MIT
// A display file that tamzo did not write, or that was changed since it did, is copied
// into the package directory before tamzo replaces it; one it wrote is replaced as is.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "board_under_test.h"
#include "common/written_files.h"
#include "output_set.h"
#include "platform/real_file_system.h"
#include "platform/test_console.h"
#include "setup/setup_command.h"

namespace tamzo {
namespace {

using testing::BoardUnderTest;
using testing::kGenericMenu;
using testing::kGenericMenuText;

const std::string kArt = "\x1B[1;33mThe board's own menu, drawn in 1993\x1B[0m\r\n\x1A";

// The files of the saved folder, by name.
std::map<std::string, std::string> Saved(const BoardUnderTest& board) {
  std::map<std::string, std::string> files;
  const std::filesystem::path dir = board.Host("C:\\KORVATH\\SAVED");
  if (!std::filesystem::exists(dir)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    files[entry.path().filename()] = testing::ReadFileBytes(entry.path());
  }
  return files;
}

TEST(KeptCopies, AMenuTamzoDidNotWriteIsKeptOnceAndAnEditedOneBeforeItIsReplaced) {
  BoardUnderTest board(testing::SmallBoard(4));
  board.Write(kGenericMenu, kArt);

  const testing::RunResult first = board.Run({});
  ASSERT_EQ(first.status, 0) << first.screen;
  EXPECT_EQ(Saved(board), (std::map<std::string, std::string>{{"CNFN.001", kArt}}));
  const std::string warning =
      "tamzo: warning: C:\\PCB\\GEN\\CNFN was not written by tamzo (or was changed since); a "
      "copy is kept as C:\\KORVATH\\SAVED\\CNFN.001";
  EXPECT_EQ(first.warnings, std::vector<std::string>{warning});
  EXPECT_NE(board.Read(kGenericMenu), kArt);

  // What tamzo wrote is replaced as it is: nightly runs add nothing.
  const testing::RunResult second = board.Run({});
  ASSERT_EQ(second.status, 0);
  EXPECT_TRUE(second.warnings.empty()) << second.warnings.front();
  EXPECT_EQ(Saved(board).size(), 1u);

  // A hand edit of the generated menu and its text copy, each kept with the next number.
  const std::string edited = board.Read(kGenericMenu) + "@X0F Ask the sysop for more!\r\n";
  const std::string text = board.Read(kGenericMenuText) + "edited\r\n";
  board.Write(kGenericMenu, edited);
  board.Write(kGenericMenuText, text);
  const testing::RunResult third = board.Run({});
  ASSERT_EQ(third.status, 0);
  EXPECT_EQ(third.warnings.size(), 2u);
  EXPECT_EQ(Saved(board), (std::map<std::string, std::string>{
                              {"CNFN.001", kArt}, {"CNFN.002", edited}, {"CNFN.TXT.001", text}}));
  EXPECT_TRUE(board.TempFiles().empty()) << board.TempFiles().front();
}

// A run that kept its copy and then failed to put its menu in place keeps nothing new
// the next time: the copy of the same bytes stands for it.
TEST(KeptCopies, ARunAfterAFailedOneNamesTheCopyItMadeAlready) {
  BoardUnderTest board(testing::SmallBoard(4));
  board.Write(kGenericMenu, kArt);
  const testing::RunResult failed = board.Run({}, [](FaultyFileSystem& fs) {
    fs.Arm(FsOp::kRename, 1, kDiskFull, FaultSpan::kFromThenOn, "CNFN");
  });
  EXPECT_EQ(failed.status, kDiskFull);
  EXPECT_EQ(board.Read(kGenericMenu), kArt);
  const testing::RunResult next = board.Run({});
  ASSERT_EQ(next.status, 0);
  EXPECT_EQ(Saved(board), (std::map<std::string, std::string>{{"CNFN.001", kArt}}));
  ASSERT_EQ(next.warnings.size(), 1u);
  EXPECT_TRUE(next.warnings[0].ends_with("a copy is kept as C:\\KORVATH\\SAVED\\CNFN.001"));
}

// The record answers the question later steps ask of the menus beside this one: did
// tamzo write this file, and has nobody changed it since?
TEST(KeptCopies, TheRecordTellsWhichMenusTamzoWroteAndNobodyChanged) {
  BoardUnderTest board(testing::SmallBoard(4));
  ASSERT_EQ(board.Run({"/SEC:20"}).status, 0);
  ASSERT_EQ(board.Run({}).status, 0);
  RealFileSystem fs(DriveMap::Parse(board.Environment()[1].substr(15)), "/");
  TestClock clock;
  TestConsole console(clock);
  Context ctx(fs, console, clock, {}, {});
  ctx.package.programDir = "C:\\KORVATH\\";
  const WrittenRecord record = ReadWrittenRecord(ctx);
  const std::string level = "C:\\PCB\\GEN\\CNFN20";
  EXPECT_TRUE(WrittenByTamzoUnchanged(ctx, record, level, board.Read(level)));
  EXPECT_TRUE(WrittenByTamzoUnchanged(ctx, record, "c:\\pcb\\gen\\..\\GEN\\cnfn.txt",
                                      board.Read(kGenericMenuText)));
  EXPECT_FALSE(WrittenByTamzoUnchanged(ctx, record, level, board.Read(level) + " "));
  EXPECT_FALSE(WrittenByTamzoUnchanged(ctx, record, "C:\\PCB\\GEN\\CNFN30", ""));
}

// korvath-setup and its check say so before the first run, and keep nothing.
TEST(KeptCopies, SetupAndItsCheckSayWhatTheFirstRunKeeps) {
  boardgen::Board layout = testing::SmallBoard(4);
  layout.packageDir = "C:\\OLDPKG";
  BoardUnderTest board(layout);
  board.Write(kGenericMenu, kArt);
  const std::string drives = board.Environment()[1].substr(15);
  std::ostringstream out, err;
  ASSERT_EQ(
      setup::RunKorvathSetup({"--drives", drives, "--package", "C:\\KORVATH", "--pcb", "C:\\PCB"},
                             {}, TAMZO_BINARY_DIR, "/", out, err),
      0)
      << err.str();
  const std::string said =
      "C:\\PCB\\GEN\\CNFN exists and was not written by tamzo; the first run keeps a copy in "
      "C:\\KORVATH\\SAVED\\";
  EXPECT_NE(out.str().find("Note: " + said + "\n"), std::string::npos) << out.str();
  std::ostringstream checked;
  EXPECT_EQ(
      setup::RunKorvathSetup(
          {"--check"}, {"KORVATH=C:\\KORVATH", "KORVATH_DRIVES=" + drives, "KORVATH_CWD=C:\\PCB"},
          TAMZO_BINARY_DIR, "/", checked, err),
      0);
  EXPECT_NE(checked.str().find("  warning  " + said + "\n"), std::string::npos) << checked.str();
  EXPECT_TRUE(Saved(board).empty());
  EXPECT_EQ(board.Read(kGenericMenu), kArt);
}

}  // namespace
}  // namespace tamzo
