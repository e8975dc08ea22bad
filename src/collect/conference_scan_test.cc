// SPDX-License-Identifier: MIT
// Whole runs of the collection driver on boardgen boards; the work table is read back
// with SQLite itself.
#include "collect/conference_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "collect_board.h"
#include "unit_context.h"

namespace tamzo {
namespace {

using boardgen::Board;
using boardgen::TitlePadding;
using testing::CollectBoard;
using testing::kConfDefFile;
using testing::kGenericMenu;
using testing::kWorkTable;
using testing::Screens;
using testing::StoredRow;
using testing::StoredRows;

const std::string kPrivate(1, '\0');
constexpr char kPublic[] = "\x01";

TEST(BuildConferenceMenu, StoresEveryColumnOfEachConfiguredConference) {
  Board board;
  board.menuConfigLines = {"0:Local",          "1-3:FidoNet", "5:", "12:My Network Name Is Long",
                           "13:R\x82seau net", "14:Local"};
  board.AddConference(0, "Main Board").Messages(4).Bulletins(1);
  board.AddConference(1, "Fido Chat").Private().Security(1000).DoorCount(2).Directories(3);
  board.AddConference(3, "Fido Sysops")
      .Security(20)
      .Messages(123456)
      .Bulletins(1234)
      .DoorCount(1000)
      .Directories(10);
  board.AddConference(4, "Unmapped").Messages(9);
  board.AddConference(5, "Empty Net");
  board.AddConference(12, "Long Net");
  board.AddConference(13, "Caf\x82 \xB0\xB1");
  board.AddConference(14, "Fourteen Chars").titlePadding = TitlePadding::kBlank;
  CollectBoard written(board);

  ASSERT_EQ(written.Run({}).status, 0);

  // Flags in the order FILESIN, MSGSIN, BLTSIN, DOORSIN: 254 counted, 250 none. Counts
  // longer than their column keep their first digits.
  const std::vector<StoredRow> expected = {
      {"Main Board    ", 0, "Local         ", "\xFA", "\xFE", "\xFE", "\xFA", "4    ", "0  ", "1  ",
       "0  ", 0, kPublic},
      {"Fido Chat     ", 1, "FidoNet       ", "\xFE", "\xFA", "\xFA", "\xFE", "0    ", "3  ", "0  ",
       "2  ", 1000, kPrivate},
      {"Fido Sysops   ", 3, "FidoNet       ", "\xFE", "\xFE", "\xFE", "\xFE", "12345", "10 ", "123",
       "100", 20, kPublic},
      {"Empty Net     ", 5, "              ", "\xFA", "\xFA", "\xFA", "\xFA", "0    ", "0  ", "0  ",
       "0  ", 0, kPublic},
      {"Long Net      ", 12, "My Network Nam", "\xFA", "\xFA", "\xFA", "\xFA", "0    ", "0  ",
       "0  ", "0  ", 0, kPublic},
      {"Caf\x82 \xB0\xB1       ", 13, "R\x82seau net    ", "\xFA", "\xFA", "\xFA", "\xFA", "0    ",
       "0  ", "0  ", "0  ", 0, kPublic},
      {"Fourteen Chars", 14, "Local         ", "\xFA", "\xFA", "\xFA", "\xFA", "0    ", "0  ",
       "0  ", "0  ", 0, kPublic},
  };
  EXPECT_EQ(StoredRows(written.Host(kWorkTable)), expected);
  EXPECT_TRUE(written.TempFiles().empty());
}

TEST(BuildConferenceMenu, CreatesTheTableWithItsColumnsAndFiveIndexes) {
  Board board;
  board.menuConfigLines = {"0:Local"};
  board.AddConference(0, "Main Board");
  CollectBoard written(board);
  ASSERT_EQ(written.Run({}).status, 0);

  const auto db = written.Host(kWorkTable);
  using testing::QueryText;
  EXPECT_EQ(QueryText(db, "SELECT group_concat(name, ',') FROM pragma_table_info('TempConfTable')"),
            "CONFNAME,CONFNUMBER,NETWORK,FILESIN,MSGSIN,BLTSIN,DOORSIN,ACTIVEMSGS,FILEAREAS,BLTS,"
            "DOORS,REQSECLEVEL,PUBLICCONF");
  const std::pair<const char*, const char*> indexes[] = {
      {"Idx1", "CONFNUMBER"},
      {"Idx2", "CONFNAME"},
      {"Idx3", "NETWORK,CONFNUMBER"},
      {"Idx4", "CONFNAME,NETWORK,CONFNUMBER"},
      {"Idx5", "NETWORK"},
  };
  for (const auto& [index, columns] : indexes) {
    EXPECT_EQ(QueryText(db, std::string("SELECT upper(group_concat(name, ',')) FROM "
                                        "pragma_index_info('") +
                                index + "')"),
              columns)
        << index;
  }
  EXPECT_EQ(QueryText(db, "SELECT count(*) FROM sqlite_master WHERE type = 'index'"), "5");
}

// The text without blanks and line ends, for screens that wrap long lines at column 80.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '\n') out += c;
  }
  return out;
}

// Byte offset of a conference's title in the definition file.
size_t TitleOffset(int conference) {
  return 2 + 548 * static_cast<size_t>(conference);
}

TEST(BuildConferenceMenu, TitleThatStripsToNothingIsNotDefined) {
  Board board;
  board.menuConfigLines = {"0-9:Net"};
  board.AddConference(0, "Main Board");
  board.AddConference(2, "").titlePadding = TitlePadding::kBlank;  // 14 blanks
  board.AddConference(3, "   ");                                   // blanks, then NULs
  board.AddConference(4, "Hidden");                                // patched: NUL first
  board.AddConference(5, "Short");                                 // patched: text after NUL
  board.AddConference(6, "\t \t");
  board.AddConference(7, "  Padded");
  CollectBoard written(board);
  std::string definitions = written.Read(kConfDefFile);
  definitions[TitleOffset(4)] = '\0';
  definitions.replace(TitleOffset(5), 14, std::string("Short\0Garbage!", 14));
  written.Write(kConfDefFile, definitions);

  testing::RunResult result = written.Run({}, {}, Screens::kEveryRefresh);

  ASSERT_EQ(result.status, 0);
  std::vector<int64_t> numbers;
  std::vector<std::string> names;
  for (const StoredRow& row : StoredRows(written.Host(kWorkTable))) {
    numbers.push_back(row.confNumber);
    names.push_back(row.confName);
  }
  EXPECT_EQ(numbers, (std::vector<int64_t>{0, 5, 7}));
  EXPECT_EQ(names,
            (std::vector<std::string>{"Main Board    ", "Short         ", "Padded        "}));
  EXPECT_TRUE(result.Showed("Name     :   Not Defined"));
  EXPECT_TRUE(result.Showed("Security :   N/A"));
}

struct AnnouncementCase {
  const char* label;
  std::function<void(const CollectBoard&)> damage;
  const char* announcement;
  std::vector<int64_t> rows;
};

// The announcement counts the file's length in records, less one; the scan reads whole
// records after the 2-byte header only.
// The conference numbers of the work table's rows, in insertion order.
std::vector<int64_t> RowNumbers(const CollectBoard& board) {
  std::vector<int64_t> numbers;
  for (const StoredRow& row : StoredRows(board.Host(kWorkTable))) numbers.push_back(row.confNumber);
  return numbers;
}

TEST(BuildConferenceMenu, AnnouncesTheRecordCountAndScansWholeRecords) {
  auto cut = [](size_t bytes) {
    return [bytes](const CollectBoard& b) {
      b.Write(kConfDefFile, b.Read(kConfDefFile).substr(0, bytes));
    };
  };
  const AnnouncementCase cases[] = {
      {"eleven records", {}, "Scanning 10 Conferences...", {0, 3, 10}},
      // 2 + 548 x 3 + 546 bytes: four records by length, three whole ones.
      {"partial fourth record", cut(2 + 548 * 4 - 2), "Scanning 3 Conferences...", {0}},
  };
  for (const AnnouncementCase& c : cases) {
    SCOPED_TRACE(c.label);
    Board board;
    board.menuConfigLines = {"0-10:Net"};
    board.AddConference(0, "Main Board");
    board.AddConference(3, "Third");
    board.AddConference(10, "Tenth");
    CollectBoard written(board);
    if (c.damage) c.damage(written);

    testing::RunResult result = written.Run({}, {}, Screens::kEveryRefresh);

    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.Showed(c.announcement));
    EXPECT_EQ(RowNumbers(written), c.rows);
  }
}

// A board always has conference 0: a definition file without it would put an empty
// menu in place of a good one. It is a missing required file, named with where it was
// looked for; the old menu, text copy and work table stay as they were.
TEST(BuildConferenceMenu, ADefinitionFileWithoutConferenceZeroStopsTheRunKeepingTheOldFiles) {
  const std::string relativeLine = "MAIN\\CNAMES";
  struct Case {
    const char* label;
    std::function<void(const CollectBoard&)> damage;
    std::string line31;  // empty: the board's absolute C:\PCB\MAIN\CNAMES
    std::string cwd;     // DOS directory to run from; empty: a host directory on no drive
    std::string named;   // the rest of the name's line on the screen
    std::string hint;    // the line after the host line; {} stands for the working directory
  } cases[] = {
      {"missing", [](const CollectBoard& b) { b.Remove(kConfDefFile); }, "", "C:\\PCB",
       "was not found.  Program aborted.", ""},
      {"empty", [](const CollectBoard& b) { b.Write(kConfDefFile, ""); }, "", "C:\\PCB",
       "has no record for conference 0.  Program aborted.", ""},
      {"header only",
       [](const CollectBoard& b) { b.Write(kConfDefFile, b.Read(kConfDefFile).substr(0, 2)); }, "",
       "C:\\PCB", "has no record for conference 0.  Program aborted.", ""},
      {"partial first record",
       [](const CollectBoard& b) { b.Write(kConfDefFile, b.Read(kConfDefFile).substr(0, 549)); },
       "", "C:\\PCB", "has no record for conference 0.  Program aborted.", ""},
      {"relative, run from another drive directory",
       {},
       relativeLine,
       "C:\\",
       "was not found.  Program aborted.",
       "Line 31 of PCBOARD.DAT (MAIN\\CNAMES) is relative to the working directory {} "
       "(C:\\); run tamzo from the directory the board runs in"},
      {"relative, run from outside the drives",
       {},
       relativeLine,
       "",
       "was not found.  Program aborted.",
       "Line 31 of PCBOARD.DAT (MAIN\\CNAMES) is relative, and the working directory {} lies on "
       "no mapped drive, so it was read from C:\\; run tamzo from the directory the board runs "
       "in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Board board;
    board.menuConfigLines = {"0-10:Net"};
    board.AddConference(0, "Main Board").Messages(0);
    board.AddConference(3, "Third").Messages(0);
    if (!c.line31.empty()) board.conferenceFiles = c.line31;
    CollectBoard written(board);
    ASSERT_EQ(written.Run({}).status, 0);
    const auto before = written.Snapshot();
    if (c.damage) c.damage(written);
    const auto damaged = written.Snapshot();
    testing::ScratchDir elsewhere;
    const std::string cwd =
        c.cwd.empty() ? elsewhere.Path().string() : written.Host(c.cwd).string();

    testing::RunResult result =
        written.RunAdjusted({}, [&](testing::RunSetup& setup) { setup.cwd = cwd; });

    EXPECT_EQ(result.status, 5);
    // The file the run looked for: relative names are read from the working directory.
    const std::string named = c.line31.empty() ? kConfDefFile : c.line31 + ".@@@";
    // Relative, it is looked for from C:\, where the directory MAIN is missing.
    const std::string host = written.Host(c.line31.empty() ? named : "C:\\MAIN").string();
    EXPECT_EQ(testing::ScreenRow(result.screen, 1), "Korvath - A required file is missing!");
    EXPECT_EQ(testing::ScreenRow(result.screen, 2), "  " + named + " " + c.named);
    // Then the host path and where a relative name was looked for; the screen wraps
    // these long lines at column 80.
    const bool found = c.damage && c.label != std::string("missing");
    std::string hint = c.hint;
    if (size_t at = hint.find("{}"); at != std::string::npos) hint.replace(at, 2, cwd);
    EXPECT_EQ(Squeezed(result.screen),
              Squeezed("Korvath - A required file is missing!  " + named + " " + c.named +
                       "  Host: " + host + (found ? "" : ": No such file or directory") + hint));
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_NE(result.errors[0].find(named), std::string::npos) << result.errors[0];
    EXPECT_NE(result.errors[0].find("host " + host), std::string::npos) << result.errors[0];
    EXPECT_TRUE(result.errors[0].ends_with("; exit status 5")) << result.errors[0];
    const std::string log = written.Read("C:\\PCB\\TAMZO.ERR");
    EXPECT_NE(log.find("  File: " + named + "\r\n  Host: " + host), std::string::npos) << log;
    // Nothing else changed: the log is the only new file.
    auto after = written.Snapshot();
    after.erase("c/PCB/TAMZO.ERR");
    EXPECT_EQ(after, damaged);
    EXPECT_EQ(after.at("c/PCB/GEN/CNFN"), before.at("c/PCB/GEN/CNFN"));
  }
}

// "J" is bound by appending one 64-byte record to a conference's command list, for
// defined and configured conferences whose additional record names one. Conference 3
// is not configured, 4 is configured without a network, 5 is not defined.
TEST(BuildConferenceMenu, InstallsWhereAConfiguredConferenceHasACommandList) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    int addRecords;  // -1: as many as the definition file; -2: no file at all
    std::vector<size_t> commandListSizes;
  } cases[] = {
      {"full additional file", {"/INSTALL"}, -1, {64, 64, 64, 0, 64, 0}},
      {"PPE output", {"/INSTALL", "/PPE"}, -1, {64, 64, 64, 0, 64, 0}},
      {"one additional record", {"/INSTALL"}, 1, {64, 0, 0, 0, 0, 0}},
      {"no additional file", {"/INSTALL"}, -2, {0, 0, 0, 0, 0, 0}},
      {"no switch", {}, -1, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Board board;
    board.menuConfigLines = {"0-2:Net", "4:", "5:Net"};
    board.AddConference(0, "Main Board").Commands();
    board.AddConference(1, "Second").Commands();
    board.AddConference(2, "Third").Commands();
    board.AddConference(3, "Unmapped").Commands();
    board.AddConference(4, "No Network").Commands();
    board.AddConference(5, "").Commands();
    if (c.addRecords == -2) {
      board.writeAddFile = false;
    } else {
      board.addRecordCount = c.addRecords;
    }
    CollectBoard written(board);

    ASSERT_EQ(written.Run(c.args).status, 0);

    std::vector<size_t> sizes;
    for (int n = 0; n <= 5; ++n) {
      sizes.push_back(written.Read("C:\\PCB\\CONF" + std::to_string(n) + "\\CMD.LST").size());
    }
    EXPECT_EQ(sizes, c.commandListSizes);
    EXPECT_EQ(StoredRows(written.Host(kWorkTable)).size(), 4u);
  }
}

// Only flag byte 1 is public; the row keeps the byte as it is and the level in full.
TEST(BuildConferenceMenu, StatusPanelCutsTheLevelAndShowsPrivacy) {
  struct Case {
    char flag;
    int security;
    const char* securityShown;
    const char* privateShown;
  } cases[] = {
      {1, 1000, "Security :   100", "Private  :   No"},
      {0, 20, "Security :   20", "Private  :   Yes"},
      {2, -5, "Security :   -5", "Private  :   Yes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.securityShown);
    Board board;
    board.menuConfigLines = {"7:Net"};
    board.AddConference(7, "Only One").Security(c.security);
    CollectBoard written(board);
    std::string definitions = written.Read(kConfDefFile);
    definitions[TitleOffset(7) + 14] = c.flag;
    written.Write(kConfDefFile, definitions);

    testing::RunResult result = written.Run({}, {}, Screens::kEveryRefresh);

    ASSERT_EQ(result.status, 0);
    EXPECT_TRUE(result.Showed(c.securityShown));
    EXPECT_FALSE(result.Showed("Security :   1000"));
    EXPECT_TRUE(result.Showed(c.privateShown));
    const std::vector<StoredRow> rows = StoredRows(written.Host(kWorkTable));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].reqSecLevel, c.security);
    EXPECT_EQ(rows[0].publicConf, std::string(1, c.flag));
  }
}

// Records are read in chunks; conferences on both sides of every chunk boundary must
// come out under their own numbers.
TEST(BuildConferenceMenu, ScansEveryRecordOfALargeFile) {
  const std::vector<int64_t> defined = {0, 1, 255, 256, 257, 511, 512, 513, 767, 768, 999};
  Board board;
  board.menuConfigLines = {"0-999:Net"};
  for (int64_t n : defined) board.AddConference(static_cast<int>(n), "Conf " + std::to_string(n));
  CollectBoard written(board);

  testing::RunResult result = written.Run({}, {}, Screens::kEveryRefresh);

  ASSERT_EQ(result.status, 0);
  EXPECT_TRUE(result.Showed("Scanning 999 Conferences..."));
  std::vector<int64_t> numbers;
  for (const StoredRow& row : StoredRows(written.Host(kWorkTable))) {
    numbers.push_back(row.confNumber);
    std::string name = "Conf " + std::to_string(row.confNumber);
    EXPECT_EQ(row.confName, name + std::string(14 - name.size(), ' '));
  }
  EXPECT_EQ(numbers, defined);
}

// The package configuration names the PCBoard directory; a short or missing one brings
// the mismatch notice and the run goes on with what it has (blanks for a missing one,
// so PCBOARD.DAT is looked for in the root of the current drive).
TEST(BuildConferenceMenu, ShortPackageConfigurationIsNotedAndTheRunGoesOn) {
  const struct {
    const char* label;
    std::function<void(const CollectBoard&)> prepare;
    int status;
  } cases[] = {
      {"forty bytes",
       [](const CollectBoard& b) {
         b.Write("C:\\KORVATH\\Korvath.cfg", b.Read("C:\\KORVATH\\Korvath.cfg").substr(0, 40));
       },
       0},
      {"missing", [](const CollectBoard& b) { b.Remove("C:\\KORVATH\\Korvath.cfg"); }, 5},
      {"missing, PCBOARD.DAT in the root",
       [](const CollectBoard& b) {
         b.Remove("C:\\KORVATH\\Korvath.cfg");
         b.Write("C:\\PCBOARD.DAT", b.Read("C:\\PCB\\PCBOARD.DAT"));
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Board board;
    board.menuConfigLines = {"0:Local"};
    board.AddConference(0, "Main Board");
    CollectBoard written(board);
    c.prepare(written);

    testing::RunResult result = written.Run({});

    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(result.Showed("Korvath Package Mismatch"));
    if (c.status == 5) {
      EXPECT_TRUE(result.Showed("  \\PCBOARD.DAT was not found.")) << result.screen;
    } else {
      EXPECT_EQ(StoredRows(written.Host(kWorkTable)).size(), 1u);
    }
  }
}

// Row 2 of the status window (inner columns 1-77) as the final screen shows it.
std::string OutputTypeRow(const std::string& screen) {
  std::string line = testing::ScreenRow(screen, 6);
  const std::string border = "\xE2\x94\x82";  // the frame's vertical line in UTF-8
  if (!line.starts_with(border) || !line.ends_with(border)) return "no frame: " + line;
  return line.substr(border.size(), line.size() - 2 * border.size());
}

TEST(BuildConferenceMenu, OutputLinesShowTheLastCharactersOfTheMenuNames) {
  const struct {
    const char* menuFile;
    std::vector<std::string> args;
    std::string textRow;
    std::string typeRow;
  } cases[] = {
      {"C:\\PCB\\GEN\\CNFN",
       {},
       "    Output Text : C:\\PCB\\GEN\\CNFN.TXT",
       "    Output CNFN : C:\\PCB\\GEN\\CNFN" + std::string(21, ' ') + "Output Type : Non PPE  "},
      {"C:\\PCB\\GEN\\CNFN",
       {"/PPE"},
       "    Output Text : C:\\KORVATH\\CNFN.TXT",
       "    Output CNFN : C:\\KORVATH\\CNFN" + std::string(21, ' ') + "Output Type : PPE      "},
      // 40 characters reach column 58 and overwrite the start of "Output Type :".
      {"C:\\PCB\\GEN\\LONGER\\FOLDER\\NAMES\\MENU\\CNFN",
       {},
       "    Output Text : C:\\PCB\\GEN\\LONGER\\FOLDER\\NAMES\\MENU\\CNFN.TXT",
       "    Output CNFN : C:\\PCB\\GEN\\LONGER\\FOLDER\\NAMES\\MENU\\CNFNut Type : Non PPE  "},
      // 46 and 50 characters: the last 45 of each, which reach column 63.
      {"C:\\PCB\\GEN\\LONGER\\FOLDER\\NAMES\\MENU\\EXTRA\\CNFN",
       {},
       "    Output Text : B\\GEN\\LONGER\\FOLDER\\NAMES\\MENU\\EXTRA\\CNFN.TXT",
       "    Output CNFN : :\\PCB\\GEN\\LONGER\\FOLDER\\NAMES\\MENU\\EXTRA\\CNFNpe : Non PPE  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menuFile + ::testing::PrintToString(c.args));
    Board board;
    board.menuFile = c.menuFile;
    board.menuConfigLines = {"0:Local"};
    board.AddConference(0, "Main Board");
    CollectBoard written(board);

    testing::RunResult result = written.Run(c.args);

    ASSERT_EQ(result.status, 0);
    EXPECT_NE(result.screen.find(c.textRow + " "), std::string::npos) << result.screen;
    EXPECT_EQ(OutputTypeRow(result.screen), c.typeRow);
  }
}

// Boards name their files relative to the directory they run in, which is where the
// sysop runs the program.
TEST(BuildConferenceMenu, RelativePathsResolveFromTheBoardDirectory) {
  Board board;
  board.conferenceFiles = "MAIN\\CNAMES";
  board.menuConfigLines = {"0:Local"};
  board.AddConference(0, "Main Board")
      .Bulletins(3, "CONF0\\BLT.LST")
      .Messages(64, "..\\PCB\\CONF0\\MSGS")
      .Doors({"ONE", "TWO"}, ".\\GEN\\DOORS.LST");
  CollectBoard written(board);

  ASSERT_EQ(written.Run({}).status, 0);

  const std::vector<StoredRow> rows = StoredRows(written.Host(kWorkTable));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].blts, "3  ");
  EXPECT_EQ(rows[0].activeMsgs, "64   ");
  EXPECT_EQ(rows[0].doors, "2  ");
}

// A board run from a node directory, with paths relative to it: KORVATH_CWD names
// that directory, so tamzo started anywhere (cron, systemd) reads what the board reads.
TEST(BuildConferenceMenu, KorvathCwdIsTheDirectoryRelativePathsStartFrom) {
  Board board;
  board.runDir = "C:\\PCB\\NODE1";
  board.conferenceFiles = "..\\MAIN\\CNAMES";
  board.menuFile = "..\\GEN\\CNFN";
  board.menuConfigLines = {"0:Local"};
  board.AddConference(0, "Main Board").Messages(64, "..\\CONF0\\MSGS");
  CollectBoard written(board);
  testing::ScratchDir elsewhere;
  const auto runFrom = [&](std::vector<std::string> env) {
    return written.RunAdjusted({}, [&](testing::RunSetup& setup) {
      setup.cwd = elsewhere.Path().string();
      setup.interactive = false;
      setup.env.insert(setup.env.end(), env.begin(), env.end());
    });
  };

  testing::RunResult result = runFrom({"KORVATH_CWD=C:\\PCB\\NODE1"});
  ASSERT_EQ(result.status, 0) << result.screen;
  EXPECT_EQ(StoredRows(written.Host(kWorkTable)).at(0).activeMsgs, "64   ");
  EXPECT_TRUE(written.Exists(kGenericMenu));

  const struct {
    const char* value;
    int status;
    const char* says;
  } bad[] = {
      {"C:\\PCB\\NODE9", 76, "KORVATH_CWD: Directory not found: C:\\PCB\\NODE9"},
      {"C:\\PCB\\PCBOARD.DAT", 76, "KORVATH_CWD: Directory not found: C:\\PCB\\PCBOARD.DAT"},
      {"NODE1", 64, "KORVATH_CWD: NODE1 is no DOS directory with its drive"},
      {"E:\\NODE1", 68, "KORVATH_CWD: Drive E: is not mapped"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.value);
    const std::string menu = written.Read(kGenericMenu);
    result = runFrom({std::string("KORVATH_CWD=") + c.value});
    EXPECT_EQ(result.status, c.status);
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_NE(result.errors[0].find(c.says), std::string::npos) << result.errors[0];
    EXPECT_EQ(written.Read(kGenericMenu), menu);
  }
  // Another existing directory: the conference file is looked for from there, and the
  // message says where that came from.
  result = runFrom({"KORVATH_CWD=C:\\KORVATH"});
  EXPECT_EQ(result.status, 5);
  EXPECT_NE(Squeezed(result.screen)
                .find(Squeezed("Line 31 of PCBOARD.DAT (..\\MAIN\\CNAMES) is relative to "
                               "C:\\KORVATH (KORVATH_CWD); set KORVATH_CWD to the directory the "
                               "board runs in")),
            std::string::npos)
      << result.screen;
}

// The board reads no record above line 108 and refuses to join such a number: those
// conferences count nowhere, and the ones the menu would have listed are named.
TEST(BuildConferenceMenu, ConferencesAboveLine108AreLeftOutAndNamed) {
  const std::string subject = "tamzo: warning: C:\\PCB\\PCBOARD.DAT line 108: ";
  const struct {
    const char* label;
    std::optional<std::string> line108;  // nothing: the file stops at line 42
    const char* announcement;
    std::vector<int64_t> rows;
    std::vector<std::string> warnings;
  } cases[] = {
      {"below",
       "2",
       "Scanning 2 Conferences...",
       {0, 2},
       {subject + "conferences 3-5, 9 are above the board's highest conference number 2 and "
                  "were left out"}},
      {"one below",
       "5",
       "Scanning 5 Conferences...",
       {0, 2, 3, 4, 5},
       {subject + "conference 9 is above the board's highest conference number 5 and was left "
                  "out"}},
      {"equal", "9", "Scanning 9 Conferences...", {0, 2, 3, 4, 5, 9}, {}},
      {"above", "40", "Scanning 11 Conferences...", {0, 2, 3, 4, 5, 9}, {}},
      {"no number", "two", "Scanning 11 Conferences...", {0, 2, 3, 4, 5, 9}, {}},
      {"missing", std::nullopt, "Scanning 11 Conferences...", {0, 2, 3, 4, 5, 9}, {}},
  };
  std::string unlimitedMenu;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Board board;
    board.menuConfigLines = {"0-9:Local", "PPE:N"};
    board.recordCount = 12;
    for (int n : {0, 2, 3, 4, 5, 9})
      board.AddConference(n, "Conf " + std::to_string(n)).Messages(n);
    board.AddConference(3 + 4, "");  // undefined above the limit: nothing to name
    board.AddConference(11, "Unmapped").Messages(1);
    board.conferences.at(4).Commands();
    if (c.line108) {
      board.pcboardLines[108] = *c.line108;
    } else {
      board.pcboardLineCount = 42;
    }
    CollectBoard written(board);

    testing::RunResult result = written.RunAdjusted({"/INSTALL"}, [](testing::RunSetup& setup) {
      setup.snapshotEveryRefresh = true;
      setup.interactive = false;
    });

    ASSERT_EQ(result.status, 0);
    EXPECT_TRUE(result.Showed(c.announcement));
    EXPECT_EQ(RowNumbers(written), c.rows);
    std::vector<std::string> aboveWarnings;
    for (const std::string& warning : result.warnings) {
      if (warning.find("line 108") != std::string::npos) aboveWarnings.push_back(warning);
    }
    EXPECT_EQ(aboveWarnings, c.warnings);
    // A conference the board does not have gets no J either.
    const bool has4 = std::count(c.rows.begin(), c.rows.end(), 4) == 1;
    EXPECT_EQ(written.Read("C:\\PCB\\CONF4\\CMD.LST").size(), has4 ? 64u : 0u);
    const std::string menu = written.Read(kGenericMenu);
    EXPECT_EQ(menu.find("Conf 9") != std::string::npos, c.rows.back() == 9);
    if (c.rows.size() == 6) {
      if (unlimitedMenu.empty()) unlimitedMenu = menu;
      EXPECT_EQ(menu, unlimitedMenu) << "a limit at or above the highest changes nothing";
    }
  }
  EXPECT_NE(unlimitedMenu.find("Total Conferences:      6"), std::string::npos);
}

// A kept table from before line 108 was lowered: the sort-only menu leaves out what
// the board does not have, in both sections, and names it.
TEST(BuildConferenceMenu, SortOnlyRunLeavesOutRowsAboveLine108) {
  Board board;
  board.menuConfigLines = {"0:Local", "1-2:Fido", "3-9:Net"};
  for (int n : {0, 1, 2, 3, 4}) board.AddConference(n, "Conf " + std::to_string(n)).Messages(n);
  CollectBoard written(board);
  ASSERT_EQ(written.Run({}).status, 0);
  board.pcboardLines[108] = "1";
  const CollectBoard lowered(board);
  written.Write("C:\\PCB\\PCBOARD.DAT", lowered.Read("C:\\PCB\\PCBOARD.DAT"));

  testing::RunResult result = written.RunAdjusted(
      {"/SORTCMD:1:0"}, [](testing::RunSetup& setup) { setup.interactive = false; });

  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(result.warnings,
            std::vector<std::string>{"tamzo: warning: C:\\PCB\\PCBOARD.DAT line 108: conferences "
                                     "2-4 are above the board's highest conference number 1 and "
                                     "were left out"});
  const std::string text = written.Read(std::string(kGenericMenu) + ".TXT");
  EXPECT_EQ(text.find(" Net "), std::string::npos) << text;
  EXPECT_EQ(text.find("Conf 2"), std::string::npos) << text;
  EXPECT_NE(text.find("Conf 1"), std::string::npos) << text;
  EXPECT_NE(written.Read(kGenericMenu).find("Total Conferences:      2"), std::string::npos);
}

// The menu's flag column shows "no message base" on purpose, so such a conference stays
// listed; the board refuses to join it, which one warning says.
TEST(BuildConferenceMenu, ListedConferencesWithoutAMessageBaseAreNamed) {
  Board board;
  board.menuConfigLines = {"0-3:Local", "5:", "6-9:Local"};
  board.AddConference(0, "Main Board").Messages(1);
  board.AddConference(1, "Files Only").Directories(2);
  board.AddConference(2, "Chat").Messages(2);
  board.AddConference(3, "Also None");
  board.AddConference(5, "No Network");  // a row, never listed
  board.AddConference(7, "Files Too");
  board.AddConference(12, "Unmapped");  // no row
  CollectBoard written(board);

  testing::RunResult result =
      written.RunAdjusted({}, [](testing::RunSetup& setup) { setup.interactive = false; });

  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(result.warnings,
            std::vector<std::string>{"tamzo: warning: C:\\PCB\\MAIN\\CNAMES.@@@: conferences 1, "
                                     "3, 7 have no message base; the board refuses to join them"});
  const std::string text = written.Read(std::string(kGenericMenu) + ".TXT");
  EXPECT_NE(text.find("Files Only"), std::string::npos) << text;
  EXPECT_NE(text.find("Files Too"), std::string::npos) << text;

  board.conferences.at(1).Messages(0);
  board.conferences.at(7).Messages(0);
  CollectBoard one(board);
  EXPECT_EQ(
      one.RunAdjusted({}, [](testing::RunSetup& setup) { setup.interactive = false; }).warnings,
      std::vector<std::string>{"tamzo: warning: C:\\PCB\\MAIN\\CNAMES.@@@: conference 3 has "
                               "no message base; the board refuses to join it"});
}

}  // namespace
}  // namespace tamzo
