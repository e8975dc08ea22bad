#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "boardgen/board.h"
#include "boardgen/board_writer.h"
#include "boardgen/scratch_dir.h"
#include "run_harness.h"

namespace tamzo::testing {

/// Colour lines that set all twelve colours (the golden files' usual colours).
extern const std::vector<std::string> kUsualColourLines;

/// A board written by boardgen into a scratch directory, and tamzo runs on it.
class BoardUnderTest {
 public:
  explicit BoardUnderTest(const boardgen::Board& board);

  /// Runs tamzo in-process from the PCBoard directory with these arguments.
  RunResult Run(std::vector<std::string> args,
                std::function<void(FaultyFileSystem&)> faults = {}) const;
  /// The bytes of a board file named by its DOS path; empty when missing.
  std::string Read(std::string_view dosPath) const;
  /// Whether a board file exists.
  bool Exists(std::string_view dosPath) const;
  /// Replaces a board file.
  void Write(std::string_view dosPath, const std::string& bytes) const;
  /// The host path of a DOS path of the board.
  std::filesystem::path Host(std::string_view dosPath) const;
  /// Every file of the board tree by its path below the root, with its bytes.
  std::map<std::string, std::string> Snapshot() const;
  /// Leftover temporary files (names starting with "." that contain ".tamzo-").
  std::vector<std::string> TempFiles() const;
  /// Environment entries that locate the package, for a process run.
  std::vector<std::string> Environment() const;

 private:
  boardgen::ScratchDir dir_;
  boardgen::WrittenBoard written_;
};

/// The golden file tests/golden/NAME, byte for byte.
std::string Golden(const std::string& name);

/// The display file split into pages (each from its "@X0F@CLS@@POFF@" line), lines
/// without their CR LF.
std::vector<std::vector<std::string>> Pages(const std::string& display);

/// Lines of a CR LF text without their line ends.
std::vector<std::string> Lines(const std::string& text);

}  // namespace tamzo::testing
