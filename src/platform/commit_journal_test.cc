// SPDX-License-Identifier: MIT
#include "platform/commit_journal.h"

#include <gtest/gtest.h>

namespace tamzo {
namespace {

CommitJournal Sample() {
  CommitJournal journal;
  journal.writer = {"node1", "boot-id", 4242, 99, 18446744073709551615u};
  journal.state = CommitJournal::State::kBack;
  journal.directory = "C:\\PCB\\NODE 1";
  journal.files = {
      {CommitJournal::Old::kNone, 3, {2049, 77, 5625}, {}, "C:\\PCB\\GEN\\MY MENU"},
      {CommitJournal::Old::kBackedUp, 4, {2049, 78, 28672}, {2049, 12, 20480},
       "C:\\KORVATH\\CMENU.MDB"}};
  return journal;
}

// The sample's text with one line replaced (or removed, when by is empty).
std::string WithLine(const std::string& starts, const std::string& by) {
  std::string text = Sample().Format();
  size_t at = text.find("\n" + starts) + 1;
  size_t end = text.find('\n', at) + 1;
  return text.replace(at, end - at, by.empty() ? "" : by + "\n");
}

TEST(CommitJournal, ReadsBackWhatItWrote) {
  const std::string text = Sample().Format();
  std::optional<CommitJournal> back = CommitJournal::Parse(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Format(), text);
  EXPECT_EQ(back->writer.token, 18446744073709551615u);
  EXPECT_EQ(back->files[1].backup, (CommitJournal::Identity{2049, 12, 20480}));
  EXPECT_EQ(back->files[0].dosFinal, "C:\\PCB\\GEN\\MY MENU");
  EXPECT_EQ(back->directory, "C:\\PCB\\NODE 1");
}

// The format before the writer's directory was recorded is still read: a run killed
// before an upgrade is recovered after it.
TEST(CommitJournal, ReadsTheFormatWithoutTheWritersDirectory) {
  CommitJournal journal = Sample();
  journal.directory.clear();
  const std::string text = journal.Format();
  EXPECT_TRUE(text.starts_with("TAMZO COMMIT JOURNAL 2\n")) << text;
  std::optional<CommitJournal> back = CommitJournal::Parse(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->directory, "");
  EXPECT_EQ(back->Format(), text);
  std::string why;
  EXPECT_FALSE(CommitJournal::Parse(
      text.substr(0, text.find("FILE")) + "CWD C:\\PCB\n" + text.substr(text.find("FILE")), &why));
  EXPECT_NE(why.find("bad line"), std::string::npos) << why;
}

// Whatever the text, the parser answers: a journal or the reason it is none.
TEST(CommitJournal, RefusesDamagedForgedAndForeignTextSayingWhy) {
  const std::string text = Sample().Format();
  const std::string file = "FILE 1 4 2049 78 28672 2049 12 20480 C:\\X";
  const struct {
    const char* what;
    std::string text;
    const char* why;
  } cases[] = {
      {"empty", "", "empty"},
      {"cut short", text.substr(0, text.size() - 4), "cut short"},
      {"cut in a line", text.substr(0, text.find("TOKEN") + 8), "cut short"},
      {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "not a commit journal"},
      {"the older format", "TAMZO COMMIT JOURNAL 1\nPID 1\nEND\n", "another version"},
      {"a token above 2^64-1", WithLine("TOKEN", "TOKEN 18446744073709551616"), "bad line"},
      {"a 21-digit token", WithLine("TOKEN", "TOKEN 999999999999999999999"), "bad line"},
      {"a start above 2^64-1", WithLine("START", "START 99999999999999999999"), "bad line"},
      {"a signed pid", WithLine("PID", "PID -1"), "bad line"},
      {"pid 0", WithLine("PID", "PID 0"), "bad line"},
      {"a pid beyond pid_t", WithLine("PID", "PID 4294967297"), "bad line"},
      {"a pid with a blank", WithLine("PID", "PID 42 "), "bad line"},
      {"no host", WithLine("HOST", "HOST "), "bad line"},
      {"a host with a control byte", WithLine("HOST", "HOST a\rb"), "bad line"},
      {"no pid line", WithLine("PID", ""), "no PID line"},
      {"no directory line", WithLine("CWD", ""), "no CWD line"},
      {"an empty directory", WithLine("CWD", "CWD "), "bad line"},
      {"two directories", WithLine("CWD", "CWD C:\\A\nCWD C:\\B"), "two CWD lines"},
      {"two states", WithLine("STATE", "STATE BACK\nSTATE FORWARD"), "two STATE lines"},
      {"an unknown state", WithLine("STATE", "STATE SIDEWAYS"), "bad line"},
      {"an unknown line", WithLine("STATE", "STATE BACK\nDELETE C:\\PCB"), "bad line"},
      {"an old field out of range", WithLine("FILE 1", "FILE 3 4 1 2 3 4 5 6 C:\\X"), "FILE"},
      {"a serial above 2^32-1", WithLine("FILE 1", "FILE 1 4294967296 1 2 3 4 5 6 C:\\X"),
       "FILE"},
      {"an identity too short", WithLine("FILE 1", "FILE 1 4 1 2 3 4 5 C:\\X"), "FILE"},
      {"an identity with a sign", WithLine("FILE 1", "FILE 1 4 1 -2 3 4 5 6 C:\\X"), "FILE"},
      {"no path", WithLine("FILE 1", "FILE 1 4 1 2 3 4 5 6"), "FILE"},
      {"five files", WithLine("FILE 1", file + "\n" + file + "\n" + file + "\n" + file),
       "too many"},
      {"text after the end", text + "FILE 0 1 1 1 1 0 0 0 C:\\PCB\\PCBOARD.DAT\n", "after"},
      {"CR LF lines", "TAMZO COMMIT JOURNAL 3\r\nEND\r\n", "not a commit journal"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(CommitJournal::Parse(c.text, &why)) << c.what;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
  }
}

TEST(CommitJournal, TemporaryNamesAreKnownOnlyForTheirOwnFile) {
  const struct {
    const char* entry;
    const char* name;
    int64_t pid;
  } cases[] = {
      {".CNFN.tamzo-123-4", "CNFN", 123},
      {".CNFN.tamzo-123-4.old", "CNFN", 123},
      {".cnfn.tamzo-123-4", "CNFN", 123},
      {".CMENU.MDB.tamzo-77", "CMENU.MDB", 77},
      {".CNFN.TXT.tamzo-123-4", "CNFN", 0},
      {".notes.tamzo-123", "CNFN", 0},
      {".CNFN.tamzo-123-4", "CNFN.TXT", 0},
      {".CNFN.tamzo-123x", "CNFN", 0},
      {".CNFN.tamzo-123-4.bak", "CNFN", 0},
      {".CNFN.tamzo-0-4", "CNFN", 0},
      {".CNFN.tamzo-99999999999-4", "CNFN", 0},
      {".CNFN.TAMZO-123-4", "CNFN", 0},
      {"CNFN.tamzo-123-4", "CNFN", 0},
      {".tamzo-123-4", "", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PidOfTempName(c.entry, c.name), c.pid) << c.entry << " for " << c.name;
  }
  EXPECT_EQ(PidOfTempName(TempNameFor("CNFN", 31, 2), "CNFN"), 31);
  EXPECT_EQ(PidOfTempName(BackupNameFor(TempNameFor("CNFN", 31, 2)), "CNFN"), 31);
}

}  // namespace
}  // namespace tamzo
