#pragma once

#include <string>

#include "collect/run_options.h"
#include "collect/work_table.h"
#include "common/context.h"
#include "common/files.h"

namespace tamzo {

/// The two files the writer fills: the display file and its text copy.
struct MenuOutputs {
  ReplacementFile& display;
  ReplacementFile& text;
};

/// Writes the network section and the conference section from the work table, puts
/// both files in place, and ends the run with status 0. menuFile is the display file's
/// name as the driver decided it.
[[noreturn]] void WriteConferenceMenu(Context& ctx, const RunOptions& options,
                                      const std::string& menuFile, MenuOutputs outputs,
                                      WorkTable& table);

}  // namespace tamzo
