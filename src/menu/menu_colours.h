// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/context.h"
#include "platform/file_version.h"

namespace tamzo {

/// The twelve colour digits of the menu; a key no line has set stays empty.
struct MenuColours {
  std::string headerBar, confNumber, confName, networkName, activeMsgs, fileAreas, blts, doors,
      background, crossLines, hilight, border;
};

/// The twelve key words of the colour lines, in the order a line is tested against them.
const std::vector<std::string>& ColourKeyWords();

/// The bright form of a colour number 1-7 as a hex digit; "F" for any other value.
std::string BrightDigit(double value);
/// Applies one line of the menu configuration file to the colours.
void ApplyColourLine(const std::string& line, MenuColours& colours);
/// The colour lines as last read, so that a file that did not change since the last
/// page is neither read nor parsed again.
struct ColourFileCache {
  bool valid = false;
  std::string text;
  std::optional<FileVersion> version;  ///< the file's, taken just before it was read
};

/// Re-reads every colour line of the menu configuration file; with a cache, only when
/// the file may have changed since the last reading (one stat tells).
void ReadMenuColours(Context& ctx, const std::string& cfgFile, MenuColours& colours,
                     ColourFileCache* cache = nullptr);

}  // namespace tamzo
