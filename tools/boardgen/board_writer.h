// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "boardgen/board.h"

namespace tamzo::boardgen {

class HostTree;

/// A board written to disk, and the environment that lets tamzo find it.
struct WrittenBoard {
  /// Output directory, absolute.
  std::filesystem::path root;
  /// Value of KORVATH: the package directory in DOS form.
  std::string korvath;
  /// Value of KORVATH_DRIVES: every drive the board uses, mapped under root.
  std::string korvathDrives;
  /// Value of KORVATH_CWD: the directory the board runs in, which relative paths start from.
  std::string korvathCwd;
  /// Host path of a DOS path of the board, in the spelling it was written with.
  std::filesystem::path HostPath(std::string_view dosPath) const;
  /// Maps the board's DOS paths to host paths.
  std::shared_ptr<const HostTree> tree;
};

/// Writes the board's files under outDir (replacing an earlier board there) and korvath.env.
WrittenBoard WriteBoard(const Board& board, const std::filesystem::path& outDir);

/// Text of korvath.env (KORVATH, KORVATH_DRIVES, KORVATH_CWD) in the one format that a
/// shell, cron and systemd read alike; throws BoardError for a value it cannot hold.
std::string EnvFileText(const WrittenBoard& written);

}  // namespace tamzo::boardgen
