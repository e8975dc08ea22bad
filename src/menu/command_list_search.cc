// SPDX-License-Identifier: MIT
#include "menu/command_list_search.h"

#include <algorithm>
#include <cerrno>

#include "common/files.h"
#include "common/screens.h"
#include "common/text_utils.h"
#include "common/warnings.h"
#include "platform/dos_path.h"

namespace tamzo {
namespace {

constexpr size_t kKeywordWidth = 15;
constexpr size_t kSecurityOffset = 15;
constexpr size_t kCommandFileField = 40;

// A record field as the board reads it: the bytes before the first NUL.
std::string_view CString(std::string_view record, size_t offset, size_t width) {
  std::string_view field = record.substr(offset, width);
  return field.substr(0, field.find('\0'));
}

long SecurityOf(std::string_view record) {
  return static_cast<unsigned char>(record[kSecurityOffset]);
}

// A list's whole records, in one read.
std::string WholeRecords(Context& ctx, FileId id, uint64_t length) {
  std::string records(length - length % kCmdListRecordSize, '\0');
  records.resize(ReadBytes(ctx, id, 0, records.data(), records.size()));
  return records;
}

// The level of a variant's digits: the board writes it in decimal, so "020" is none.
std::optional<long> LevelOfDigits(std::string_view digits) {
  if (digits.empty() || digits.size() > 5 || (digits.size() > 1 && digits[0] == '0')) return {};
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return {};
  }
  return std::stol(std::string(digits));
}

// Whether a variant's name is there at all; one that is no file is named by its open
// then, as any list the board names.
bool IsThere(Context& ctx, const std::string& path) {
  HostFileInfo info;
  const Failure failure = ctx.fs.StatFile(path, &info);
  if (failure) return failure.code != kFileNotFound && failure.code != kPathNotFound;
  return info.kind != HostFileInfo::Kind::kMissing;
}

// Variants of a path with a dot: the level goes in before it, in whichever name holds
// the dot, so the directory of that name is the one to look in.
std::vector<ListVariant> LevelForms(Context& ctx, const std::string& list, size_t dot) {
  const std::string before = list.substr(0, dot), after = list.substr(dot);
  const size_t cut = before.find_last_of("\\/:");
  const std::string directory = cut == std::string::npos ? "." : before.substr(0, cut + 1);
  const std::string head = DosUpper(cut == std::string::npos ? before : before.substr(cut + 1));
  const size_t slash = after.find_first_of("\\/");
  const std::string tail = DosUpper(after.substr(0, slash));
  const Entries entries = slash == std::string::npos ? Entries::kFiles : Entries::kDirectories;
  std::vector<ListVariant> variants;
  for (const std::string& name : ListDirectory(ctx, directory, entries)) {
    const std::string upper = DosUpper(name);
    if (upper.size() <= head.size() + tail.size() || !upper.starts_with(head) ||
        !upper.ends_with(tail)) {
      continue;
    }
    std::optional<long> level = LevelOfDigits(
        std::string_view(upper).substr(head.size(), upper.size() - head.size() - tail.size()));
    if (!level) continue;
    std::string path = before + std::to_string(*level) + after;
    if (IsThere(ctx, path)) variants.push_back({std::move(path), level, ""});
  }
  return variants;
}

// Variants of a path without a dot: a level, a language extension, or both.
std::vector<ListVariant> LanguageForms(Context& ctx, const std::string& list) {
  const auto [directory, file] = SplitDosPath(list);
  const std::string head = DosUpper(file);
  std::vector<ListVariant> variants;
  for (const std::string& name : ListDirectory(ctx, directory)) {
    const std::string upper = DosUpper(name);
    if (upper.size() <= head.size() || !upper.starts_with(head)) continue;
    const std::string rest = upper.substr(head.size());
    const size_t dot = rest.find('.');
    const std::string digits = rest.substr(0, dot);
    const std::string language = dot == std::string::npos ? "" : rest.substr(dot + 1);
    std::optional<long> level = LevelOfDigits(digits);
    if ((!digits.empty() && !level) || (dot != std::string::npos && language.empty()) ||
        language.size() > 3 || language.find('.') != std::string::npos) {
      continue;
    }
    std::string path = JoinDosPath(directory, file + rest);
    if (IsThere(ctx, path)) variants.push_back({std::move(path), level, language});
  }
  return variants;
}

// A list's whole records, and whether that is all of it.
struct ListRecords {
  std::string records;
  bool whole = false;
};

// An included list's records; nothing for one that is not there. The board skips an
// include it cannot open, so one that is no regular file (a FIFO or a device, which
// would also hold the run, or a directory) is skipped too, with a warning.
std::optional<ListRecords> IncludedRecords(Context& ctx, const std::string& list) {
  HostFileInfo info;
  const Failure failure = ctx.fs.StatFile(list, &info);
  if (failure.code == kFileNotFound || failure.code == kPathNotFound ||
      (!failure && info.kind == HostFileInfo::Kind::kMissing)) {
    return {};
  }
  if (failure.sysError == EISDIR || (!failure && info.kind != HostFileInfo::Kind::kRegular)) {
    ShowNotice(ctx, "Include skipped (not a file): " + list);
    Warn(ctx, list,
         "is included but is not a regular file; the board skips it, and so did /INSTALL");
    return {};
  }
  FileId id = OpenForRecords(ctx, list);
  const uint64_t length = FileLength(ctx, id);
  ListRecords read{WholeRecords(ctx, id, length), length % kCmdListRecordSize == 0};
  CloseFile(ctx, id);
  return read;
}

}  // namespace

std::string_view KeywordOf(std::string_view record) {
  return CString(record, 0, kKeywordWidth);
}

std::string CommandFileOf(std::string_view record) {
  std::string_view file = CString(record, kCommandFileOffset, kCommandFileField);
  while (!file.empty() && file.back() == ' ') file.remove_suffix(1);
  return std::string(file);
}

std::string ListKey(const Context& ctx, const std::string& list) {
  AbsoluteDosPath absolute;
  if (ctx.fs.Paths().Absolute(list, &absolute)) return DosUpper(list);
  return DosUpper(absolute.Text());
}

std::vector<ListVariant> VariantsOfList(Context& ctx, const std::string& list) {
  const size_t dot = list.find('.');
  std::vector<ListVariant> variants =
      dot == std::string::npos ? LanguageForms(ctx, list) : LevelForms(ctx, list, dot);
  std::sort(variants.begin(), variants.end(), [](const ListVariant& a, const ListVariant& b) {
    return std::pair(a.level.value_or(-1), a.language) <
           std::pair(b.level.value_or(-1), b.language);
  });
  return variants;
}

const JByLevel& CommandListSearch::Loaded(const std::string& list, FileId id, uint64_t length) {
  const std::string key = ListKey(ctx_, list);
  if (auto known = searched_.find(key); known != searched_.end()) return known->second.found;
  open_.emplace_back(key, list);
  JByLevel found = Expand(list, WholeRecords(ctx_, id, length));
  open_.pop_back();
  Searched& searched = searched_[key];
  searched.whole = length % kCmdListRecordSize == 0;
  searched.found = std::move(found);
  return searched.found;
}

void CommandListSearch::Appended(const std::string& list, const BoundJ& bound) {
  searched_[ListKey(ctx_, list)].found.FillFrom(0, JByLevel(bound));
}

JByLevel CommandListSearch::Expand(const std::string& list, std::string_view records) {
  JByLevel found;
  for (size_t at = 0; at + kCmdListRecordSize <= records.size(); at += kCmdListRecordSize) {
    const std::string_view record = records.substr(at, kCmdListRecordSize);
    const std::string file = CommandFileOf(record);
    if (KeywordOf(record).empty() && file.starts_with('%')) {
      const std::string included = TrimBlanks(file.substr(1));
      const long level = SecurityOf(record);
      // Callers above it who find a J already never see what it includes.
      if (!included.empty() && !found.CompleteFrom(level)) {
        found.FillFrom(level, Included(included));
      }
    } else if (KeywordOf(record) == "J") {
      found.FillFrom(0, JByLevel(BoundJ{file, list}));
    }
    if (found.CompleteFrom(0)) break;
  }
  return found;
}

// What an include of a list gives its callers: its records, or for a caller with a
// per-level variant of it, that variant's; nothing where the list is not whole records.
JByLevel CommandListSearch::Included(const std::string& list) {
  Searched* base = SearchIncluded(list);
  if (!base || !base->whole) return JByLevel();
  JByLevel found = base->found;
  for (const auto& [level, path] : LevelVariants(list, *base)) {
    const Searched* variant = SearchIncluded(path);
    found.Set(level, variant ? variant->found.At(level) : std::nullopt);
  }
  return found;
}

const std::vector<std::pair<long, std::string>>& CommandListSearch::LevelVariants(
    const std::string& list, Searched& searched) {
  if (!searched.levels) {
    searched.levels.emplace();
    for (ListVariant& variant : VariantsOfList(ctx_, list)) {
      if (variant.level && variant.language.empty()) {
        searched.levels->emplace_back(*variant.level, std::move(variant.path));
      }
    }
  }
  return *searched.levels;
}

// An included list, searched once: one met again while it is being searched adds
// nothing more (the board would expand it until memory runs out).
CommandListSearch::Searched* CommandListSearch::SearchIncluded(const std::string& list) {
  const std::string key = ListKey(ctx_, list);
  if (auto known = searched_.find(key); known != searched_.end()) return &known->second;
  if (std::any_of(open_.begin(), open_.end(), [&](const auto& o) { return o.first == key; })) {
    if (cycles_.insert(key).second) {
      Warn(ctx_, list,
           "is included inside itself (through " + open_.back().second +
               "); the board expands such includes without end, until memory runs out, for "
               "the callers they reach");
    }
    return nullptr;
  }
  Searched searched;
  if (std::optional<ListRecords> read = IncludedRecords(ctx_, list)) {
    searched.whole = read->whole;
    open_.emplace_back(key, list);
    searched.found = Expand(list, read->records);
    open_.pop_back();
  }
  return &(searched_[key] = std::move(searched));
}

}  // namespace tamzo
