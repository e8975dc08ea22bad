#pragma once

#include <string>

#include "common/context.h"

namespace tamzo {

/// Size of a command-list record.
inline constexpr size_t kCmdListRecordSize = 64;

/// The record that binds "J" to the package's CNFN.PPE.
std::string MenuCommandRecord(const std::string& commandFile);

/// Makes sure the command list binds "J" to ProgramDir + "CNFN.PPE": appends the record
/// when no record binds exactly that, creates a missing list holding just it.
void InstallMenuCommand(Context& ctx, const std::string& cmdListPath);

}  // namespace tamzo
