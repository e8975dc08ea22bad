// SPDX-License-Identifier: MIT
#include "platform/commit_journal.h"

#include <sstream>

namespace tamzo {
namespace {

constexpr const char* kMagic = "TAMZO COMMIT JOURNAL 1";
constexpr const char* kTempTag = ".tamzo-";

bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::string TempNameFor(const std::string& name, int64_t pid, unsigned serial) {
  return "." + name + kTempTag + std::to_string(pid) + "-" + std::to_string(serial);
}

std::string BackupNameFor(const std::string& tempName) {
  return tempName + ".old";
}

int64_t PidOfTempName(const std::string& name) {
  if (name.size() < 2 || name[0] != '.') return 0;
  std::string rest = name;
  if (rest.size() > 4 && rest.compare(rest.size() - 4, 4, ".old") == 0)
    rest.resize(rest.size() - 4);
  size_t tag = rest.rfind(kTempTag);
  if (tag == std::string::npos || tag < 2) return 0;  // a name must precede the tag
  std::string ids = rest.substr(tag + 7);
  size_t dash = ids.find('-');
  std::string pid = ids.substr(0, dash);
  if (!AllDigits(pid) || pid.size() > 9) return 0;
  if (dash != std::string::npos && !AllDigits(ids.substr(dash + 1))) return 0;
  return std::stoll(pid);
}

std::string CommitJournal::Format() const {
  std::ostringstream out;
  out << kMagic << "\n";
  out << "HOST " << writer.host << "\n";
  out << "BOOT " << writer.boot << "\n";
  out << "PID " << writer.pid << "\n";
  out << "START " << writer.start << "\n";
  out << "TOKEN " << writer.token << "\n";
  out << "STATE " << (state == State::kForward ? "FORWARD" : "BACK") << "\n";
  for (const File& file : files) {
    out << "FILE " << static_cast<int>(file.old) << " " << file.serial << " " << file.dosFinal
        << "\n";
  }
  out << "END\n";
  return out.str();
}

std::optional<CommitJournal> CommitJournal::Parse(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kMagic) return std::nullopt;
  CommitJournal journal;
  bool ended = false;
  while (std::getline(in, line)) {
    size_t space = line.find(' ');
    std::string key = line.substr(0, space);
    std::string value = space == std::string::npos ? "" : line.substr(space + 1);
    if (key == "END") {
      ended = true;
      break;
    }
    if (key == "HOST") {
      journal.writer.host = value;
    } else if (key == "BOOT") {
      journal.writer.boot = value;
    } else if (key == "PID" && AllDigits(value) && value.size() <= 9) {
      journal.writer.pid = std::stoll(value);
    } else if (key == "START" && AllDigits(value) && value.size() <= 19) {
      journal.writer.start = std::stoull(value);
    } else if (key == "TOKEN" && AllDigits(value) && value.size() <= 20) {
      journal.writer.token = std::stoull(value);
    } else if (key == "STATE" && (value == "FORWARD" || value == "BACK")) {
      journal.state = value == "FORWARD" ? State::kForward : State::kBack;
    } else if (key == "FILE" && value.size() > 2 && value[0] >= '0' && value[0] <= '2' &&
               value[1] == ' ') {
      File file;
      file.old = static_cast<Old>(value[0] - '0');
      std::string rest = value.substr(2);
      size_t cut = rest.find(' ');
      if (cut == std::string::npos) return std::nullopt;
      std::string serial = rest.substr(0, cut);
      if (!AllDigits(serial) || serial.size() > 9) return std::nullopt;
      file.serial = static_cast<unsigned>(std::stoul(serial));
      file.dosFinal = rest.substr(cut + 1);
      journal.files.push_back(std::move(file));
    } else {
      return std::nullopt;
    }
  }
  if (!ended || journal.writer.pid == 0) return std::nullopt;
  return journal;
}

}  // namespace tamzo
