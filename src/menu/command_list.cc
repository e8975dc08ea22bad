// SPDX-License-Identifier: MIT
#include "menu/command_list.h"

#include <vector>

#include "common/files.h"
#include "common/run_check.h"
#include "common/screens.h"
#include "common/warnings.h"

namespace tamzo {
namespace {

constexpr size_t kCommandFileWidth = 39;  // a C string of 40 bytes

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

// The callers that load a list: those at its one level, or those of every level but the
// ones with a variant of their own.
struct LoadedFor {
  std::optional<long> level;
  std::vector<long> otherLevels;  // in order

  std::vector<LevelRange> Of(const std::vector<LevelRange>& ranges) const {
    if (!level) return WithoutLevels(ranges, otherLevels);
    for (const LevelRange& range : ranges) {
      if (range.from <= *level && *level <= range.to) return {{*level, *level}};
    }
    return {};
  }
};

// The levels whose callers load a variant for them rather than the list of a language
// (empty: the list itself).
std::vector<long> LevelsWithVariants(const std::vector<ListVariant>& variants,
                                     const std::string& language) {
  std::vector<long> levels;
  for (const ListVariant& variant : variants) {
    if (variant.level && (variant.language.empty() || variant.language == language)) {
      levels.push_back(*variant.level);
    }
  }
  return levels;
}

// What the callers that load a list find for J in it.
struct Verdict {
  bool missing = false;                                            // some find none
  bool ours = false;                                               // some find the package's
  std::vector<std::pair<BoundJ, std::vector<LevelRange>>> others;  // and at which levels
};

Verdict VerdictOf(const JByLevel& found, const LoadedFor& callers, const std::string& commandFile) {
  Verdict verdict;
  verdict.missing = !callers.Of(found.Where([](const auto& j) { return !j; })).empty();
  for (const BoundJ& bound : found.Found()) {
    std::vector<LevelRange> levels =
        callers.Of(found.Where([&](const auto& j) { return j == bound; }));
    if (levels.empty()) continue;
    if (bound.commandFile == commandFile) {
      verdict.ours = true;
    } else {
      verdict.others.emplace_back(bound, std::move(levels));
    }
  }
  return verdict;
}

// What callers of a list find first instead of the package's J.
std::string FirstJText(const std::string& list, const BoundJ& bound) {
  const std::string where = bound.list == list ? "" : " (in the included " + bound.list + ")";
  if (bound.commandFile.empty()) return "a J record without a program comes first" + where;
  return "J already runs " + bound.commandFile + where + ", which comes first";
}

void ShowFirstJ(Context& ctx, const std::string& list, const BoundJ& bound) {
  ShowNotice(ctx, bound.commandFile.empty()
                      ? "J without a program comes first in " + list
                      : "J already runs " + bound.commandFile + " in " + list);
}

// The board runs the first J it finds, even one without a program; a record after it
// would never run, and the sysop's own J is not ours to change.
void ReportShadowed(Context& ctx, const std::string& list, const Verdict& verdict) {
  for (const auto& [bound, levels] : verdict.others) {
    ShowFirstJ(ctx, list, bound);
    const std::string whom =
        verdict.others.size() == 1 ? "" : "for callers " + LevelsText(levels) + ", ";
    Warn(ctx, list, whom + FirstJText(list, bound) + "; J was not installed");
  }
}

// Callers at some levels find another J first, the others the package's.
void ReportFirstForSome(Context& ctx, const std::string& list, const Verdict& verdict) {
  for (const auto& [bound, levels] : verdict.others) {
    ShowFirstJ(ctx, list, bound);
    Warn(ctx, list,
         "for callers " + LevelsText(levels) + ", " + FirstJText(list, bound) +
             "; the others get the package's J");
  }
}

void LeaveAlone(Context& ctx, CommandListTally& tally, const std::string& list,
                const std::string& why) {
  ++tally.skipped;
  ShowNotice(ctx, "Left alone (not whole records): " + list);
  Warn(ctx, list, why);
}

// A list is opened for writing, whatever is then found in it. A check reads it (a
// missing one as empty) and asks whether the run's open could write it.
FileId OpenList(Context& ctx, const std::string& list, Create create) {
  ShowProgress(ctx, "Reading CMD List : " + list);
  if (!Checking(ctx)) return OpenShared(ctx, list, OpenMode::kReadWrite, create);
  CheckWritable(ctx, list, WriteKind::kInPlace);
  return OpenForRecords(ctx, list);
}

// The /INSTALL work of a run: the command file J is bound to, and what was found.
struct Installation {
  std::string commandFile;
  CommandListSearch& search;
  CommandListTally& tally;
};

// One list the board loads, open as id with length bytes: the record appended where
// some of its callers find no J, unless it would follow a partial record.
void Settle(Context& ctx, Installation& run, const std::string& list, FileId id, uint64_t length,
            const LoadedFor& callers) {
  const Verdict verdict = VerdictOf(run.search.Loaded(list, id, length), callers, run.commandFile);
  if (verdict.missing && length % kCmdListRecordSize != 0) {
    LeaveAlone(ctx, run.tally, list,
               "ends in a partial record, which the board does not read; J appended after it "
               "would never be read, so it was left as it is, without J");
    return;
  }
  if (verdict.missing) {
    ShowProgress(ctx, "Updating CMD List : " + list);
    if (!Checking(ctx)) WriteBytesAt(ctx, id, length, MenuCommandRecord(run.commandFile));
    run.search.Appended(list, {run.commandFile, list});
    ++run.tally.installed;
  } else if (verdict.ours) {
    ++run.tally.present;
  } else {
    ++run.tally.shadowed;
    ReportShadowed(ctx, list, verdict);
    return;
  }
  ReportFirstForSome(ctx, list, verdict);
}

// The list a conference names, and its variants when it is whole records: the board
// checks the list's own size and loads no list at all where it is not.
std::vector<ListVariant> InstallInList(Context& ctx, Installation& run, const std::string& list) {
  FileId id = OpenList(ctx, list, Create::kYes);
  const uint64_t length = FileLength(ctx, id);
  if (length % kCmdListRecordSize != 0) {
    CloseFile(ctx, id);
    LeaveAlone(ctx, run.tally, list,
               "is not a whole number of 64-byte records; it was left as it is, without J");
    return {};
  }
  std::vector<ListVariant> variants = VariantsOfList(ctx, list);
  Settle(ctx, run, list, id, length, {std::nullopt, LevelsWithVariants(variants, "")});
  CloseFile(ctx, id);
  return variants;
}

void InstallInVariant(Context& ctx, Installation& run, const ListVariant& variant,
                      const std::vector<ListVariant>& variants) {
  FileId id = OpenList(ctx, variant.path, Create::kNo);
  LoadedFor callers{variant.level, {}};
  if (!variant.level) callers.otherLevels = LevelsWithVariants(variants, variant.language);
  Settle(ctx, run, variant.path, id, FileLength(ctx, id), callers);
  CloseFile(ctx, id);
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
    if (KeywordOf(record) == "J") return CommandFileOf(record);
  }
  return std::nullopt;
}

std::string CommandListTally::Summary() const {
  return "J installed in " + std::to_string(installed) + (installed == 1 ? " list" : " lists") +
         ", already present in " + std::to_string(present) + ", shadowed in " +
         std::to_string(shadowed) + ", skipped in " + std::to_string(skipped);
}

void InstallMenuCommand(Context& ctx, const std::string& cmdListPath, CommandListSearch& search,
                        CommandListTally& tally, ListOwner owner) {
  Installation run{ctx.package.programDir + "CNFN.PPE", search, tally};
  if (!CommandFileFits(ctx, run.commandFile, tally)) return;
  // Conferences often share one list: it is looked at, and counted, once.
  if (!tally.seen.insert(ListKey(ctx, cmdListPath)).second) return;
  // The stock PCBOARD.DAT names a default list that most boards never make.
  if (owner == ListOwner::kBoardDefault && !MeasuredLengthIfThere(ctx, cmdListPath)) {
    ++tally.skipped;
    ShowNotice(ctx, "The board's default list " + cmdListPath + " is not there: its own J serves");
    return;
  }
  const std::vector<ListVariant> variants = InstallInList(ctx, run, cmdListPath);
  for (const ListVariant& variant : variants) {
    if (tally.seen.insert(ListKey(ctx, variant.path)).second) {
      InstallInVariant(ctx, run, variant, variants);
    }
  }
}

void MenuCommandInstaller::Entered(const ConfAddRecord& addition) {
  // The board loads a conference's own list, else its default list.
  if (!addition.cmdListPath.empty()) {
    InstallMenuCommand(ctx_, addition.cmdListPath, search_, tally_);
  } else if (!defaultList_.empty()) {
    InstallMenuCommand(ctx_, defaultList_, search_, tally_, ListOwner::kBoardDefault);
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
         "J now runs " + commandFile +
             ", which shows the package's menus (written with /PPE "
             "into " +
             ctx_.package.programDir + "), not " + menuFile_ + ", which this run wrote");
  }
}

}  // namespace tamzo
