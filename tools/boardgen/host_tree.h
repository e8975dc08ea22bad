// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "boardgen/board.h"
#include "boardgen/dos_path.h"

namespace tamzo::boardgen {

/// Places DOS paths under an output directory (drive C in OUT/c) with the host spelling that
/// the case rules ask for, and writes files there.
class HostTree {
 public:
  /// A tree under root; relative DOS paths resolve from runDir.
  HostTree(std::filesystem::path root, NameCase nameCase, const std::vector<CaseRule>& rules,
           std::string runDir);

  /// Host path of a DOS path; names already placed keep the spelling they were given.
  std::filesystem::path HostPathOf(std::string_view dosPath) const;

  /// Queues a file; a second file of the same DOS path must hold the same bytes.
  void AddFile(std::string_view dosPath, std::string bytes);

  /// Queues a directory (the board's own folders that hold no generated file, such as
  /// the one the menu is written to).
  void AddDirectory(std::string_view dosPath);

  /// Creates the directories and writes every queued file, then drops the queued bytes.
  void WriteAll();

  /// Host directory of every drive that holds a file, by drive letter.
  std::vector<std::pair<char, std::filesystem::path>> Drives() const;

 private:
  struct Rule {
    std::string key;
    std::size_t depth;
    NameCase nameCase;
  };
  struct File {
    std::string dosPath;
    std::filesystem::path hostPath;
    std::string bytes;
  };

  std::string Spell(const DosPath& path, std::size_t index) const;
  // Places every component of path; the first `directories` of them are directories.
  std::filesystem::path Place(const DosPath& path, std::size_t directories);
  std::filesystem::path DriveDir(char drive) const;

  std::filesystem::path root_;
  NameCase nameCase_;
  std::vector<Rule> rules_;
  std::string runDir_;
  // DOS key of every placed directory or file -> its host path.
  std::unordered_map<std::string, std::filesystem::path> placed_;
  std::vector<std::filesystem::path> directories_;
  std::vector<File> files_;
  std::unordered_map<std::string, std::size_t> fileIndex_;
  std::vector<char> drives_;
};

}  // namespace tamzo::boardgen
