// SPDX-License-Identifier: MIT
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace tamzo {

// The POSIX calls that the parts of RealFileSystem share.

/// Whether another process holds a lock on fd that conflicts with the access.
bool LockConflicts(int fd, OpenMode mode);

/// Reads up to maxBytes from offset into *bytes (fewer only at the end of the file);
/// gives 0 or the errno of the read that failed.
int ReadUpTo(int fd, uint64_t offset, size_t maxBytes, std::string* bytes);

/// What stat or lstat told of a name.
HostFileInfo InfoOf(const struct stat& info);

/// What a name that is neither a regular file nor a directory is ("a FIFO", "a
/// character device"); nullptr for those two.
const char* OtherKindOf(mode_t mode);
/// The failure of a file the program must read or write as a file that is something
/// else: "C:\PCB\GEN\F.LST is not a regular file (a FIFO)".
Failure NotRegularFile(std::string_view dosPath, const char* kind, std::string hostPath);

/// A call that a signal interrupted: the run ends if the signal is one that ends it,
/// else (true) the call is made again.
bool Interrupted(int err);

}  // namespace tamzo
