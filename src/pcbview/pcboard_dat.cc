// SPDX-License-Identifier: MIT
#include "pcbview/pcboard_dat.h"

#include <charconv>
#include <optional>

#include "pcbview/file_io.h"

namespace tamzo::pcbview {
namespace {

// Takes one decimal number from a fixed line of the board's settings text and turns it into a
// colour attribute. The text is cut at the first Ctrl-Z, Line picks the line, Trimmed drops its
// outer spaces, and from_chars must then consume all that is left. A missing line or a failed
// check throws FileError.
constexpr int kDefaultColourLine = 222;

// Line n (1-based) without its line end, or nothing when the text has fewer lines.
std::optional<std::string_view> Line(std::string_view text, int n) {
  for (int i = 1; i < n; ++i) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    text.remove_prefix(end + 1);
  }
  // Nothing after the last line feed is no line: "a\n" has one line, while a blank line with its
  // own line feed comes back as an empty string.
  if (text.empty()) return std::nullopt;
  text = text.substr(0, text.find('\n'));
  if (text.ends_with('\r')) text.remove_suffix(1);
  return text;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

TextAttribute DefaultColourOf(std::string_view pcboardDat, const std::string& path) {
  pcboardDat = pcboardDat.substr(0, pcboardDat.find('\x1A'));
  const std::optional<std::string_view> line = Line(pcboardDat, kDefaultColourLine);
  if (!line) {
    throw FileError(path + " has no line " + std::to_string(kDefaultColourLine) +
                    " (the default colour)");
  }
  const std::string_view digits = Trimmed(*line);
  unsigned value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // 31 gives 0x1F; a blank line, "31x", "-1" and 256 are refused.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
      value > 0xFF) {
    throw FileError(path + " line " + std::to_string(kDefaultColourLine) + ": \"" +
                    std::string(*line) + "\" is not a colour (a number 0 to 255)");
  }
  return static_cast<TextAttribute>(value);
}

}  // namespace tamzo::pcbview
