// SPDX-License-Identifier: MIT
#include "menu/menu_colours.h"

#include <utility>
#include <vector>

#include "common/files.h"
#include "common/text_utils.h"

namespace tamzo {
namespace {

// How an out-of-range value falls back, and whether the bright flag counts.
enum class Rule { kColumn, kHeader, kBackground, kBorder, kHilight };

struct ColourKey {
  const char* word;
  std::string MenuColours::*field;
  Rule rule;
};

const ColourKey kKeys[] = {
    {"HEADERBAR", &MenuColours::headerBar, Rule::kHeader},
    {"CONFNUMBER", &MenuColours::confNumber, Rule::kColumn},
    {"CONFNAME", &MenuColours::confName, Rule::kColumn},
    {"NETWORKNAME", &MenuColours::networkName, Rule::kColumn},
    {"ACTIVEMSGS", &MenuColours::activeMsgs, Rule::kColumn},
    {"FILEAREAS", &MenuColours::fileAreas, Rule::kColumn},
    {"BLTS", &MenuColours::blts, Rule::kColumn},
    {"DOORS", &MenuColours::doors, Rule::kColumn},
    {"BACKGROUND", &MenuColours::background, Rule::kBackground},
    {"CROSSLINES", &MenuColours::crossLines, Rule::kHeader},
    {"HILIGHT", &MenuColours::hilight, Rule::kHilight},
    {"BORDER", &MenuColours::border, Rule::kBorder},
};

std::string ColourFor(Rule rule, double v, const std::string& trimmed, bool bright) {
  switch (rule) {
    case Rule::kHeader:
      return v > 8 ? "4" : bright ? BrightDigit(v) : trimmed;
    case Rule::kColumn:
      return v > 8 ? "1" : bright ? BrightDigit(v) : trimmed;
    case Rule::kBackground:
      return v >= 8 ? "7" : trimmed;
    case Rule::kBorder:
      return v > 8 ? "0" : trimmed;
    case Rule::kHilight:
      return BrightDigit(v);
  }
  return trimmed;
}

}  // namespace

const std::vector<std::string>& ColourKeyWords() {
  static const std::vector<std::string> kWords = [] {
    std::vector<std::string> words;
    for (const ColourKey& key : kKeys) words.emplace_back(key.word);
    return words;
  }();
  return kWords;
}

std::string BrightDigit(double value) {
  static const char* kDigits[] = {"9", "A", "B", "C", "D", "E", "F"};
  if (value >= 1 && value <= 7 && value == static_cast<int>(value)) {
    return kDigits[static_cast<int>(value) - 1];
  }
  return "F";
}

void ApplyColourLine(const std::string& line, MenuColours& colours) {
  std::vector<std::string> parts = SplitTokens(UpperAscii(line), ":", 3);
  double v = NumericValue(parts[1]);
  std::string trimmed = TrimBlanks(parts[1]);
  bool bright = parts[2].find('Y') != std::string::npos;
  for (const ColourKey& key : kKeys) {
    if (parts[0].find(key.word) == std::string::npos) continue;
    colours.*key.field = ColourFor(key.rule, v, trimmed, bright);
  }
}

void ReadMenuColours(Context& ctx, const std::string& cfgFile, MenuColours& colours,
                     ColourFileCache* cache) {
  // The version is taken before the reading, so a change made after it shows at the
  // next page. A version whose time is recent is not trusted: a change within the same
  // timestamp tick would keep it. Anything the stat cannot tell (a missing file, a
  // failure) is met by the reading, as it always was.
  std::optional<FileVersion> version;
  if (cache) {
    version = VersionOf(ctx.fs, cfgFile);
    if (cache->valid && StillAsRead(cache->version, version)) {
      ctx.errors.currentFileName = cfgFile;  // as the reading would
      return;
    }
  }
  std::string text = ReadWholeFile(ctx, cfgFile);
  // Applying the same lines again gives the same colours: each colour is set by the
  // last line that names it.
  if (cache && cache->valid && cache->text == text) {
    cache->version = version;
    return;
  }
  if (cache) *cache = {true, text, version};
  TextReader reader(ctx, TextReader::FromText{}, std::move(text));
  for (std::string line; reader.Next(&line);) ApplyColourLine(line, colours);
}

}  // namespace tamzo
