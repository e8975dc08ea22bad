// SPDX-License-Identifier: MIT
// A commit journal is data from disk: recovery completes or undoes only a commit of the
// program's own outputs, under names of its own, whose files are the ones the journal
// recorded. Anything else stops the run, changes nothing and says what to do.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "journal_fixture.h"
#include "output_set.h"
#include "platform/commit_journal.h"

namespace tamzo {
namespace {

namespace fs = std::filesystem;
using testing::BoardUnderTest;
using testing::IdentityOf;
using testing::RunResult;

constexpr const char* kMenu = testing::kGenericMenu;
constexpr char kJournal[] = "C:\\KORVATH\\TAMZO.JNL";
constexpr char kCfg[] = "C:\\KORVATH\\Tamzo.cfg";
constexpr char kErrorLog[] = "PCB/TAMZO.ERR";

using Old = CommitJournal::Old;

void WriteFile(const fs::path& host, const std::string& bytes) {
  std::ofstream(host, std::ios::binary) << bytes;
}
using State = CommitJournal::State;

// A board after one run, with a symbolic link inside drive C to a directory outside the
// drives that holds a file of its own.
class ForgedJournal : public ::testing::Test {
 protected:
  ForgedJournal() : board_(testing::SmallBoard(4)), dead_(testing::DeadPid()) {
    EXPECT_EQ(board_.Run({}).status, 0);
    outside_ = board_.Root() / "outside";
    fs::create_directories(outside_);
    WriteFile(outside_ / "secret", "not the board's");
    fs::create_directory_symlink(outside_, board_.Host("C:\\PCB") / "LINK");
  }

  // A journal of the dead run over these files.
  std::string Journal(State state, std::vector<CommitJournal::File> files) const {
    CommitJournal journal;
    journal.writer = NewRunIdentity();
    journal.writer.pid = dead_;
    journal.state = state;
    journal.files = std::move(files);
    return journal.Format();
  }
  // The dead run's temporary name for a DOS file, in the DOS form of its directory.
  std::string Temp(const std::string& dir, const std::string& name, unsigned serial = 1) const {
    return dir + "\\" + TempNameFor(name, dead_, serial);
  }
  CommitJournal::Identity Identity(std::string_view dos) const {
    return IdentityOf(board_.Host(dos));
  }
  // What make puts at the dead run's backup name of the menu, and a BACK journal that
  // records it as the old menu.
  void PlantBackup(const std::function<void(const fs::path&)>& make) const {
    const fs::path backup = board_.Host(BackupNameFor(Temp("C:\\PCB\\GEN", "CNFN")));
    make(backup);
    board_.Write(kJournal,
                 Journal(State::kBack, {{Old::kBackedUp, 1, {}, IdentityOf(backup), kMenu}}));
  }

  // The board and everything beside it, but the error log that the run appends to:
  // each file's bytes, and what each other name is (a link, a FIFO, a directory).
  std::map<std::string, std::string> Everything() const {
    std::map<std::string, std::string> files = board_.Snapshot();
    files.erase(std::string("c/") + kErrorLog);
    for (const auto& entry : fs::recursive_directory_iterator(board_.Root())) {
      const fs::file_status status = entry.symlink_status();
      const std::string name = fs::relative(entry.path(), board_.Root()).string();
      if (fs::is_symlink(status)) files[name] = "link to " + fs::read_symlink(entry).string();
      if (fs::is_fifo(status)) files[name] = "FIFO";
      if (fs::is_directory(status)) files[name] = "directory";
    }
    return files;
  }

  BoardUnderTest board_;
  pid_t dead_;
  fs::path outside_;
};

TEST_F(ForgedJournal, ThatCannotBeTrustedChangesNothingAndStopsSayingWhatToDo) {
  const std::string text = Journal(State::kForward, {});
  const struct {
    const char* what;
    std::function<void()> plant;
    int status;
  } cases[] = {
      {"BACK without an old file deletes PCBOARD.DAT",
       [&] {
         board_.Write(kJournal, Journal(State::kBack, {{Old::kNone, 1,
                                                        Identity("C:\\PCB\\PCBOARD.DAT"),
                                                        {},
                                                        "C:\\PCB\\PCBOARD.DAT"}}));
       },
       kPathFileAccess},
      {"FORWARD puts a planted file over PCBOARD.DAT",
       [&] {
         board_.Write(Temp("C:\\PCB", "PCBOARD.DAT"), "forged");
         board_.Write(kJournal, Journal(State::kForward,
                                        {{Old::kNone, 1, Identity(Temp("C:\\PCB", "PCBOARD.DAT")),
                                          {}, "C:\\PCB\\PCBOARD.DAT"}}));
       },
       kPathFileAccess},
      {"BACK deletes a file outside the drives through a link",
       [&] {
         board_.Write(kJournal,
                      Journal(State::kBack, {{Old::kNone, 1, IdentityOf(outside_ / "secret"), {},
                                              "C:\\PCB\\LINK\\secret"}}));
       },
       kPathFileAccess},
      {"FORWARD replaces a file outside the drives through a link",
       [&] {
         const fs::path planted = outside_ / TempNameFor("secret", dead_, 1);
         WriteFile(planted, "forged");
         board_.Write(kJournal, Journal(State::kForward, {{Old::kNone, 1, IdentityOf(planted),
                                                           {}, "C:\\PCB\\LINK\\secret"}}));
       },
       kPathFileAccess},
      {"FORWARD puts a planted temporary file it did not record over the menu",
       [&] {
         board_.Write(Temp("C:\\PCB\\GEN", "CNFN"), "forged");
         board_.Write(kJournal, Journal(State::kForward, {{Old::kNone, 1, {1, 2, 6}, {}, kMenu}}));
       },
       kPathFileAccess},
      {"FORWARD puts a link planted as the temporary file over the menu",
       [&] {
         const fs::path link = board_.Host("C:\\PCB\\GEN") / TempNameFor("CNFN", dead_, 1);
         fs::create_symlink(outside_ / "secret", link);
         board_.Write(kJournal,
                      Journal(State::kForward, {{Old::kNone, 1, IdentityOf(link), {}, kMenu}}));
       },
       kPathFileAccess},
      {"BACK deletes a menu that is not the one it put there",
       [&] {
         board_.Write(kJournal, Journal(State::kBack, {{Old::kNone, 1, {1, 2, 3}, {}, kMenu}}));
       },
       kPathFileAccess},
      {"BACK puts a planted backup over the menu",
       [&] {
         board_.Write(BackupNameFor(Temp("C:\\PCB\\GEN", "CNFN")), "forged");
         board_.Write(kJournal,
                      Journal(State::kBack, {{Old::kBackedUp, 1, {}, {1, 2, 6}, kMenu}}));
       },
       kPathFileAccess},
      {"BACK puts a FIFO planted as the backup over the menu",
       [&] { PlantBackup([](const fs::path& at) { mkfifo(at.c_str(), 0644); }); }, kPathFileAccess},
      {"BACK puts a link planted as the backup over the menu",
       [&] {
         PlantBackup([&](const fs::path& at) { fs::create_symlink(outside_ / "secret", at); });
       },
       kPathFileAccess},
      {"BACK puts a directory planted as the backup over the menu",
       [&] { PlantBackup([](const fs::path& at) { fs::create_directory(at); }); }, kPathFileAccess},
      {"BACK puts a second name of PCBOARD.DAT planted as the backup over the menu",
       [&] {
         PlantBackup([&](const fs::path& at) {
           fs::create_hard_link(board_.Host("C:\\PCB\\PCBOARD.DAT"), at);
         });
       },
       kPathFileAccess},
      {"FORWARD puts a second name of PCBOARD.DAT planted as the temporary file over the menu",
       [&] {
         const fs::path temp = board_.Host(Temp("C:\\PCB\\GEN", "CNFN"));
         fs::create_hard_link(board_.Host("C:\\PCB\\PCBOARD.DAT"), temp);
         board_.Write(kJournal,
                      Journal(State::kForward, {{Old::kNone, 1, IdentityOf(temp), {}, kMenu}}));
       },
       kPathFileAccess},
      {"the menu named twice",
       [&] {
         board_.Write(kJournal, Journal(State::kForward, {{Old::kNone, 1, {}, {}, kMenu},
                                                          {Old::kNone, 2, {}, {}, kMenu}}));
       },
       kPathFileAccess},
      {"a 20-digit token above 2^64-1",
       [&] {
         std::string forged = text;
         size_t at = forged.find("TOKEN ") + 6;
         forged.replace(at, forged.find('\n', at) - at, "18446744073709551616");
         board_.Write(kJournal, forged);
       },
       kPathFileAccess},
      {"cut short", [&] { board_.Write(kJournal, text.substr(0, text.size() / 2)); },
       kPathFileAccess},
      {"garbage", [&] { board_.Write(kJournal, std::string("\x7F" "ELF\x02\x01\x01\0\0\0", 10)); },
       kPathFileAccess},
      {"huge", [&] { board_.Write(kJournal, text + std::string(70000, '\n')); }, kPathFileAccess},
      {"the older version's format",
       [&] { board_.Write(kJournal, "TAMZO COMMIT JOURNAL 1\nPID 1\nSTATE BACK\nEND\n"); },
       kPathFileAccess},
      {"a FIFO", [&] { mkfifo(board_.Host(kJournal).c_str(), 0644); }, kPathFileAccess},
      {"a directory", [&] { fs::create_directory(board_.Host(kJournal)); }, kPathFileAccess},
      {"a link to a journal elsewhere",
       [&] {
         WriteFile(outside_ / "journal", text);
         fs::create_symlink(outside_ / "journal", board_.Host(kJournal));
       },
       kPathFileAccess},
      {"another host's run, which may be alive",
       [&] {
         std::string forged = Journal(State::kBack, {{Old::kNone, 1, Identity(kMenu), {}, kMenu}});
         size_t at = forged.find("HOST ") + 5;
         board_.Write(kJournal, forged.replace(at, forged.find('\n', at) - at, "elsewhere"));
       },
       kPermissionDenied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant();
    const auto before = Everything();
    RunResult result = board_.Run({});
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(Everything(), before);
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_NE(result.errors[0].find("TAMZO.JNL"), std::string::npos) << result.errors[0];
    if (c.status == kPathFileAccess) {
      EXPECT_NE(result.errors[0].find("nothing was changed: check the menu files, then delete "
                                      "the journal"),
                std::string::npos)
          << result.errors[0];
    }
    fs::remove_all(board_.Host(kJournal));
    std::vector<fs::path> planted;
    for (const auto& entry : fs::recursive_directory_iterator(board_.Root())) {
      if (entry.path().filename().string().find(".tamzo-") != std::string::npos) {
        planted.push_back(entry.path());
      }
    }
    for (const fs::path& path : planted) fs::remove_all(path);
  }
}

// The positive side: a dead run's journal over any output the board's runs write (a
// menu with or without a level, its text copy, the PPE menu, the table, the record of
// what tamzo wrote) is completed, and the sweep afterwards takes only that run's names
// of those files.
TEST_F(ForgedJournal, OfADeadRunOverItsOwnOutputsIsCompletedAndOtherNamesStay) {
  const fs::path others[] = {board_.Host("C:\\PCB\\GEN") / ".notes.tamzo-1",
                             board_.Host("C:\\PCB\\GEN") / TempNameFor("NOTES", dead_, 1),
                             outside_ / TempNameFor("secret", dead_, 1)};
  for (const fs::path& other : others) WriteFile(other, "not ours");
  const struct {
    const char* dir;
    const char* name;
  } outputs[] = {{"C:\\PCB\\GEN", "CNFN"},
                 {"C:\\PCB\\GEN", "CNFN.TXT"},
                 {"C:\\PCB\\GEN", "CNFN20"},
                 {"C:\\PCB\\GEN", "cnfn110.txt"},
                 {"C:\\KORVATH", "CNFN"},
                 {"C:\\KORVATH", "CNFN7.TXT"},
                 {"C:\\KORVATH", "CMENU.MDB"},
                 {"C:\\KORVATH", "TAMZO.SUM"}};
  for (const auto& output : outputs) {
    const std::string final = std::string(output.dir) + "\\" + output.name;
    SCOPED_TRACE(final);
    const std::string temp = Temp(output.dir, output.name, 3);
    board_.Write(final, "old " + final);  // the file as the host spells it
    board_.Write(temp, "new " + final);
    board_.Write(BackupNameFor(Temp(output.dir, output.name, 2)), "left by an older run");
    board_.Write(kJournal,
                 Journal(State::kForward, {{Old::kNone, 3, Identity(temp), {}, final}}));
    const std::string cfg = board_.Read(kCfg);
    board_.Remove(kCfg);  // the run stops right after the recovery
    EXPECT_EQ(board_.Run({}).status, 5);
    board_.Write(kCfg, cfg);
    EXPECT_EQ(board_.Read(final), "new " + final);
    EXPECT_FALSE(board_.Exists(kJournal));
    EXPECT_FALSE(board_.Exists(temp));
    EXPECT_FALSE(board_.Exists(BackupNameFor(Temp(output.dir, output.name, 2))));
  }
  const RunResult last = board_.Run({});
  ASSERT_EQ(last.status, 0) << last.screen;
  for (const fs::path& other : others) EXPECT_TRUE(fs::exists(other)) << other;
}

// Another run finished its commit between this run's listing and its open of the
// journal: there is no journal.
TEST_F(ForgedJournal, ThatVanishesBeforeItIsOpenedIsNone) {
  board_.Write(kJournal, Journal(State::kForward, {}));
  RunResult result = board_.Run({}, [&](FaultyFileSystem& fs) {
    fs.Arm(FsOp::kCommitStep, 1, kOk, FaultSpan::kOnce, "TAMZO.JNL");
    fs.OnFire([&] { board_.Remove(kJournal); });
  });
  EXPECT_TRUE(result.faultFired);
  EXPECT_EQ(result.status, 0);
}

}  // namespace
}  // namespace tamzo
