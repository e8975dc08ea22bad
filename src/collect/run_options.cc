// SPDX-License-Identifier: MIT
#include "collect/run_options.h"

#include "common/files.h"
#include "common/screens.h"
#include "common/text_utils.h"

namespace tamzo {
namespace {

constexpr int kSwitchPlaces = 4;

bool Contains(const std::string& text, const char* word) {
  return text.find(word) != std::string::npos;
}

// A configuration file is named by a bare file name inside the package directory;
// a value with a path in it must not reach any other file.
bool LeavesPackageDirectory(const std::string& value) {
  return value.find('\\') != std::string::npos || value.find("..") != std::string::npos;
}

void ApplySwitch(Context& ctx, const std::string& text, RunOptions& options) {
  std::vector<std::string> parts = SplitTokens(text, ":", 4);
  std::string first = TrimBlanks(parts[1]);
  std::string second = TrimBlanks(parts[2]);
  if (Contains(text, "CNF") || Contains(text, "CFG")) {
    options.cfgFile = ctx.package.programDir + first;
    options.cfgValueUnsafe = LeavesPackageDirectory(first);
  } else if (Contains(text, "SEC")) {
    options.secLevel = first;
  } else if (Contains(text, "PPE")) {
    options.ppeOutput = true;
  } else if (Contains(text, "SORTCMD")) {
    options.sortCmdType = ToInt16(NumericValue(first));
    options.sortCmd = true;
    options.secLevel = second;
  } else if (Contains(text, "INSTALL")) {
    options.install = true;
  }
}

}  // namespace

void ParseCommandLine(Context& ctx, const std::string& commandLine, RunOptions& options) {
  std::string line = UpperAscii(commandLine);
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
  if (value == 0) {
    options.secLevel.clear();
  } else if (value > 0) {
    options.allConfs = false;
  }
}

void ReadMenuConfig(Context& ctx, RunOptions& options) {
  TextReader reader(ctx, options.cfgFile);
  std::string line;
  while (reader.Next(&line)) {
    std::string upper = UpperAscii(line);
    if (Contains(upper, "PPE")) {
      std::string value = SplitTokens(upper, ":", 2)[1];
      if (value == "Y") options.ppeOutput = true;
      if (value == "N") options.ppeOutput = false;
    }
    if (Contains(upper, "SORTTYPE")) {
      options.sortType = ToInt16(NumericValue(SplitTokens(upper, ":", 2)[1]));
    }
    ++options.cfgLineCount;
    options.networkLines.push_back(ParseNetworkLine(line));
    options.cfgLines.push_back(std::move(line));
  }
}

RunOptions ReadRunOptions(Context& ctx, const std::string& commandLine) {
  RunOptions options;
  ParseCommandLine(ctx, commandLine, options);
  NormaliseSecurity(options);
  if (options.cfgValueUnsafe || !FileExists(ctx, options.cfgFile)) {
    ShowFatalFileMessage(ctx, options.cfgFile);
  }
  ReadMenuConfig(ctx, options);
  return options;
}

NetworkLine ParseNetworkLine(const std::string& line) {
  std::vector<std::string> parts = SplitTokens(line, ":", 4);
  NetworkLine parsed;
  parsed.network = TrimBlanks(parts[1]);
  const std::string& key = parts[0];
  if (key.find('-') != std::string::npos) {
    std::vector<std::string> bounds = SplitTokens(key, "-", 2);
    parsed.range = true;
    parsed.low = ToInteger(NumericValue(bounds[0]));
    parsed.high = ToInteger(NumericValue(bounds[1]));
  } else {
    parsed.low = parsed.high = ToInteger(NumericValue(key));
  }
  return parsed;
}

NetworkLookup FindConfNetwork(const RunOptions& options, int64_t confNumber) {
  size_t count = std::min<size_t>(static_cast<size_t>(std::max(options.cfgLineCount, 0)),
                                  options.networkLines.size());
  for (size_t i = 0; i < count; ++i) {
    const NetworkLine& line = options.networkLines[i];
    if (line.low <= confNumber && confNumber <= line.high) return {true, line.network};
  }
  return {};
}

}  // namespace tamzo
