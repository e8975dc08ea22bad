// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "collect/conference_scan.h"
#include "common/context.h"
#include "common/files.h"
#include "platform/written_record.h"

namespace tamzo {

/// Writes the network section and the conference section from the collection's work
/// table into its two menu files (the display file and its text copy), leaving out rows
/// of conferences the board does not have (a kept table older than the board's line
/// 108); gives the finished temporary files (the text copy, then the menu), to be put
/// in place together with the new work table, when the run made one.
std::vector<HostReplacement> WriteConferenceMenu(Context& ctx, Collection& collection);

/// Puts the finished files in place, all or none, with the record of what tamzo wrote
/// (each file it replaces that the record does not know as it is is kept first), and
/// shows that the run is done. For a sort-only run, false when another run replaced the
/// kept table meanwhile: nothing was put in place, and the menu is to be written again
/// from the new table.
bool PutMenuInPlace(Context& ctx, Collection& collection, std::vector<HostReplacement> files);

/// Keeps the menu's two files, as they are before the run replaces them, where the
/// record does not know them (KeepFilesNotWritten); a check says what it would keep.
void KeepMenusTamzoDidNotWrite(Context& ctx, const Collection& collection,
                               const WrittenRecord& record);

}  // namespace tamzo
