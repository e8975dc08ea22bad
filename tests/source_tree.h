// SPDX-License-Identifier: MIT
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

namespace tamzo::testing {

/// A file of the source tree, by its path there ("data/Korvath.dat", "sample/board.txt").
inline std::string DataFile(const std::string& relative) {
  return std::string(TAMZO_SOURCE_DIR) + "/" + relative;
}

/// A program of the build ("tamzo", "pcbview").
inline std::string BuiltProgram(const std::string& name) {
  return std::string(TAMZO_BINARY_DIR) + "/" + name;
}

/// The built program copied, once per test process, into a directory that every user
/// may enter: a build tree inside a directory of its owner alone (a clone made with
/// mktemp -d) cannot be run by the user a test drops to. The copies go with the process.
inline std::string BuiltProgramForAnyUser(const std::string& name) {
  namespace fs = std::filesystem;
  struct Copies {
    fs::path dir;
    std::map<std::string, std::string> made;
    ~Copies() {
      std::error_code ignored;
      if (!dir.empty()) fs::remove_all(dir, ignored);
    }
  };
  static Copies copies;
  if (auto found = copies.made.find(name); found != copies.made.end()) return found->second;
  if (copies.dir.empty()) {
    char pattern[] = "/tmp/tamzo-programs-XXXXXX";
    if (!mkdtemp(pattern) || chmod(pattern, 0755) != 0) return BuiltProgram(name);
    copies.dir = pattern;
  }
  const fs::path copy = copies.dir / name;
  std::error_code failed;
  fs::copy_file(BuiltProgram(name), copy, fs::copy_options::overwrite_existing, failed);
  if (failed || chmod(copy.c_str(), 0755) != 0) return BuiltProgram(name);
  return copies.made[name] = copy.string();
}

}  // namespace tamzo::testing
