// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

namespace tamzo::testing {

/// A fresh temporary directory for one test, removed with everything in it afterwards.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  /// The absolute host path.
  const std::filesystem::path& Path() const { return path_; }
  /// The host path of a relative name.
  std::string At(const std::string& relative) const { return (path_ / relative).string(); }
  /// Writes a file (directories made as needed).
  void Write(const std::string& relative, const std::string& bytes) const;
  /// Reads a file; empty when missing.
  std::string Read(const std::string& relative) const;
  /// Whether a file or directory exists.
  bool Exists(const std::string& relative) const;
  /// Makes a directory (and its parents).
  void MakeDir(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

/// The whole content of a file, or an empty string when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& file);

}  // namespace tamzo::testing
