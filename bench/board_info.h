// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tamzo::bench {

/// A conference's four files as host paths; empty where the record names none.
struct ConferenceFiles {
  std::string messageBase, bulletins, doors, directories;
};

/// A generated board as the baselines see it: host paths known in advance, nothing
/// resolved. The bench writes it once per board (WriteBoardInfo); each baseline process
/// loads it, which stands for reading the board's records.
struct BoardInfo {
  std::string korvath, drives;  // tamzo's environment
  std::string menu, database;   // host paths of the menu (its text copy adds .TXT), CMENU.MDB
  std::filesystem::path root;   // the board's directory
  std::vector<std::string> boardInputs;  // PCBOARD.DAT, CNAMES.@@@/.ADD, the package files
  std::vector<ConferenceFiles> conferences;

  /// Where the baselines write; the board generator would replace a tree holding more.
  std::filesystem::path Scratch() const { return root / "bench-out"; }
};

/// The files beside a board's directory DIR: DIR.info (the paths), DIR.rows (the work
/// table's rows, written by the facts run).
std::filesystem::path InfoPath(const std::filesystem::path& boardDir);
std::filesystem::path RowsPath(const std::filesystem::path& boardDir);

/// Loads DIR.info; without withFiles only the first lines (environment and outputs).
BoardInfo ReadBoardInfo(const std::filesystem::path& boardDir, bool withFiles);

/// The whole file as bytes; empty when it cannot be read.
std::string Slurp(const std::filesystem::path& path);

}  // namespace tamzo::bench
