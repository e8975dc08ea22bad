// SPDX-License-Identifier: MIT
#include "platform/written_record.h"

#include <charconv>

namespace tamzo {
namespace {

// Keeps a list of files and their fingerprints as text, one line for each file under a fixed
// heading. Parse and Format are inverse: Format writes the map in path order, and Parse fills it
// again from the lines that LineOf accepts. Paths are upper-cased on the way in and at each
// lookup, so the case a caller uses does not matter. Without the exact heading the record stays
// empty.
constexpr std::string_view kHeading = "TAMZO WRITTEN FILES 1";

bool HexDigit(char c, unsigned char* value) {
  // Takes lower-case digits only; a digest in capitals makes its line invalid.
  if (c >= '0' && c <= '9') {
    *value = static_cast<unsigned char>(c - '0');
  } else if (c >= 'a' && c <= 'f') {
    *value = static_cast<unsigned char>(c - 'a' + 10);
  } else {
    return false;
  }
  return true;
}

// "HEX SIZE PATH": the digest, the size in decimal, the whole DOS path.
std::optional<std::pair<std::string, Fingerprint>> LineOf(std::string_view line) {
  Fingerprint fingerprint;
  constexpr size_t kHex = 2 * fingerprint.sha256.size();
  // 64 digits, a blank, one digit of size and a blank make 67 characters; the missing path is
  // caught further down.
  if (line.size() < kHex + 3 || line[kHex] != ' ') return std::nullopt;
  for (size_t i = 0; i < fingerprint.sha256.size(); ++i) {
    unsigned char high = 0, low = 0;
    if (!HexDigit(line[2 * i], &high) || !HexDigit(line[2 * i + 1], &low)) return std::nullopt;
    // "ba" gives 11 and 10, so 11 * 16 + 10 = 186.
    fingerprint.sha256[i] = static_cast<unsigned char>(high << 4 | low);
  }
  const std::string_view rest = line.substr(kHex + 1);
  // The first blank ends the size; later ones belong to the path.
  const size_t blank = rest.find(' ');
  if (blank == std::string_view::npos || blank + 1 >= rest.size()) return std::nullopt;
  auto [end, error] = std::from_chars(rest.data(), rest.data() + blank, fingerprint.size);
  // The number must reach right up to the blank, so "4x" is refused, as is a size too large for
  // the field.
  if (error != std::errc() || end != rest.data() + blank) return std::nullopt;
  return std::make_pair(DosUpper(rest.substr(blank + 1)), fingerprint);
}

}  // namespace

WrittenRecord WrittenRecord::Parse(std::string_view text) {
  WrittenRecord record;
  size_t at = text.find('\n');
  if (at == std::string_view::npos || text.substr(0, at) != kHeading) return record;
  // at stands on a newline here, first the heading's and then that of the line just read; the
  // increment steps past it.
  while (++at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) break;  // a line cut off tells nothing
    // When a path occurs twice, the later line wins.
    if (auto line = LineOf(text.substr(at, end - at))) record.files_[line->first] = line->second;
    at = end;
  }
  return record;
}

std::string WrittenRecord::Format() const {
  std::string text = std::string(kHeading) + "\n";
  for (const auto& [path, fingerprint] : files_) {
    text += fingerprint.Hex() + " " + std::to_string(fingerprint.size) + " " + path + "\n";
  }
  return text;
}

bool WrittenRecord::WroteUnchanged(const std::string& dosPath, const Fingerprint& now) const {
  auto found = files_.find(DosUpper(dosPath));
  return found != files_.end() && found->second == now;
}

bool WrittenRecord::Names(const std::string& dosPath) const {
  return files_.count(DosUpper(dosPath)) != 0;
}

void WrittenRecord::Note(const std::string& dosPath, const Fingerprint& written) {
  // A name the record's lines cannot hold stays unnamed: its file is kept next time.
  if (dosPath.find_first_of("\r\n") != std::string::npos) return;
  files_[DosUpper(dosPath)] = written;
}

std::optional<std::string> RecordedNameOf(FileSystem& fs, std::string_view dosPath) {
  std::string host;
  // Going to the host path and back gives different spellings of one file the same key.
  if (fs.HostPath(dosPath, PathPurpose::kCreate, &host)) return std::nullopt;
  std::optional<std::string> dos = fs.Paths().DosOfHost(host);
  if (dos) *dos = DosUpper(*dos);
  return dos;
}

}  // namespace tamzo
