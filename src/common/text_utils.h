// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamzo {

struct Context;

/// The text without leading and trailing NUL, TAB and space.
std::string TrimBlanks(std::string_view text);
/// The same as a view of text, for a caller that only looks at it.
std::string_view TrimmedBlanks(std::string_view text);
/// Replaces text by its trimmed form and gives it centred in 80 columns (not cut).
std::string CenterOn80(Context& ctx, std::string& text);
/// Takes the first token off text: leading delimiters skipped, runs of delimiters
/// count as one, and the delimiters after the token are removed with it.
std::string NextToken(std::string& text, std::string_view delimiters);
/// Successive tokens of text in `count` places; places after the first empty one stay empty.
std::vector<std::string> SplitTokens(std::string_view text, std::string_view delimiters, int count);
/// 1 when flag n (from 1, most significant bit first) of the bytes is set, else 0.
int TestFlagBit(std::string_view bytes, int n);

/// The numeric value of a text: leading blanks skipped, the number the text begins
/// with (sign, digits, decimal point), 0 when it begins with none.
double NumericValue(std::string_view text);
/// A value to the nearest integer (halves to even), saturated to 16 bits.
int16_t ToInt16(double value);
/// A value to the nearest integer (halves to even), saturated to 64 bits.
int64_t ToInteger(double value);

/// A text field of a board record: the bytes up to the first NUL (the board's tools
/// write C strings), blanks stripped.
std::string RecordText(std::string_view record, size_t offset, size_t width);
/// Left-justified in width: blank-padded, a longer text keeps its first characters.
std::string PadRight(std::string_view text, size_t width);
/// Right-justified in width; a longer text keeps its first characters.
std::string PadLeft(std::string_view text, size_t width);
/// The last n characters of a text (all of it when shorter).
std::string LastChars(std::string_view text, size_t n);
/// A number as BASIC prints it: a blank or minus sign, the digits, a blank.
std::string PrintedNumber(long long n);
/// A figure as a whole number: the nearest one (halves to even), a minus sign when
/// negative, no blanks.
std::string WholeNumberText(double value);
/// Ascending numbers as ranges ("3-31, 40, 45-47"); past maxRanges ranges the rest is
/// counted ("..., and 9 more").
std::string NumberRanges(const std::vector<int64_t>& numbers, size_t maxRanges = 12);
/// A number as BASIC's STR$ gives it: a blank or minus sign, then the digits.
std::string NumberForm(long long n);

/// The text in rows of at most width characters, broken after a blank where it can
/// be, else after a "\\" or "/" (a long path), else cut; rows after the first start
/// with indent blanks.
std::vector<std::string> WrapText(std::string_view text, size_t width, size_t indent = 0);
/// The text with every control byte (0-31 and 127) shown as caret notation ("^[" for
/// ESC), so that bytes read from a file or the environment never reach a terminal or
/// a log raw.
std::string VisibleText(std::string_view text);

}  // namespace tamzo
