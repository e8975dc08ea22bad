// SPDX-License-Identifier: MIT
#include "setup/kept_env.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/dos_path.h"
#include "platform/drive_map.h"

namespace tamzo::setup {
namespace {

// What a drive map says of each drive, and which drive is the first (the current one
// where nothing else tells it).
std::vector<std::string> DriveDifferences(const std::string& kept, const std::string& wanted) {
  // The maps are compared drive by drive once parsed, so two texts that give the same roots and
  // the same first drive count as equal.
  const DriveMap before = DriveMap::Parse(kept), after = DriveMap::Parse(wanted);
  std::vector<std::string> differences;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string& was = before.Root(letter);
    const std::string& is = after.Root(letter);
    // An empty root stands for an unmapped drive: two of them are equal, and a drive that one side
    // alone maps is reported against "nothing".
    if (was == is) continue;
    const std::string drive = std::string(1, letter) + ":";
    differences.push_back("maps " + drive + " to " + (was.empty() ? "nothing" : was) +
                          " where this setup maps it to " + (is.empty() ? "nothing" : is));
  }
  // The order of the drives is looked at when all roots agree, since the same drives listed
  // otherwise still start from another current drive.
  if (differences.empty() && before.FirstDrive() != after.FirstDrive()) {
    differences.push_back("lists the drives as '" + kept + "' where this setup lists '" + wanted +
                          "' (the first drive is the current one)");
  }
  return differences;
}

std::string DosKey(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return DosUpper(path);
}

}  // namespace

std::optional<std::string> KeptEnvironment::Value(const std::string& name) const {
  for (const EnvSetting& setting : settings) {
    if (setting.name == name) return setting.value;
  }
  return std::nullopt;
}

// An absent file and a bad one both give nothing; only the bad one sets *fault. Callers pass an
// empty fault and test it before they test the result.
std::optional<KeptEnvironment> ReadKeptEnvironment(const std::string& hostDir, std::string* fault) {
  KeptEnvironment kept;
  kept.hostFile = hostDir + "/korvath.env";
  struct stat info {};
  if (stat(kept.hostFile.c_str(), &info) != 0) {
    if (errno == ENOENT) return std::nullopt;
    *fault = kept.hostFile + " cannot be read: " + std::strerror(errno);
    return std::nullopt;
  }
  std::ifstream in(kept.hostFile, std::ios::binary);
  std::ostringstream text;
  // An empty file puts the failure on text, not on in, so it passes the test below and goes to the
  // parser as an empty text.
  if (S_ISREG(info.st_mode)) text << in.rdbuf();
  if (!S_ISREG(info.st_mode) || !in) {
    *fault = kept.hostFile + " cannot be read" + (S_ISREG(info.st_mode) ? "" : ": not a file");
    return std::nullopt;
  }
  std::optional<std::vector<EnvSetting>> settings = ReadEnvFileText(text.str(), fault);
  if (!settings) {
    *fault = kept.hostFile + ": " + *fault;
    return std::nullopt;
  }
  kept.settings = std::move(*settings);
  return kept;
}

std::vector<std::string> EnvironmentDifferences(const KeptEnvironment& kept,
                                                const std::vector<EnvSetting>& wanted) {
  std::vector<std::string> differences;
  // The comparison goes one way: a setting that the kept file has and wanted lacks is not
  // reported.
  for (const EnvSetting& setting : wanted) {
    const std::optional<std::string> value = kept.Value(setting.name);
    if (!value) {
      differences.push_back("sets no " + setting.name + " where this setup sets '" + setting.value +
                            "'");
    } else if (setting.name == "KORVATH_DRIVES") {
      // A drive map can differ in several drives, so this one setting may add several texts.
      for (std::string& drive : DriveDifferences(*value, setting.value)) {
        differences.push_back(std::move(drive));
      }
    } else if (DosKey(*value) != DosKey(setting.value)) {
      differences.push_back("sets " + setting.name + " to '" + *value +
                            "' where this setup sets '" + setting.value + "'");
    }
  }
  return differences;
}

}  // namespace tamzo::setup
