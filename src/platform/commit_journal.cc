// SPDX-License-Identifier: MIT
#include "platform/commit_journal.h"

#include <atomic>
#include <charconv>
#include <limits>
#include <map>
#include <sstream>
#include <string_view>

#include "platform/ascii.h"

namespace tamzo {
namespace {

constexpr std::string_view kMagic = "TAMZO COMMIT JOURNAL 3";
// The format before the writer's directory was recorded; still read, so that a run
// killed by an upgrade is recovered.
constexpr std::string_view kMagicWithoutDirectory = "TAMZO COMMIT JOURNAL 2";
constexpr std::string_view kMagicStem = "TAMZO COMMIT JOURNAL ";
constexpr std::string_view kTempTag = ".tamzo-";
constexpr std::string_view kBackupTag = ".old";

std::atomic<unsigned> tempSerial{0};

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Digits only, no sign, no blanks, and no more than max: anything else is damage.
bool ParseNumber(std::string_view text, uint64_t max, uint64_t* value) {
  if (!AllDigits(text)) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size() && *value <= max;
}

// A text field of a journal line: printable, as the writer's host and boot id are.
bool PlainText(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

// The next blank-separated word of a FILE line; the path that ends the line may hold
// blanks and is the rest.
std::string_view NextWord(std::string_view& rest) {
  size_t cut = rest.find(' ');
  std::string_view word = rest.substr(0, cut);
  rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  return word;
}

bool ParseIdentity(std::string_view& rest, CommitJournal::Identity* identity) {
  constexpr uint64_t kAny = std::numeric_limits<uint64_t>::max();
  return ParseNumber(NextWord(rest), kAny, &identity->device) &&
         ParseNumber(NextWord(rest), kAny, &identity->inode) &&
         ParseNumber(NextWord(rest), kAny, &identity->size);
}

bool ParseFile(std::string_view value, CommitJournal::File* file) {
  uint64_t old = 0, serial = 0;
  if (!ParseNumber(NextWord(value), 2, &old) ||
      !ParseNumber(NextWord(value), std::numeric_limits<unsigned>::max(), &serial) ||
      !ParseIdentity(value, &file->temp) || !ParseIdentity(value, &file->backup)) {
    return false;
  }
  file->old = static_cast<CommitJournal::Old>(old);
  file->serial = static_cast<unsigned>(serial);
  file->dosFinal = std::string(value);
  return !file->dosFinal.empty() && PlainText(file->dosFinal);
}

// Reads the text line by line into the journal; every key but FILE appears once.
class JournalReader {
 public:
  explicit JournalReader(std::string* why) : why_(why) {}

  std::optional<CommitJournal> Read(const std::string& text) {
    size_t at = 0;
    std::string_view line;
    if (!NextLine(text, &at, &line)) return Damaged("empty");
    if (line != kMagic && line != kMagicWithoutDirectory) {
      const bool versioned =
          line.starts_with(kMagicStem) && AllDigits(line.substr(kMagicStem.size()));
      return Damaged(versioned ? "written by another version of tamzo" : "not a commit journal");
    }
    withDirectory_ = line == kMagic;
    while (NextLine(text, &at, &line)) {
      if (line == "END") {
        if (at != text.size()) return Damaged("text after its end");
        return Finish();
      }
      if (!Take(line)) return std::nullopt;
    }
    return Damaged("cut short (no END line)");
  }

 private:
  static bool NextLine(const std::string& text, size_t* at, std::string_view* line) {
    if (*at >= text.size()) return false;
    size_t end = text.find('\n', *at);
    if (end == std::string::npos) end = text.size();
    *line = std::string_view(text).substr(*at, end - *at);
    *at = end == text.size() ? end : end + 1;
    return true;
  }

  bool Take(std::string_view line) {
    size_t space = line.find(' ');
    std::string key(line.substr(0, space));
    std::string_view value = space == std::string_view::npos ? "" : line.substr(space + 1);
    if (key == "FILE") return TakeFile(value);
    if (++seen_[key] > 1) return Fail("two " + key + " lines");
    constexpr uint64_t kAny = std::numeric_limits<uint64_t>::max();
    uint64_t number = 0;
    RunIdentity& writer = journal_.writer;
    if (key == "HOST" && !value.empty() && PlainText(value)) {
      writer.host = value;
    } else if (key == "BOOT" && PlainText(value)) {
      writer.boot = value;
    } else if (key == "PID" && ParseNumber(value, std::numeric_limits<int32_t>::max(), &number) &&
               number > 0) {
      writer.pid = static_cast<int64_t>(number);
    } else if (key == "START" && ParseNumber(value, kAny, &writer.start)) {
    } else if (key == "TOKEN" && ParseNumber(value, kAny, &writer.token)) {
    } else if (key == "CWD" && withDirectory_ && !value.empty() && PlainText(value)) {
      journal_.directory = value;
    } else if (key == "STATE" && (value == "FORWARD" || value == "BACK")) {
      journal_.state = value == "FORWARD" ? CommitJournal::State::kForward
                                          : CommitJournal::State::kBack;
    } else {
      return Fail("a bad line \"" + std::string(line.substr(0, 40)) + "\"");
    }
    return true;
  }

  bool TakeFile(std::string_view value) {
    if (journal_.files.size() == CommitJournal::kMaxFiles) return Fail("too many FILE lines");
    CommitJournal::File file;
    if (!ParseFile(value, &file)) return Fail("a bad FILE line");
    journal_.files.push_back(std::move(file));
    return true;
  }

  std::optional<CommitJournal> Finish() {
    for (const char* key : {"HOST", "BOOT", "PID", "START", "TOKEN", "STATE"}) {
      if (seen_[key] != 1) return Damaged(std::string("no ") + key + " line");
    }
    if (withDirectory_ && seen_["CWD"] != 1) return Damaged("no CWD line");
    return journal_;
  }

  bool Fail(const std::string& why) {
    if (why_) *why_ = why;
    return false;
  }
  std::optional<CommitJournal> Damaged(const std::string& why) {
    Fail(why);
    return std::nullopt;
  }

  std::string* why_;
  bool withDirectory_ = false;
  CommitJournal journal_;
  std::map<std::string, int> seen_;
};

}  // namespace

std::string TempNameFor(const std::string& name, int64_t pid, unsigned serial) {
  return "." + name + std::string(kTempTag) + std::to_string(pid) + "-" + std::to_string(serial);
}

std::string BackupNameFor(const std::string& tempName) {
  return tempName + std::string(kBackupTag);
}

unsigned NextTempSerial() {
  return ++tempSerial;
}

int64_t PidOfTempName(const std::string& entry, const std::string& name) {
  std::string_view rest = entry;
  if (name.empty() || !rest.starts_with('.')) return 0;
  rest.remove_prefix(1);
  if (rest.size() < name.size() || UpperAscii(rest.substr(0, name.size())) != UpperAscii(name)) {
    return 0;
  }
  rest.remove_prefix(name.size());
  if (!rest.starts_with(kTempTag)) return 0;
  rest.remove_prefix(kTempTag.size());
  if (rest.ends_with(kBackupTag)) rest.remove_suffix(kBackupTag.size());
  std::string_view serial;
  if (size_t dash = rest.find('-'); dash != std::string_view::npos) {
    serial = rest.substr(dash + 1);
    rest = rest.substr(0, dash);
    if (!AllDigits(serial)) return 0;
  }
  uint64_t pid = 0;
  if (!ParseNumber(rest, std::numeric_limits<int32_t>::max(), &pid)) return 0;
  return static_cast<int64_t>(pid);
}

std::string CommitJournal::Format() const {
  auto identity = [](const Identity& id) {
    return std::to_string(id.device) + " " + std::to_string(id.inode) + " " +
           std::to_string(id.size);
  };
  std::ostringstream out;
  out << (directory.empty() ? kMagicWithoutDirectory : kMagic) << "\n";
  out << "HOST " << writer.host << "\n";
  out << "BOOT " << writer.boot << "\n";
  out << "PID " << writer.pid << "\n";
  out << "START " << writer.start << "\n";
  out << "TOKEN " << writer.token << "\n";
  out << "STATE " << (state == State::kForward ? "FORWARD" : "BACK") << "\n";
  if (!directory.empty()) out << "CWD " << directory << "\n";
  for (const File& file : files) {
    out << "FILE " << static_cast<int>(file.old) << " " << file.serial << " "
        << identity(file.temp) << " " << identity(file.backup) << " " << file.dosFinal << "\n";
  }
  out << "END\n";
  return out.str();
}

std::optional<CommitJournal> CommitJournal::Parse(const std::string& text, std::string* why) {
  return JournalReader(why).Read(text);
}

}  // namespace tamzo
