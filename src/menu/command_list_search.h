// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/context.h"
#include "menu/j_by_level.h"

namespace tamzo {

/// Size of a command-list record.
inline constexpr size_t kCmdListRecordSize = 64;
/// Where a record's command file starts; the keyword and the security byte come before.
inline constexpr size_t kCommandFileOffset = 16;

/// A record's keyword as the board compares it: the bytes before the first NUL, nothing
/// trimmed.
std::string_view KeywordOf(std::string_view record);
/// A record's command file as the board runs it: a C string, trailing blanks stripped.
std::string CommandFileOf(std::string_view record);

/// A list's name as one key: the same file however a record spells it.
std::string ListKey(const Context& ctx, const std::string& list);

/// A list that the board loads in place of another for some callers.
struct ListVariant {
  std::string path;           ///< as the board names it
  std::optional<long> level;  ///< the callers' level it is for; none for every level
  std::string language;       ///< the language extension it is for; empty for none
};

/// The variants of a list that exist as files, by level. The board puts the caller's
/// level in decimal before the path's first dot (CMD100.LST for CMD.LST, and for a
/// dotted directory C:\PCB100.15\CMD.LST for C:\PCB.15\CMD.LST); a path without any dot
/// gets its language forms instead (CMD100.SPA, CMD100, CMD.SPA for CMD).
std::vector<ListVariant> VariantsOfList(Context& ctx, const std::string& list);

/// What callers find for J in command lists as the board reads them, each list read
/// and searched once in a run. A record whose keyword is empty and whose command file
/// starts with "%" stands, for callers at or above its security level, for the records
/// of the list it names (its per-level variant for a caller with one), which must exist
/// and be whole records; otherwise it is a dead record. The board follows includes
/// without end; a list met again inside itself adds nothing here, and is named once.
class CommandListSearch {
 public:
  explicit CommandListSearch(Context& ctx) : ctx_(ctx) {}

  /// What callers find for J in a list the board loads (its whole records, read through
  /// id, which holds length bytes), unless it was searched already.
  const JByLevel& Loaded(const std::string& list, FileId id, uint64_t length);
  /// Notes that a record binding J was appended to a list.
  void Appended(const std::string& list, const BoundJ& bound);

 private:
  struct Searched {
    bool whole = false;  // there, and whole records
    JByLevel found;
    std::optional<std::vector<std::pair<long, std::string>>> levels;  // its level variants
  };

  JByLevel Expand(const std::string& list, std::string_view records);
  JByLevel Included(const std::string& list);
  Searched* SearchIncluded(const std::string& list);
  const std::vector<std::pair<long, std::string>>& LevelVariants(const std::string& list,
                                                                 Searched& searched);

  Context& ctx_;
  std::map<std::string, Searched> searched_;               // by ListKey
  std::vector<std::pair<std::string, std::string>> open_;  // key and name, outermost first
  std::set<std::string> cycles_;                           // lists said to include themselves
};

}  // namespace tamzo
