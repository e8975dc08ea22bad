// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "common/context.h"
#include "platform/faulty_file_system.h"
#include "platform/real_file_system.h"
#include "platform/test_console.h"
#include "run_harness.h"

namespace tamzo::testing {

/// A Context for calling single routines: drive C is a fresh temporary directory
/// (unless other drives are given), files go through a FaultyFileSystem, and the
/// test console and clock record screens, tones and waits.
struct UnitContext {
  explicit UnitContext(const std::string& extraDrives = "", const std::string& cwd = "/")
      : fs(DriveMap::Parse("C=" + dir.Path().string() + extraDrives), cwd),
        faulty(fs),
        console(clock),
        ctx(faulty, console, clock, {}, {}) {}

  ScratchDir dir;
  RealFileSystem fs;
  FaultyFileSystem faulty;
  TestClock clock;
  TestConsole console;
  Context ctx;
};

/// n screen characters (CP437 bytes) from a row and column on.
inline std::string ScreenChars(const TextScreen& screen, int row, int col, int n) {
  std::string out;
  for (int c = col; c < col + n && c <= TextScreen::kCols; ++c) {
    out += static_cast<char>(screen.At(row, c).ch);
  }
  return out;
}

/// The rows of a screen text (as RunResult gives it), from row 1; rows past the
/// last non-empty one read as empty.
inline std::string ScreenRow(const std::string& screenText, int row) {
  size_t start = 0;
  for (int r = 1; r < row; ++r) {
    start = screenText.find('\n', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  size_t end = screenText.find('\n', start);
  return screenText.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

/// Columns first to last of a screen text's row (UTF-8, a character per column).
inline std::string ScreenColumns(const std::string& screenText, int row, int first, int last) {
  const std::string line = ScreenRow(screenText, row);
  std::string out;
  int col = 0;
  for (size_t at = 0; at < line.size(); ++at) {
    if ((static_cast<unsigned char>(line[at]) & 0xC0) != 0x80) ++col;
    if (col >= first && col <= last) out += line[at];
  }
  return out;
}

/// The lines of the error box on a screen text, as one text: its rows joined, each
/// wrapped line whole again (a row that ends in a path separator goes on without a
/// blank).
inline std::string ErrorBoxText(const std::string& screenText) {
  std::string text;
  for (int row = 11; row <= 16; ++row) {
    std::string inside = ScreenColumns(screenText, row, 12, 67);
    inside.erase(0, inside.find_first_not_of(' '));
    inside.erase(inside.find_last_not_of(' ') + 1);
    if (inside.empty()) continue;
    if (!text.empty() && text.back() != '/' && text.back() != '\\') text += ' ';
    text += inside;
  }
  return text;
}

}  // namespace tamzo::testing
