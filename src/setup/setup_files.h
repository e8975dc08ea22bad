// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace tamzo::setup {

/// A whole file read through the file system; *bytes is left empty on failure.
Failure ReadDosFile(FileSystem& fs, std::string_view dosPath, std::string* bytes);

/// A file to put in place: its DOS path and its bytes.
struct PendingFile {
  std::string dosPath;
  std::string bytes;
};

/// Writes every file under a temporary name beside it, then renames them all into
/// place together; on failure none is replaced and the temporaries are removed.
/// *failedPath names the file that failed.
Failure ReplaceAll(FileSystem& fs, const std::vector<PendingFile>& files, std::string* failedPath);

/// A failure as one line: its detail, else a description of its code.
std::string FailureText(const Failure& failure);

/// The host path of a DOS path for messages, or the DOS path when it does not resolve.
std::string HostForMessage(FileSystem& fs, std::string_view dosPath);

}  // namespace tamzo::setup
