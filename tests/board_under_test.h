// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "boardgen/board.h"
#include "boardgen/board_writer.h"
#include "run_harness.h"
#include "scratch_dir.h"

namespace tamzo::testing {

/// The DOS names a default boardgen board uses: its outputs and its conference file.
inline constexpr char kWorkTable[] = "C:\\KORVATH\\CMENU.MDB";
inline constexpr char kGenericMenu[] = "C:\\PCB\\GEN\\CNFN";
inline constexpr char kGenericMenuText[] = "C:\\PCB\\GEN\\CNFN.TXT";
inline constexpr char kConfDefFile[] = "C:\\PCB\\MAIN\\CNAMES.@@@";
inline constexpr char kWrittenRecord[] = "C:\\KORVATH\\TAMZO.SUM";

/// Which screens a run keeps.
enum class Screens { kAtWaits, kEveryRefresh };

/// A board written by boardgen into a scratch directory, and tamzo runs on it.
class BoardUnderTest {
 public:
  explicit BoardUnderTest(const boardgen::Board& board);

  /// Runs tamzo in-process from the PCBoard directory with these arguments.
  RunResult Run(std::vector<std::string> args, std::function<void(FaultyFileSystem&)> faults = {},
                Screens screens = Screens::kAtWaits) const;
  /// Runs tamzo in-process from the PCBoard directory, the setup adjusted first.
  RunResult RunAdjusted(std::vector<std::string> args,
                        const std::function<void(RunSetup&)>& adjust) const;
  /// The host path of a DOS path of the board.
  std::filesystem::path Host(std::string_view dosPath) const;
  /// The bytes of a board file named by its DOS path; empty when missing.
  std::string Read(std::string_view dosPath) const;
  /// Writes a board file, replacing what was there.
  void Write(std::string_view dosPath, const std::string& bytes) const;
  /// Whether a board file exists.
  bool Exists(std::string_view dosPath) const;
  /// Removes a board file.
  void Remove(std::string_view dosPath) const;
  /// Every file of the board tree by its path below the root, with its bytes.
  std::map<std::string, std::string> Snapshot() const;
  /// Leftover temporary files anywhere in the tree (names starting with "." that
  /// contain ".tamzo-").
  std::vector<std::string> TempFiles() const;
  /// Environment entries that locate the package, for a process run.
  std::vector<std::string> Environment() const;
  /// The host directory that holds the board's drives.
  const std::filesystem::path& Root() const { return written_.root; }

 private:
  ScratchDir dir_;
  boardgen::WrittenBoard written_;
};

}  // namespace tamzo::testing
