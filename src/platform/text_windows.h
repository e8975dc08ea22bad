// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace tamzo {

/// Where and how a window is drawn. Rows and columns are those of the inside; the
/// frame lies one cell outside it.
struct WindowLayout {
  int row1, col1, row2, col2;
  int textFore, textBack;
  int frameFore, frameBack;
  int highlight;
  std::string title;
};

/// Print modes of PrintInTextWindow.
enum PrintMode : int {
  kPrintStay = -1,   ///< print, stay just after the text
  kPrintLine = 1,    ///< print, move to the next row
  kPrintCenter = 4,  ///< centre on the row, move to the next row
};

/// Framed, shadowed windows over the text screen, handles 1-10, each restoring what
/// it covered when closed. Prints go to the current (most recently opened) window at
/// window-relative positions: row 0 is the top frame, row 1 the first inside row.
class TextWindows {
 public:
  static constexpr int kMaxHandle = 10;
  explicit TextWindows(Console& console) : console_(console) {}

  /// Resets the facility and the mouse (once at start-up).
  void InitMenuAndMouse() { windows_.clear(); }
  /// Forgets every window; the screen stays as it is.
  void InitTextWindows() { windows_.clear(); }
  /// Opens (or reopens) a window; one that does not fit the screen is not drawn.
  void OpenTextWindow(int handle, WindowLayout layout);
  /// Closes a window (0 = all), restoring what it covered.
  void CloseTextWindow(int handle);
  /// The colours of later prints in the current window.
  void SetTextWindowColor(int fore, int back);
  /// The print position in the current window.
  void LocateInTextWindow(int row, int col);
  /// Prints in the current window in one of the print modes.
  void PrintInTextWindow(int mode, std::string_view text);
  /// Draws a divider across an inside row of the current window.
  void DrawTextWindowDivider(int row);
  /// Hides the mouse pointer until the next drawing.
  void HideMousePointer() {}
  /// Reads the mouse.
  MouseState PollMouse() { return console_.PollMouse(); }
  /// Whether a window is open under the handle.
  bool IsOpen(int handle) const;

 private:
  struct Window {
    int handle;
    WindowLayout layout;
    int top, left, bottom, right;  // saved area, frame and shadow included
    std::vector<Cell> saved;
    int fore, back;
    int row = 1, col = 1;
  };
  Window* Current() { return windows_.empty() ? nullptr : &windows_.back(); }
  int Width(const Window& w) const { return w.layout.col2 - w.layout.col1 + 1; }
  int Height(const Window& w) const { return w.layout.row2 - w.layout.row1 + 1; }
  void Restore(const Window& w);
  void DrawFrame(const Window& w);
  void NextRow(Window& w);
  void ScrollInside(const Window& w);
  void PutText(Window& w, int col, std::string_view text);

  Console& console_;
  std::vector<Window> windows_;
};

}  // namespace tamzo
