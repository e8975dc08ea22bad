// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string_view>

namespace tamzo::bench {

/// The work each baseline process does once, on a board the bench generated:
/// - "start": loads the board's file list and ends (what every baseline starts with);
/// - "read": opens and reads every input file once;
/// - "min-1": the minimal work on one thread: stat the bulletin and directory lists,
///   read the message base's 12 header bytes, count the doors list's lines, write the
///   menu's bytes;
/// - "min-N": the same on every core;
/// - "floor": min-N, then the work table built into SQLite (the same rows, the same
///   collation and five indexes), then the menu, its text copy and the table put in
///   place durably (each written under a temporary name and synced, renamed over the
///   old file, and the two directories synced);
/// - "scan": one scan of TempConfTable in CMENU.MDB, sorted in memory, the menu's
///   bytes written (against a sort-only run).
/// Prints a checksum of what it found (the floor also the seconds of its three parts)
/// and gives the exit status.
int BaselineMain(std::string_view kind, const std::filesystem::path& boardDir);

/// Whether KIND names a baseline.
bool IsBaselineKind(std::string_view kind);

/// After a full run: writes the work table's rows for the floor (DIR.rows) and prints
/// "menu SHA text SHA table SHA rows N": the SHA-256 of the menu and of its text copy,
/// and of the table's rows walked in insertion order and through each index.
int FactsMain(const std::filesystem::path& boardDir);

}  // namespace tamzo::bench
