// SPDX-License-Identifier: MIT
#include "common/text_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

#include "common/context.h"
#include "common/error_handler.h"

namespace tamzo {
namespace {

bool IsBlank(char c) {
  return c == '\0' || c == '\t' || c == ' ';
}

bool IsDelimiter(char c, std::string_view delimiters) {
  return delimiters.find(c) != std::string_view::npos;
}

}  // namespace

std::string TrimBlanks(std::string_view text) {
  return std::string(TrimmedBlanks(text));
}

std::string_view TrimmedBlanks(std::string_view text) {
  size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  if (first == text.size()) return {};
  size_t last = text.size();
  while (IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::string CenterOn80(Context& ctx, std::string& text) {
  ctx.errors.utilityHandlerArmed = true;
  try {
    text = TrimBlanks(text);
    int pad = 80 - static_cast<int>(text.size());
    if (pad <= 0) return text;
    int left = pad / 2;
    return std::string(static_cast<size_t>(left), ' ') + text +
           std::string(static_cast<size_t>(pad - left), ' ');
  } catch (const std::bad_alloc&) {
    // The text utilities have their own short handler for an exhausted memory.
    ShortFormError(ctx, kOutOfMemory);
  }
}

std::string NextToken(std::string& text, std::string_view delimiters) {
  size_t length = text.size();
  size_t i = 0;
  while (i < length && IsDelimiter(text[i], delimiters)) ++i;
  if (i >= length) {
    text.clear();
    return "";
  }
  size_t j = i;
  while (j < length && !IsDelimiter(text[j], delimiters)) ++j;
  std::string token = text.substr(i, j - i);
  size_t k = j;
  while (k < length && IsDelimiter(text[k], delimiters)) ++k;
  text = k >= length ? std::string() : text.substr(k);
  return token;
}

std::vector<std::string> SplitTokens(std::string_view text, std::string_view delimiters,
                                     int count) {
  std::vector<std::string> places(static_cast<size_t>(count));
  std::string rest(text);
  for (std::string& place : places) {
    place = NextToken(rest, delimiters);
    if (place.empty()) break;
  }
  return places;
}

int TestFlagBit(std::string_view bytes, int n) {
  static constexpr uint8_t kMasks[8] = {0x01, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02};
  size_t index = static_cast<size_t>((n - 1) / 8);
  if (n < 1 || index >= bytes.size()) return 0;
  return (static_cast<uint8_t>(bytes[index]) & kMasks[n % 8]) != 0 ? 1 : 0;
}

double NumericValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  double sign = 1;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') sign = -1;
    ++i;
  }
  double value = 0;
  double scale = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.' && scale == 0) {
      scale = 1;
    } else if (c >= '0' && c <= '9') {
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else {
        scale /= 10;
        value += (c - '0') * scale;
      }
    } else {
      break;
    }
  }
  return sign * value;
}

int16_t ToInt16(double value) {
  double rounded = std::nearbyint(value);
  if (rounded > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (rounded < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return static_cast<int16_t>(rounded);
}

int64_t ToInteger(double value) {
  double rounded = std::nearbyint(value);
  if (rounded >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (rounded <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(rounded);
}

std::string RecordText(std::string_view record, size_t offset, size_t width) {
  std::string_view field = record.substr(std::min(offset, record.size()), width);
  size_t nul = field.find('\0');
  if (nul != std::string_view::npos) field = field.substr(0, nul);
  return TrimBlanks(field);
}

std::string PadRight(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string PadLeft(std::string_view text, size_t width) {
  if (text.size() >= width) return std::string(text.substr(0, width));
  std::string out(width - text.size(), ' ');
  out.append(text);
  return out;
}

std::string LastChars(std::string_view text, size_t n) {
  return std::string(text.size() > n ? text.substr(text.size() - n) : text);
}

std::string WholeNumberText(double value) {
  const double whole = std::nearbyint(value);
  // Where it fits, the integer's digits are those printf gives, at a fraction of its cost
  // (each conference's message count comes here).
  if (std::fabs(whole) < 9.0e18) return std::to_string(static_cast<long long>(whole));
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", whole);
  return text;
}

std::string NumberRanges(const std::vector<int64_t>& numbers, size_t maxRanges) {
  std::string text;
  size_t ranges = 0;
  for (size_t i = 0; i < numbers.size();) {
    size_t end = i;
    while (end + 1 < numbers.size() && numbers[end + 1] == numbers[end] + 1) ++end;
    if (ranges == maxRanges) {
      text += ", and " + std::to_string(numbers.size() - i) + " more";
      break;
    }
    if (!text.empty()) text += ", ";
    text += std::to_string(numbers[i]);
    if (end > i) text += "-" + std::to_string(numbers[end]);
    ++ranges;
    i = end + 1;
  }
  return text;
}

std::string NumberForm(long long n) {
  return n < 0 ? std::to_string(n) : " " + std::to_string(n);
}

std::string PrintedNumber(long long n) {
  return NumberForm(n) + " ";
}

namespace {

// Where a row of text that does not fit in room ends: after its last blank within
// reach, else after its last path separator, else at room.
size_t RowEnd(std::string_view text, size_t room) {
  size_t blank = text.rfind(' ', room);
  if (blank != std::string_view::npos && blank > 0) return blank;
  size_t separator = text.substr(0, room).find_last_of("\\/");
  if (separator != std::string_view::npos && separator > 0) return separator + 1;
  return room;
}

}  // namespace

std::vector<std::string> WrapText(std::string_view text, size_t width, size_t indent) {
  std::vector<std::string> rows;
  std::string lead;
  while (!text.empty()) {
    const size_t room = width > lead.size() ? width - lead.size() : 1;
    const size_t cut = text.size() > room ? RowEnd(text, room) : text.size();
    rows.push_back(lead + std::string(text.substr(0, cut)));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    lead.assign(indent, ' ');
  }
  return rows;
}

std::string VisibleText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      shown += '^';
      shown += static_cast<char>(byte ^ 0x40);
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace tamzo
