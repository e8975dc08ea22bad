// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tamzo::boardgen {

/// Host spelling of generated file and directory names.
enum class NameCase { kAsIs, kUpper, kLower };

/// A host spelling for one DOS path and everything below it.
struct CaseRule {
  /// DOS path the rule covers (a directory or a file).
  std::string dosPath;
  /// Spelling of the names on and below that path.
  NameCase nameCase = NameCase::kAsIs;
};

/// Whether a record names a list file, and whether that file is written.
enum class ListState { kNone, kWritten, kMissing };

/// The four lists of a conference and its command list.
enum class ListKind { kMessageBase, kBulletins, kDoors, kDirectories, kCommands };

/// A list file named by a conference record.
struct ListFile {
  /// kNone leaves the path field blank; kMissing names a file that is not written.
  ListState state = ListState::kNone;
  /// DOS path; empty picks the conference's default path.
  std::string path;
};

/// One record of a command list.
struct CommandRecord {
  /// Command keyword as typed by a caller.
  std::string keyword;
  /// Security level needed to use the command.
  int security = 0;
  /// DOS path of the file the command runs.
  std::string commandFile;
  /// Keyword blank-padded, as older tools wrote it (the board then never matches it);
  /// otherwise NUL-padded, as the board's own setup writes it.
  bool blankPaddedKeyword = false;
};

/// How the title field is filled after the title: NUL as the board writes it, or blanks.
enum class TitlePadding { kNul, kBlank };

/// One conference: its definition record, its additional record and its list files.
struct Conference {
  /// Conference number, which is also its record number.
  int number = 0;
  /// CP437 title of at most 13 characters; empty means "not defined".
  std::string title;
  /// Fill of the title field.
  TitlePadding titlePadding = TitlePadding::kNul;
  /// Public flag of the record.
  bool isPublic = true;
  /// Security level needed to join.
  int security = 0;
  /// Message base and its number of active messages.
  ListFile messageBase;
  /// Active messages, written as the high message number too.
  double activeMessages = 0;
  /// Bulletin list and its number of records.
  ListFile bulletinList;
  /// Records of the bulletin list.
  int bulletins = 0;
  /// Doors list and the doors it holds.
  ListFile doorsList;
  /// Door names, one line each.
  std::vector<std::string> doors;
  /// File directory list and its number of records.
  ListFile directoryList;
  /// Records of the file directory list.
  int directories = 0;
  /// Command list named by the additional record.
  ListFile commandList;
  /// Records already in the command list.
  std::vector<CommandRecord> commands;

  /// Makes the conference private.
  Conference& Private();
  /// Sets the security level needed to join.
  Conference& Security(int level);
  /// Gives the conference a message base with that many active messages.
  Conference& Messages(double active, std::string path = {});
  /// Gives the conference a bulletin list of that many records.
  Conference& Bulletins(int count, std::string path = {});
  /// Gives the conference a doors list with these doors.
  Conference& Doors(std::vector<std::string> names, std::string path = {});
  /// Gives the conference a doors list of that many generated doors.
  Conference& DoorCount(int count, std::string path = {});
  /// Gives the conference a file directory list of that many records.
  Conference& Directories(int count, std::string path = {});
  /// Gives the conference a command list holding these records.
  Conference& Commands(std::vector<CommandRecord> records = {}, std::string path = {});
  /// The list file of one kind.
  ListFile& List(ListKind kind);
  /// The list file of one kind.
  const ListFile& List(ListKind kind) const;
};

/// Everything a generated board holds, in DOS terms.
struct Board {
  /// Package directory (KORVATH).
  std::string packageDir = "C:\\KORVATH";
  /// Attention beep in Hz, in Korvath.opt.
  int beepHz = 440;
  /// Sound flag of Korvath.opt.
  bool soundEnabled = true;
  /// PCBoard directory, holding PCBOARD.DAT.
  std::string pcboardDir = "C:\\PCB";
  /// Directory the board runs in, from which relative paths resolve; empty: pcboardDir.
  std::string runDir;
  /// Line 8 of PCBOARD.DAT, verbatim.
  std::string sysopLevel = "110";
  /// Line 31 of PCBOARD.DAT; empty: pcboardDir + \MAIN\CNAMES.
  std::string conferenceFiles;
  /// Line 42 of PCBOARD.DAT; unset: pcboardDir + \GEN\CNFN.
  std::optional<std::string> menuFile;
  /// Verbatim replacements of PCBOARD.DAT lines, by line number from 1.
  std::map<int, std::string> pcboardLines;
  /// Number of PCBOARD.DAT lines; 0 keeps the full file.
  int pcboardLineCount = 0;
  /// The conferences by number; numbers in between are undefined (all-zero records).
  std::map<int, Conference> conferences;
  /// Records in the definition file; 0: highest conference number + 1.
  int recordCount = 0;
  /// Bytes appended to the definition file to damage its length.
  int definitionExtraBytes = 0;
  /// Whether the additional conference file is written at all.
  bool writeAddFile = true;
  /// Records in the additional file; -1: as many as the definition file.
  int addRecordCount = -1;
  /// Whether Tamzo.cfg is written.
  bool writeMenuConfig = true;
  /// Lines of Tamzo.cfg, CP437, verbatim.
  std::vector<std::string> menuConfigLines;
  /// Lines of TAMZO.HDR, CP437, verbatim; none: no file.
  std::vector<std::string> headerLines;
  /// Spelling of names not covered by a case rule.
  NameCase nameCase = NameCase::kAsIs;
  /// Spellings for parts of the tree; the longest matching path wins.
  std::vector<CaseRule> caseRules;

  /// Adds a conference; throws when the number is taken or out of range.
  Conference& AddConference(int number, std::string title);
  /// Line 31 as written into PCBOARD.DAT.
  std::string ConferenceFilesBase() const;
  /// Line 42 as written into PCBOARD.DAT.
  std::string MenuFile() const;
  /// Directory that relative DOS paths resolve from.
  std::string RunDir() const;
  /// Number of records in the definition file.
  int RecordCount() const;
  /// Number of the highest conference that has a title (line 108); 0 for none.
  int HighestDefinedConference() const;
  /// Path written into a conference's record for a list (empty for kNone).
  std::string ListPath(const Conference& conference, ListKind kind) const;
};

/// Door names DOOR1 to DOORn.
std::vector<std::string> NumberedDoors(int count);

/// Highest conference number a board can hold.
inline constexpr int kMaxConferenceNumber = 65535;

}  // namespace tamzo::boardgen
