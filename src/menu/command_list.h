// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "collect/conference_scan.h"
#include "common/context.h"
#include "menu/command_list_search.h"

namespace tamzo {

/// The record that binds "J" to the package's CNFN.PPE, laid out as the board's own
/// setup writes records: text fields NUL-padded, security 0, both charges zero bytes.
std::string MenuCommandRecord(const std::string& commandFile);

/// What the board runs for "J" from a list's records: the command file of the first
/// record whose keyword, as a C string, is exactly "J" (trailing blanks stripped; empty
/// for a J without a program); nothing when no record binds J.
std::optional<std::string> BoardJCommand(std::string_view records);

/// What /INSTALL did to the command lists of one run, each list counted once.
struct CommandListTally {
  int installed = 0;           ///< lists that got the record
  int present = 0;             ///< lists whose J already runs the package's CNFN.PPE
  int shadowed = 0;            ///< lists whose every caller finds another J first
  int skipped = 0;             ///< lists left alone: not whole records, or a default list not there
  bool pathTooLong = false;    ///< nothing installed: the CNFN.PPE path does not fit
  std::set<std::string> seen;  ///< the lists already handled, absolute and upper-cased

  /// The one-line summary for the final screen.
  std::string Summary() const;
};

/// Whose command list a conference loads: its own, or the board's default list (line
/// 232 of PCBOARD.DAT), which the board loads only where it is there.
enum class ListOwner { kConference, kBoardDefault };

/// Makes sure that every list the board loads in place of cmdListPath's (the list
/// itself and its variants for a level or a language) binds "J" to ProgramDir +
/// "CNFN.PPE" for the callers that load it, as the board reads it: appends the record
/// where some of them find no J, creates a missing list of a conference holding just it,
/// and says where others find another J first (a list whose J runs another program, or
/// none, for all of them is left as it is). A list that is not whole records is left
/// alone and named: the board loads none where the list itself is not, and would never
/// read a record appended after a variant's partial one. A board's default list that is
/// not there is skipped: the board then loads none, and its own J serves.
void InstallMenuCommand(Context& ctx, const std::string& cmdListPath, CommandListSearch& search,
                        CommandListTally& tally, ListOwner owner = ListOwner::kConference);

/// The /INSTALL step of the scan: the menu command in every list that the board loads
/// for a conference entered (its own list, else the board's default list), and the
/// summary line once the scan is done.
class MenuCommandInstaller : public ConferenceStep {
 public:
  /// For the run that collection prepared: its board's default list (for conferences
  /// without one of their own; may be empty), its output and its menu.
  MenuCommandInstaller(Context& ctx, const Collection& collection)
      : ctx_(ctx),
        defaultList_(collection.board.defaultCmdList),
        ppeOutput_(collection.options.ppeOutput),
        menuFile_(collection.board.menuFile),
        search_(ctx) {}
  void Entered(const ConfAddRecord& addition) override;
  void ScanDone() override;

 private:
  Context& ctx_;
  std::string defaultList_;
  bool ppeOutput_;
  std::string menuFile_;
  CommandListSearch search_;  // every list of the run, searched once
  CommandListTally tally_;
};

}  // namespace tamzo
