// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ascii.h"
#include "platform/drive_map.h"
#include "platform/failure.h"

namespace tamzo {

// The grammar of DOS paths and of the host paths they become, without looking at the
// host: DosPathResolver (dos_path_resolver.h) does that.

/// Upper-cases the ASCII letters a-z only, as DOS folds names.
inline std::string DosUpper(std::string_view text) {
  return UpperAscii(text);
}

/// Orders names as DOS sees them: letter case does not count.
bool DosLess(std::string_view a, std::string_view b);

/// Whether a path starts with a drive letter and its colon ("C:").
bool HasDriveLetter(std::string_view path);
/// Whether a path (after its drive letter) starts at the root: with "\" or "/".
bool IsRooted(std::string_view path);

/// Whether a file name (with or without an extension) is one of the DOS device names
/// (CON, NUL, PRN, AUX, COM1-COM4, LPT1-LPT3, CLOCK$), which no node could open as a file.
bool IsDosDeviceName(std::string_view name);

/// Why a DOS path could not be a DOS file name, or empty when it could: DOS refuses
/// blanks, control characters and " * + , : ; < = > ? [ ] | in names ("\" and "/"
/// separate them, ":" follows a drive letter). Long names and several dots pass, as
/// boards on setups with long file names use them.
std::string DosNameFault(std::string_view path);

/// A DOS path made absolute: its drive and its components, "." dropped and ".."
/// applied, never above the drive's root.
struct AbsoluteDosPath {
  char drive = 0;
  std::vector<std::string> parts;
  /// The path as text: "C:\PCB\GEN\CNFN", "C:\" for the root.
  std::string Text() const;
};

/// The absolute form of a DOS path: from cwd where it is relative (or relative on cwd's
/// drive, "C:NAME"), on cwd's drive where it has no letter. A path on a drive that
/// drives does not map, or any path where the map is malformed, is kDeviceUnavailable
/// with a detail that says how to map it; an empty path or one holding a NUL is
/// kBadFileName.
Failure MakeAbsolute(const AbsoluteDosPath& cwd, const DriveMap& drives, std::string_view dosPath,
                     AbsoluteDosPath* absolute);
/// An absolute DOS path with its drive ("C:\PCB") as components; kBadFileName without
/// a drive letter.
Failure ParseAbsolute(std::string_view dosPath, AbsoluteDosPath* absolute);
/// Whether a path, as written and made absolute, names a directory: it ends in a
/// separator, "." or "..", or is a drive's root.
bool NamesDirectory(std::string_view dosPath, const AbsoluteDosPath& path);

/// Splits a DOS path before its last name: the directory as written, separator
/// included ("C:\\PCB\\", "C:\\", "C:"; "." for a bare name), and the name.
std::pair<std::string, std::string> SplitDosPath(std::string_view dosPath);
/// A name in a directory as SplitDosPath gives it ("." for none).
std::string JoinDosPath(std::string_view directory, std::string_view name);

/// Joins a host directory and a name.
std::string JoinHost(const std::string& dir, std::string_view name);

/// Splits a host path into its directory and its last name.
std::pair<std::string, std::string> SplitHostPath(const std::string& hostPath);

/// An absolute host path with "." and ".." applied and repeated slashes dropped; empty
/// for a relative path.
std::string NormalHostPath(std::string_view hostPath);

/// Whether a host path is root or lies below it.
bool IsInsideHost(std::string_view path, std::string_view root);

}  // namespace tamzo
