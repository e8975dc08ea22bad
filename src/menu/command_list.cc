// SPDX-License-Identifier: MIT
#include "menu/command_list.h"

#include <algorithm>
#include <cerrno>
#include <tuple>

#include "common/error_handler.h"
#include "common/files.h"
#include "common/run_check.h"
#include "common/screens.h"
#include "common/text_utils.h"
#include "common/warnings.h"
#include "platform/dos_path.h"

namespace tamzo {
namespace {

constexpr size_t kKeywordWidth = 15;
constexpr size_t kCommandFileOffset = 16;
constexpr size_t kCommandFileField = 40;
constexpr size_t kCommandFileWidth = kCommandFileField - 1;  // the rest of a C string
// Include records may name lists that include others; a loop of them ends here.
constexpr int kIncludeDepth = 8;

// A record field as the board reads it: the bytes before the first NUL.
std::string_view CString(std::string_view record, size_t offset, size_t width) {
  std::string_view field = record.substr(offset, width);
  return field.substr(0, field.find('\0'));
}

// The command file as the board runs it: trailing blanks stripped.
std::string CommandFileOf(std::string_view record) {
  std::string_view file = CString(record, kCommandFileOffset, kCommandFileField);
  while (!file.empty() && file.back() == ' ') file.remove_suffix(1);
  return std::string(file);
}

std::string ReadAll(Context& ctx, FileId id, uint64_t length) {
  std::string records;
  for (uint64_t offset = 0; offset < length; offset += kCmdListRecordSize) {
    records += ReadRecordBytes(ctx, id, offset, kCmdListRecordSize);
  }
  return records;
}

// An included list's whole records; a missing one holds none. The board skips an
// include it cannot open, so one that is no regular file (a FIFO or a device, which
// would also hold the run, or a directory) is skipped too, with a warning.
std::string IncludedRecords(Context& ctx, const std::string& list) {
  HostFileInfo info;
  Failure failure = ctx.fs.StatFile(list, &info);
  if (failure.sysError == EISDIR || (!failure && info.kind != HostFileInfo::Kind::kRegular)) {
    ShowNotice(ctx, "Include skipped (not a file): " + list);
    Warn(ctx, list,
         "is included but is not a regular file; the board skips it, and so did /INSTALL");
    return "";
  }
  FileId id = OpenForRecords(ctx, list);
  uint64_t length = FileLength(ctx, id);
  std::string records = ReadAll(ctx, id, length - length % kCmdListRecordSize);
  CloseFile(ctx, id);
  return records;
}

// A list's name as one key: the same file however a record spells it.
std::string ListKey(const Context& ctx, const std::string& list) {
  AbsoluteDosPath absolute;
  if (ctx.fs.Paths().Absolute(list, &absolute)) return DosUpper(list);
  return DosUpper(absolute.Text());
}

// The J the board finds first in a list, and the list that holds it: the one read or
// one it includes.
struct BoundJ {
  std::string commandFile;  // empty for a J without a program
  std::string list;
};

// The first J of a list's records as the board reads them: a record whose keyword is
// empty and whose command file starts with "%" stands for the records of the list it
// names, in its place (a missing one holds none).
std::optional<BoundJ> FirstJ(Context& ctx, const std::string& list, std::string_view records,
                             int depth, std::set<std::string>& including) {
  for (size_t at = 0; at + kCmdListRecordSize <= records.size(); at += kCmdListRecordSize) {
    std::string_view record = records.substr(at, kCmdListRecordSize);
    std::string_view keyword = CString(record, 0, kKeywordWidth);
    std::string file = CommandFileOf(record);
    if (keyword.empty() && file.starts_with('%')) {
      const std::string included = TrimBlanks(file.substr(1));
      const std::string key = ListKey(ctx, included);
      if (included.empty() || depth >= kIncludeDepth || !including.insert(key).second) continue;
      std::optional<BoundJ> found =
          FirstJ(ctx, included, IncludedRecords(ctx, included), depth + 1, including);
      including.erase(key);
      if (found) return found;
      continue;
    }
    if (keyword == "J") return BoundJ{file, list};
  }
  return std::nullopt;
}

// The list's directory as a DOS path, and its name split before the extension.
struct ListName {
  std::string directory;
  std::string stem;
  std::string extension;
};

ListName SplitListName(const std::string& list) {
  ListName name;
  std::string file;
  std::tie(name.directory, file) = SplitDosPath(list);
  size_t dot = file.find_last_of('.');
  name.stem = dot == std::string::npos ? file : file.substr(0, dot);
  name.extension = dot == std::string::npos ? "" : file.substr(dot);
  return name;
}

// The level that a file of the list's directory, named as the host spells it, gives as
// a per-level list of name, or nothing: the board writes the level in decimal, so
// "CMD020.LST" is none.
std::optional<long> LevelOfName(const ListName& name, const std::string& fileName) {
  const std::string upper = DosUpper(fileName);
  const std::string stem = DosUpper(name.stem), extension = DosUpper(name.extension);
  if (upper.size() <= stem.size() + extension.size()) return std::nullopt;
  if (!upper.starts_with(stem) || !upper.ends_with(extension)) return std::nullopt;
  std::string digits = upper.substr(stem.size(), upper.size() - stem.size() - extension.size());
  if (digits.size() > 5 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return std::stol(digits);
}

// A name in the directory of SplitDosPath.
std::string Joined(const std::string& directory, const std::string& name) {
  return directory == "." ? name : directory + name;
}

bool CommandFileFits(Context& ctx, const std::string& commandFile, CommandListTally& tally) {
  if (commandFile.size() <= kCommandFileWidth) return true;
  // A cut path would name no program the board can run, and would never match on a
  // later run; the J command is left out and the sysop told once.
  if (!tally.pathTooLong) {
    tally.pathTooLong = true;
    ShowNotice(ctx, "J not installed: " + commandFile + " is over 39 characters");
    Warn(ctx, commandFile,
         "is longer than the 39 characters a command list holds; J was not installed");
  }
  return false;
}

void ReportShadowed(Context& ctx, const std::string& list, const BoundJ& bound) {
  const std::string where = bound.list == list ? "" : " (in the included " + bound.list + ")";
  if (bound.commandFile.empty()) {
    ShowNotice(ctx, "J without a program comes first in " + list);
    Warn(ctx, list, "a J record without a program comes first" + where + "; J was not installed");
  } else {
    ShowNotice(ctx, "J already runs " + bound.commandFile + " in " + list);
    Warn(
        ctx, list,
        "J already runs " + bound.commandFile + where + ", which comes first; J was not installed");
  }
}

// A list is opened for writing, whatever is then found in it. A check reads it (a
// missing one as empty) and asks whether the run's open could write it.
FileId OpenList(Context& ctx, const std::string& list, Create create) {
  if (!Checking(ctx)) return OpenShared(ctx, list, OpenMode::kReadWrite, create);
  CheckWritable(ctx, list, WriteKind::kInPlace);
  return OpenForRecords(ctx, list);
}

// One list the board loads: the record appended unless a J comes first.
void InstallInList(Context& ctx, const std::string& list, Create create,
                   const std::string& commandFile, CommandListTally& tally) {
  ShowProgress(ctx, "Reading CMD List : " + list);
  FileId id = OpenList(ctx, list, create);
  uint64_t length = FileLength(ctx, id);
  // Appending after a partial record would shift every later record for the board.
  if (length % kCmdListRecordSize != 0) {
    CloseFile(ctx, id);
    ++tally.skipped;
    ShowNotice(ctx, "Left alone (not whole records): " + list);
    Warn(ctx, list, "is not a whole number of 64-byte records; it was left as it is, without J");
    return;
  }
  std::set<std::string> including = {ListKey(ctx, list)};
  std::optional<BoundJ> bound = FirstJ(ctx, list, ReadAll(ctx, id, length), 0, including);
  if (bound && bound->commandFile == commandFile) {
    CloseFile(ctx, id);
    ++tally.present;
    return;
  }
  // The board runs the first J it finds, even one without a program; a record after
  // it would never run, and the sysop's own J is not ours to change.
  if (bound) {
    CloseFile(ctx, id);
    ++tally.shadowed;
    ReportShadowed(ctx, list, *bound);
    return;
  }
  ShowProgress(ctx, "Updating CMD List : " + list);
  if (!Checking(ctx)) WriteBytesAt(ctx, id, length, MenuCommandRecord(commandFile));
  CloseFile(ctx, id);
  ++tally.installed;
}

// The per-level lists beside a list that the board loads instead of it for callers at
// level S (the list's name with S before its extension, CMD100.LST beside CMD.LST)
// where such a file holds whole records; by level.
std::vector<std::string> PerLevelLists(Context& ctx, const std::string& list) {
  const ListName name = SplitListName(list);
  std::vector<std::string> files;
  ctx.errors.currentFileName = name.directory;
  Attempt(ctx, [&] { return ctx.fs.ListFiles(name.directory, &files); });
  std::vector<std::pair<long, std::string>> levels;
  for (const std::string& file : files) {
    std::optional<long> level = LevelOfName(name, file);
    if (!level) continue;
    std::string path = Joined(name.directory, name.stem + std::to_string(*level) + name.extension);
    // The board takes a per-level list only when it is whole records.
    if (MeasuredLength(ctx, path) % kCmdListRecordSize == 0) levels.emplace_back(*level, path);
  }
  std::sort(levels.begin(), levels.end());
  std::vector<std::string> lists;
  for (auto& [level, path] : levels) lists.push_back(std::move(path));
  return lists;
}

}  // namespace

std::string MenuCommandRecord(const std::string& commandFile) {
  std::string record(kCmdListRecordSize, '\0');
  record[0] = 'J';
  record.replace(kCommandFileOffset, commandFile.size(), commandFile);
  return record;
}

std::optional<std::string> BoardJCommand(std::string_view records) {
  for (size_t at = 0; at + kCmdListRecordSize <= records.size(); at += kCmdListRecordSize) {
    std::string_view record = records.substr(at, kCmdListRecordSize);
    if (CString(record, 0, kKeywordWidth) == "J") return CommandFileOf(record);
  }
  return std::nullopt;
}

std::string CommandListTally::Summary() const {
  return "J installed in " + std::to_string(installed) + (installed == 1 ? " list" : " lists") +
         ", already present in " + std::to_string(present) + ", shadowed in " +
         std::to_string(shadowed) + ", skipped in " + std::to_string(skipped);
}

void InstallMenuCommand(Context& ctx, const std::string& cmdListPath, CommandListTally& tally,
                        ListOwner owner) {
  const std::string commandFile = ctx.package.programDir + "CNFN.PPE";
  if (!CommandFileFits(ctx, commandFile, tally)) return;
  // Conferences often share one list: it is looked at, and counted, once.
  if (!tally.seen.insert(ListKey(ctx, cmdListPath)).second) return;
  // The stock PCBOARD.DAT names a default list that most boards never make.
  if (owner == ListOwner::kBoardDefault && !MeasuredLengthIfThere(ctx, cmdListPath)) {
    ++tally.skipped;
    ShowNotice(ctx, "The board's default list " + cmdListPath + " is not there: its own J serves");
    return;
  }
  InstallInList(ctx, cmdListPath, Create::kYes, commandFile, tally);
  for (const std::string& level : PerLevelLists(ctx, cmdListPath)) {
    if (tally.seen.insert(ListKey(ctx, level)).second) {
      InstallInList(ctx, level, Create::kNo, commandFile, tally);
    }
  }
}

void MenuCommandInstaller::Entered(const ConfAddRecord& addition) {
  // The board loads a conference's own list, else its default list.
  if (!addition.cmdListPath.empty()) {
    InstallMenuCommand(ctx_, addition.cmdListPath, tally_);
  } else if (!defaultList_.empty()) {
    InstallMenuCommand(ctx_, defaultList_, tally_, ListOwner::kBoardDefault);
  }
}

void MenuCommandInstaller::ScanDone() {
  // A CNFN.PPE path that does not fit was reported once already: nothing was installed.
  if (tally_.pathTooLong) return;
  ShowSummary(ctx_, tally_.Summary());
  const std::string commandFile = ctx_.package.programDir + "CNFN.PPE";
  if (tally_.installed + tally_.present == 0) return;
  if (!FileExists(ctx_, commandFile)) {
    Warn(ctx_, commandFile,
         "does not exist; J is bound to it, but the board cannot run J until it is there");
  }
  // CNFN.PPE shows the menus written for it; the board's own J shows the board's menu.
  if (!ppeOutput_) {
    Warn(ctx_, "/INSTALL",
         "J now runs " + commandFile + ", which shows the package's menus (written with /PPE "
         "into " + ctx_.package.programDir + "), not " + menuFile_ + ", which this run wrote");
  }
}

}  // namespace tamzo
