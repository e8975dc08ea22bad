// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/context.h"
#include "platform/written_record.h"

namespace tamzo {

/// The record of the display files tamzo put in place, in the package directory.
std::string WrittenRecordFile(const Context& ctx);
/// The folder of the package directory that keeps the files tamzo did not write.
std::string SavedFolder(const Context& ctx);

/// Reads the record as it is now; a missing one, or one larger than any record, records
/// nothing.
WrittenRecord ReadWrittenRecord(Context& ctx);

/// Whether the file at dosPath, holding bytes, is one tamzo wrote and nobody changed
/// since it did.
bool WrittenByTamzoUnchanged(Context& ctx, const WrittenRecord& record, std::string_view dosPath,
                             std::string_view bytes);
/// Whether tamzo ever wrote the file at dosPath, whatever it holds now.
bool WrittenByTamzoOnce(Context& ctx, const WrittenRecord& record, std::string_view dosPath);

/// Before files are replaced: each that exists and that the record does not know as it
/// is now (another program's, the sysop's, one edited since) is copied durably into the
/// saved folder, as its name with the next number (written under a temporary name,
/// synced, linked to its name, which never replaces a copy, and the folder synced), and
/// named in a warning; the latest copy of the same bytes there stands for a new one. A
/// check says what its run would keep.
void KeepFilesNotWritten(Context& ctx, const WrittenRecord& record,
                         const std::vector<std::string>& dosPaths);

/// Notes in the record what this run puts at dosPath.
void NoteWritten(Context& ctx, WrittenRecord& record, std::string_view dosPath,
                 const Fingerprint& written);

}  // namespace tamzo
