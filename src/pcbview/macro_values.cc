// SPDX-License-Identifier: MIT
#include "pcbview/macro_values.h"

#include "platform/ascii.h"

#include <array>
#include <cstdio>
#include <utility>

#include "platform/cp437.h"

namespace tamzo::pcbview {
namespace {

constexpr std::string_view kEnvPrefix = "ENV=";
constexpr std::string_view kUnlimited = "Unlimited";

// Codes that print nothing at all, whatever their width, when they have no value: the
// node number off a network, accounting and caller statistics the board was built without.
constexpr std::array<std::string_view, 7> kSilentWhenEmpty = {
    "NODE", "CREDLEFT", "CREDNOW", "CREDSTART", "CREDUSED", "LASTCALLERNODE", "LASTCALLERSYSTEM"};

// Every value code with a plausible value for the sysop on the main board.
constexpr std::pair<std::string_view, std::string_view> kSamples[] = {
    {"USER", "SYSOP"},
    {"FIRST", "Sysop"},
    {"FIRSTU", "SYSOP"},
    {"REAL", "SYSOP"},
    {"ALIAS", "SYSOP"},
    {"TIMELEFT", "60"},
    {"TIMEUSED", "0"},
    {"TIMELIMIT", "60"},
    {"TOTALTIME", "0"},
    {"NODE", "1"},
    {"CONFNUM", "0"},
    {"CONFNAME", "Main Board"},
    {"INCONF", "Main Board "},
    {"SECURITY", "110"},
    {"NUMCALLS", "1"},
    {"NUMTIMESON", "1"},
    {"CITY", "ANYTOWN, ST"},
    {"EVENT", "00:00"},
    {"BPS", "38400"},
    {"CARRIER", "38400"},
    {"BICPS", "0"},
    {"RCPS", "0"},
    {"SCPS", "0"},
    {"BYTECREDIT", "0"},
    {"BYTELIMIT", kUnlimited},
    {"BYTERATIO", kUnlimited},
    {"BYTESLEFT", kUnlimited},
    {"CREDLEFT", ""},
    {"CREDNOW", ""},
    {"CREDSTART", ""},
    {"CREDUSED", ""},
    {"CURMSGNUM", "0"},
    {"HIGHMSGNUM", "0"},
    {"LOWMSGNUM", "0"},
    {"LMR", "0"},
    {"DATAPHONE", "000-000-0000"},
    {"HOMEPHONE", "000-000-0000"},
    {"DAYBYTES", "0"},
    {"DLBYTES", "0"},
    {"DLFILES", "0"},
    {"UPBYTES", "0"},
    {"UPFILES", "0"},
    {"DIRNAME", ""},
    {"DIRNUM", ""},
    {"EXPDATE", "00-00-00"},
    {"EXPDAYS", "0"},
    {"FBYTES", "0"},
    {"FFILES", "0"},
    {"FNUM", "1"},
    {"FILECREDIT", "0"},
    {"FILERATIO", "0:1"},
    {"RATIOBYTES", "0"},
    {"RATIOFILES", "0"},
    {"FREESPACE", "104,857,600"},
    {"INAME", "sysop"},
    {"KBLEFT", kUnlimited},
    {"KBLIMIT", kUnlimited},
    {"MAXBYTES", kUnlimited},
    {"MAXFILES", kUnlimited},
    {"MINLEFT", "60"},
    {"LASTCALLERNODE", ""},
    {"LASTCALLERSYSTEM", ""},
    {"MSGLEFT", "0"},
    {"MSGREAD", "0"},
    {"NOCHAR", "N"},
    {"YESCHAR", "Y"},
    {"NUMBLT", "0"},
    {"NUMCONF", "0"},
    {"NUMDIR", "0"},
    {"OFFHOURS", "00:00-00:00"},
    {"OPTEXT", ""},
    {"PROLTR", "Z"},
    {"PRODESC", "Zmodem"},
    {"PWXDATE", "00-00-00"},
    {"PWXDAYS", kUnlimited},
    {"RBYTES", "0"},
    {"RFILES", "0"},
    {"SBYTES", "0"},
    {"SFILES", "0"},
    {"SYSOPIN", "00:00"},
    {"SYSOPOUT", "00:00"},
    {"WHO", ""},
};

// Codes whose value comes from the clock or the configuration rather than the table.
constexpr std::array<std::string_view, 7> kTimeAndBoardCodes = {
    "BOARDNAME", "SYSDATE", "SYSTIME", "LOGDATE", "LOGTIME", "LASTDATEON", "LASTTIMEON"};

// The board's own date and time forms: MM-DD-YY and HH:MM.
std::string Format(const char* format, const std::tm& now) {
  char text[16];
  return std::string(text, std::strftime(text, sizeof text, format, &now));
}

// Values are typed as UTF-8; a byte that is not UTF-8 is taken as a CP437 byte.
std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : 0;
    char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    bool valid = lead < 0x80 || (extra > 0 && lead < 0xF5 && i + extra < text.size());
    for (int k = 1; valid && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = code << 6 | (next & 0x3F);
    }
    if (valid) {
      out += code;
      i += static_cast<std::size_t>(extra) + 1;
    } else {
      out += Cp437ToCodePoint(lead);
      ++i;
    }
  }
  return out;
}

// The first word of a name in proper case.
std::u32string FirstWord(const std::u32string& name, bool upper) {
  std::u32string word = name.substr(0, name.find(U' '));
  for (std::size_t i = 0; i < word.size(); ++i) {
    char32_t& c = word[i];
    if (!upper && i > 0 && c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
    if ((upper || i == 0) && c >= U'a' && c <= U'z') c = c - U'a' + U'A';
  }
  return word;
}

}  // namespace

MacroValues::MacroValues(std::string_view boardName, const std::tm& now) {
  for (const auto& [name, value] : kSamples) values_[std::string(name)] = DecodeUtf8(value);
  values_["BOARDNAME"] = DecodeUtf8(boardName);
  for (const char* name : {"SYSDATE", "LOGDATE", "LASTDATEON"}) {
    values_[name] = DecodeUtf8(Format("%m-%d-%y", now));
  }
  for (const char* name : {"SYSTIME", "LOGTIME", "LASTTIMEON"}) {
    values_[name] = DecodeUtf8(Format("%H:%M", now));
  }
}

bool MacroValues::IsValueCode(std::string_view name) {
  if (name.starts_with(kEnvPrefix)) return name.size() > kEnvPrefix.size();
  for (const auto& sample : kSamples) {
    if (sample.first == name) return true;
  }
  for (std::string_view code : kTimeAndBoardCodes) {
    if (code == name) return true;
  }
  return false;
}

// A new user name brings its first name along, as the board derives both from it.
void MacroValues::Set(std::string_view name, std::string_view utf8Value) {
  const std::string key = UpperAscii(name);
  if (!IsValueCode(key)) throw MacroError("no value code @" + key + "@");
  const std::u32string value = DecodeUtf8(utf8Value);
  if (key == "USER") {
    if (!explicit_.contains("FIRST")) values_["FIRST"] = FirstWord(value, false);
    if (!explicit_.contains("FIRSTU")) values_["FIRSTU"] = FirstWord(value, true);
  }
  values_[key] = value;
  explicit_.insert(key);
}

// "ENV=NAME=VALUE" sets what @ENV=NAME@ shows; the name ends at its second '='.
void MacroValues::Assign(std::string_view assignment) {
  std::size_t equals = assignment.find('=');
  if (equals != std::string_view::npos && UpperAscii(assignment.substr(0, equals)) == "ENV") {
    equals = assignment.find('=', equals + 1);
  }
  if (equals == std::string_view::npos || equals == 0) {
    throw MacroError("\"" + std::string(assignment) + "\" is not NAME=VALUE");
  }
  Set(assignment.substr(0, equals), assignment.substr(equals + 1));
}

void MacroValues::AssignLines(std::string_view lines) {
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    std::string_view line = lines.substr(0, end);
    lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty() && !line.starts_with('#')) Assign(line);
  }
}

std::optional<std::u32string> MacroValues::Get(std::string_view name) const {
  const auto found = values_.find(name);
  if (found == values_.end()) {
    if (name.starts_with(kEnvPrefix)) return std::nullopt;  // unset variables print nothing
    return std::u32string();
  }
  for (std::string_view silent : kSilentWhenEmpty) {
    if (silent == name && found->second.empty()) return std::nullopt;
  }
  return found->second;
}

}  // namespace tamzo::pcbview
