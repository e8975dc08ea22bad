// SPDX-License-Identifier: MIT
#include "collect/run_options.h"

#include "collect/sort_order.h"
#include "common/files.h"
#include "common/screens.h"
#include "common/text_utils.h"
#include "common/warnings.h"

namespace tamzo {
namespace {

// Turns the command line and the menu configuration file into one RunOptions, and finds the
// network of a conference from that file. ReadRunOptions sets the order: the switches are applied,
// the level is settled, doubtful switches are reported, the file is checked for, and then its
// lines are read and may override the switches. FindConfNetwork later searches the lines that
// ReadMenuConfig parsed. ApplySwitch, WarnDoubtfulSwitch and WarnLevelGivenAgain test the switch
// words in the same order, so a change to that order has to be made in them together.
constexpr int kSwitchPlaces = 4;
// Callers' security levels are bytes.
constexpr int64_t kHighestLevel = 255;

// The word counts wherever it stands, so /SECURITY:20 is a SEC switch. Case matters, so callers
// pass upper-cased text.
bool Contains(const std::string& text, const char* word) {
  return text.find(word) != std::string::npos;
}

// A configuration file is named by a bare file name inside the package directory;
// a value with a path in it must not reach any other file.
bool LeavesPackageDirectory(const std::string& value) {
  // One backslash is enough, so SUB\NET.CFG is refused although it lies below the package
  // directory.
  return value.find('\\') != std::string::npos || value.find("..") != std::string::npos;
}

// The first word that matches decides: CFG:SEC.CFG names a file and sets no level. A text with
// none of the words changes nothing.
void ApplySwitch(Context& ctx, const std::string& text, RunOptions& options) {
  std::vector<std::string> parts = SplitTokens(text, ":", 4);
  std::string first = TrimBlanks(parts[1]);
  std::string second = TrimBlanks(parts[2]);
  if (Contains(text, "CNF") || Contains(text, "CFG")) {
    options.cfgFile = ctx.package.programDir + first;
    // Set anew by each CFG switch, so the flag belongs to the file name that counts in the end.
    options.cfgValueUnsafe = LeavesPackageDirectory(first);
  } else if (Contains(text, "SEC")) {
    options.secLevel = first;
  } else if (Contains(text, "PPE")) {
    // The file may still change ppeOutput; ppeSwitch keeps the fact that the command line asked
    // for it.
    options.ppeOutput = options.ppeSwitch = true;
  } else if (Contains(text, "SORTCMD")) {
    options.sortCmdType = ToInt16(NumericValue(first));
    options.sortCmd = true;
    // Replaces an earlier level even when this switch gives none: /SEC:20 /SORTCMD:3 leaves it
    // empty, which means the generic menu.
    options.secLevel = second;
  } else if (Contains(text, "INSTALL")) {
    options.install = true;
  }
}

// The switch words, in the order the rules try them.
constexpr const char* kSwitchWords[] = {"CNF", "CFG", "SEC", "PPE", "SORTCMD", "INSTALL"};

// Needs the same words as ApplySwitch, or text before the first slash would be reported as ignored
// although it had an effect.
bool NamesASwitch(const std::string& text) {
  for (const char* word : kSwitchWords) {
    if (Contains(text, word)) return true;
  }
  return false;
}

bool IsWholeNumber(const std::string& text) {
  size_t digits = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  // True for an empty text and for a lone sign, neither of which has a digit.
  if (digits == text.size()) return false;
  for (size_t i = digits; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// The menu that the whole command line asks for, as the warnings name it.
std::string MenuWritten(const RunOptions& options) {
  // Comes before the level because secLevel still holds the text ALL here, which is no number to
  // show.
  if (options.allConfs) return "the menu of every conference (ALL)";
  const int64_t level = ToInteger(NumericValue(options.secLevel));
  // NormaliseSecurity keeps a negative level, so -5 has to be turned into the generic menu here.
  if (options.secLevel.empty() || level <= 0) return "the generic menu";
  return "the menu for level " + std::to_string(level);
}

// A level that is a number the board's callers never have.
void WarnLevelOutOfRange(Context& ctx, const std::string& subject, const std::string& level) {
  const int64_t value = ToInteger(NumericValue(level));
  if (value < 0) {
    Warn(ctx, subject,
         "level " + level + " is below 0; the generic menu is written, listing only the "
         "conferences open to level " + level);
  } else if (value > kHighestLevel) {
    Warn(ctx, subject,
         "level " + level + " is above 255, the highest level a caller can have; the menu for "
         "level " + level + " is written, but the board shows it to no caller");
  }
}

// A level that is empty or no plain number: the switch is named with the menu written.
void WarnDoubtfulLevel(Context& ctx, const std::string& subject, const std::string& level,
                       const std::string& form, const RunOptions& options) {
  if (level == "ALL") return;
  if (IsWholeNumber(level)) {
    WarnLevelOutOfRange(ctx, subject, level);
    return;
  }
  // The message quotes this switch but names the menu of the whole line: for /SEC:ABC /SEC:20 it
  // says that the menu for level 20 is written.
  const std::string given =
      level.empty() ? "no level is given (" + form + ")" : "\"" + level + "\" is not a number";
  Warn(ctx, subject, given + "; " + MenuWritten(options) + " is written");
}

// What an order given outside 1-4 does: the order used, any value but 2-4 being 1.
std::string SortOrderDoubt(const std::string& order, int16_t value) {
  const int used = value >= 2 && value <= 4 ? value : 1;
  const std::string given =
      order.empty() ? "no sort order is given" : "sort order " + order + " is not 1-4";
  return given + "; the menu is written in order " + std::to_string(used) + " " +
         SortOrderFor(used).caption;
}

// Judges this switch's own order but reports the order of the run: with /SORTCMD:9 /SORTCMD:3 the
// 9 is doubted and order 3 is named.
void WarnDoubtfulSortOrder(Context& ctx, const std::string& subject, const std::string& order,
                           const RunOptions& options) {
  const int16_t value = ToInt16(NumericValue(order));
  if (value >= 1 && value <= 4) return;
  // The order of the whole line: the last sort-only switch's.
  Warn(ctx, subject, SortOrderDoubt(order, options.sortCmdType));
}

// A configuration file is always one of the package directory: the drive (the name
// split at its colons) or the directory the sysop wrote is not taken.
void WarnCfgPath(Context& ctx, const std::string& subject, const std::vector<std::string>& parts) {
  const std::string first = TrimBlanks(parts[1]);
  // CFG:C:\X.CFG splits into CFG, C and \X.CFG, and one character followed by more text is taken
  // as a drive. CFG:C alone is a file name.
  const bool drive = first.size() == 1 && !TrimBlanks(parts[2]).empty();
  if (!drive && first.find('\\') == std::string::npos) return;
  Warn(ctx, subject,
       "names a drive or directory, but the menu configuration is always a file of the "
       "package directory, so the file is " + ctx.package.programDir + first);
}

// One switch text, checked as the rules read it (the first word found decides).
void WarnDoubtfulSwitch(Context& ctx, const std::string& subject, const std::string& text,
                        const RunOptions& options) {
  std::vector<std::string> parts = SplitTokens(text, ":", 4);
  const std::string first = TrimBlanks(parts[1]);
  if (Contains(text, "CNF") || Contains(text, "CFG")) {
    WarnCfgPath(ctx, subject, parts);
  } else if (Contains(text, "SEC")) {
    WarnDoubtfulLevel(ctx, subject, first, "/SEC:level", options);
  } else if (Contains(text, "PPE")) {
    return;
  } else if (Contains(text, "SORTCMD")) {
    // One switch can give two warnings: /SORTCMD:9 is reported for its order and again for its
    // missing level.
    WarnDoubtfulSortOrder(ctx, subject, first, options);
    WarnDoubtfulLevel(ctx, subject, TrimBlanks(parts[2]),
                      "/SORTCMD:order:level, with level 0 for the generic menu", options);
  } else if (!Contains(text, "INSTALL")) {
    Warn(ctx, subject, "is no switch of tamzo (CFG, SEC, PPE, SORTCMD, INSTALL) and is ignored",
         WarningWeight::kSwitchTypo);
  }
}

// The level, given by a SEC or SORTCMD switch, given again by a later one: the last
// counts, as for every switch.
void WarnLevelGivenAgain(Context& ctx, const std::string& subject, const std::string& text,
                         const RunOptions& options, std::string& levelFrom) {
  std::vector<std::string> parts = SplitTokens(text, ":", 4);
  std::string level;
  if (Contains(text, "CNF") || Contains(text, "CFG")) return;
  if (Contains(text, "SEC")) {
    level = TrimBlanks(parts[1]);
  } else if (!Contains(text, "PPE") && Contains(text, "SORTCMD")) {
    level = TrimBlanks(parts[2]);
  }
  // An empty level is reported by WarnDoubtfulLevel and is not remembered as an earlier one.
  if (level.empty()) return;
  if (!levelFrom.empty()) {
    Warn(ctx, subject,
         "gives the level again, after " + levelFrom + "; the last one counts: " +
             MenuWritten(options) + " is written");
  }
  // Replaced after the warning, so a third level is said to come after the second, not the first.
  levelFrom = subject;
}

}  // namespace

void ParseCommandLine(Context& ctx, const std::string& commandLine, RunOptions& options) {
  std::string line = UpperAscii(commandLine);
  // Without a slash nothing is applied: SEC:20 alone is ignored, while in SEC:20 /PPE it sets the
  // level.
  if (line.find('/') != std::string::npos) {
    for (const std::string& text : SplitTokens(line, "/", kSwitchPlaces)) {
      ApplySwitch(ctx, text, options);
    }
  }
  if (TrimBlanks(options.cfgFile).empty()) {
    options.cfgFile = ctx.package.programDir + "Tamzo.cfg";
    options.cfgValueUnsafe = false;
  }
}

void NormaliseSecurity(RunOptions& options) {
  if (TrimBlanks(UpperAscii(options.secLevel)) == "ALL") {
    options.allConfs = true;
    return;
  }
  double value = NumericValue(options.secLevel);
  // Text that is no number, such as ABC, reads as 0 and is cleared too. A negative level passes
  // both tests and stays as written.
  if (value == 0) {
    options.secLevel.clear();
  } else if (value > 0) {
    options.allConfs = false;
  }
}

// Reads each line as a network line, whether or not it also holds a setting. cfgLines,
// networkLines and cfgLineCount grow together, so line n is entry n - 1.
void ReadMenuConfig(Context& ctx, RunOptions& options) {
  TextReader reader(ctx, options.cfgFile);
  std::string line;
  while (reader.Next(&line)) {
    std::string upper = UpperAscii(line);
    const int number = options.cfgLineCount + 1;
    if (Contains(upper, "PPE")) {
      // The value is not trimmed: "PPE: Y" has a blank before the Y and changes nothing, while
      // PPE:N turns off what /PPE asked for.
      std::string value = SplitTokens(upper, ":", 2)[1];
      if (value == "Y" || value == "N") {
        options.ppeOutput = value == "Y";
        options.ppeLine = number;
      }
    }
    if (Contains(upper, "SORTTYPE")) {
      // Unlike PPE, a value that is no number still counts: SORTTYPE:X sets 0, even after an
      // earlier SORTTYPE:3.
      options.sortType = ToInt16(NumericValue(SplitTokens(upper, ":", 2)[1]));
      options.sortTypeLine = number;
    }
    ++options.cfgLineCount;
    options.networkLines.push_back(ParseNetworkLine(line));
    options.cfgLines.push_back(std::move(line));
  }
}

void WarnDoubtfulSwitches(Context& ctx, const std::string& commandLine, const RunOptions& options) {
  const std::string line = UpperAscii(commandLine);
  if (line.find('/') == std::string::npos) return;
  std::vector<std::string> texts;
  std::string rest = line;
  // Splits without the limit of four, so that the switches ParseCommandLine dropped can be named.
  for (std::string text = NextToken(rest, "/"); !text.empty(); text = NextToken(rest, "/")) {
    texts.push_back(std::move(text));
  }
  // Text before the first "/" takes the first of the four places.
  const bool before = line[0] != '/';
  std::string levelFrom;  // the last switch read that gave a level
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string trimmed = TrimBlanks(texts[i]);
    // A blank text is passed over but keeps its index, so it still takes up one of the four
    // places.
    if (trimmed.empty()) continue;
    const bool leading = before && i == 0;
    const std::string subject = leading ? trimmed : "/" + trimmed;
    if (i >= static_cast<size_t>(kSwitchPlaces)) {
      Warn(ctx, subject, "lies past the four switches that are read and is ignored",
           WarningWeight::kSwitchTypo);
    } else if (leading && !NamesASwitch(texts[i])) {
      Warn(ctx, "text before the first \"/\"",
           "\"" + trimmed + "\" is no switch and is ignored, but takes one of the four places",
           WarningWeight::kSwitchTypo);
    } else {
      if (leading) {
        Warn(ctx, "text before the first \"/\"", "\"" + trimmed + "\" is read as a switch",
             WarningWeight::kSwitchTypo);
      }
      WarnDoubtfulSwitch(ctx, subject, texts[i], options);
      WarnLevelGivenAgain(ctx, subject, texts[i], options, levelFrom);
    }
  }
}

void WarnDoubtfulSettings(Context& ctx, const RunOptions& options) {
  auto lineOf = [&](int number) { return options.cfgFile + " line " + std::to_string(number); };
  // After /PPE, ppeOutput can be false here because a PPE:N line cleared it. The test of ppeLine
  // also guards the index below.
  if (options.ppeSwitch && !options.ppeOutput && options.ppeLine > 0) {
    Warn(ctx, lineOf(options.ppeLine),
         "\"" + options.cfgLines[options.ppeLine - 1] + "\" overrides /PPE: the menu is written "
         "for the board's own J (line 42 of PCBOARD.DAT), not for CNFN.PPE");
  }
  // A sort-only run takes its order from the switch.
  const bool inRange = options.sortType >= 1 && options.sortType <= 4;
  // A file without SORTTYPE leaves sortType at 0, which is out of range too; sortTypeLine keeps
  // that case silent.
  if (!options.sortCmd && options.sortTypeLine > 0 && !inRange) {
    const std::string& line = options.cfgLines[options.sortTypeLine - 1];
    Warn(ctx, lineOf(options.sortTypeLine),
         "\"" + line + "\": " +
             SortOrderDoubt(TrimBlanks(SplitTokens(line, ":", 2)[1]), options.sortType));
  }
}

RunOptions ReadRunOptions(Context& ctx, const std::string& commandLine) {
  RunOptions options;
  ParseCommandLine(ctx, commandLine, options);
  NormaliseSecurity(options);
  // Follows NormaliseSecurity because the warnings name the settled menu, and precedes the file
  // check so that they are given even when the run ends there.
  WarnDoubtfulSwitches(ctx, commandLine, options);
  // The flag is tested first, so a refused name is not even looked up on disk.
  if (options.cfgValueUnsafe || !RequiredFileExists(ctx, options.cfgFile)) {
    ShowFatalFileMessage(ctx, options.cfgFile);
  }
  ReadMenuConfig(ctx, options);
  WarnDoubtfulSettings(ctx, options);
  return options;
}

NetworkLine ParseNetworkLine(const std::string& line) {
  std::vector<std::string> parts = SplitTokens(line, ":", 4);
  NetworkLine parsed;
  parsed.network = TrimBlanks(parts[1]);
  const std::string& key = parts[0];
  // The hyphen is looked for in the key alone, so 5:Net-A stays a single number.
  if (key.find('-') != std::string::npos) {
    // A key of -5 gives the bounds 5 and empty text, so low is 5, high is 0 and no conference
    // matches.
    std::vector<std::string> bounds = SplitTokens(key, "-", 2);
    parsed.range = true;
    parsed.low = ToInteger(NumericValue(bounds[0]));
    parsed.high = ToInteger(NumericValue(bounds[1]));
  } else {
    // A key that is no number reads as 0, so PPE:Y and blank lines become entries for conference
    // 0.
    parsed.low = parsed.high = ToInteger(NumericValue(key));
  }
  return parsed;
}

NetworkLookup FindConfNetwork(const RunOptions& options, int64_t confNumber) {
  // A negative count is raised to 0 before the cast, which would make it huge, and the count
  // cannot pass the end of networkLines.
  size_t count = std::min<size_t>(static_cast<size_t>(std::max(options.cfgLineCount, 0)),
                                  options.networkLines.size());
  for (size_t i = 0; i < count; ++i) {
    const NetworkLine& line = options.networkLines[i];
    // Both ends belong to the range. The found flag tells a matching line with an empty network
    // from no match.
    if (line.low <= confNumber && confNumber <= line.high) return {true, line.network};
  }
  return {};
}

}  // namespace tamzo
