// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string_view>

namespace tamzo::bench {

/// The work each baseline process does once, on a board the bench generated, after
/// loading the board's file list (which stands for reading the board's records):
/// - "start": nothing more (its system calls are what every baseline starts with);
/// - "read": opens and reads every input file once;
/// - "min-1": the minimal work on one thread: stat the bulletin and directory lists,
///   read the message base's 12 header bytes, count the doors list's lines, write the
///   menu's bytes;
/// - "min-N": the same on every core;
/// - "limit": the bare gather on threads threads: only the calls every correct run
///   makes of a conference (the two stats; the open, the lock test, the read and the
///   close of the message base and of the doors list), nothing written;
/// - "floor": min-N on every core while the work table is built into SQLite on a thread
///   of its own (the same rows, the same collation and five indexes), then the menu, its
///   text copy and the table put in place durably (each written under a temporary name
///   and synced, renamed over the old file, and the two directories synced);
/// - "scan": one scan of TempConfTable in CMENU.MDB, sorted in memory, the menu's
///   bytes written (against a sort-only run).
/// Prints "sum N load S": a checksum of what it found and the seconds it took to load the
/// file list, which the bench takes off its time; the floor adds "gather S table S
/// durable S", the seconds of its parts (the first two overlap). Gives the exit status.
int BaselineMain(std::string_view kind, const std::filesystem::path& boardDir, unsigned threads);

/// Whether KIND names a baseline.
bool IsBaselineKind(std::string_view kind);

/// After a full run: writes the work table's rows for the floor (DIR.rows) and prints
/// "menu SHA text SHA table SHA rows N": the SHA-256 of the menu and of its text copy,
/// and of the table's rows walked in insertion order and through each index.
int FactsMain(const std::filesystem::path& boardDir);

}  // namespace tamzo::bench
