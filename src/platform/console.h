// SPDX-License-Identifier: MIT
#pragma once

#include "platform/text_screen.h"

namespace tamzo {

/// The mouse as the program reads it: the pointer cell and the two buttons.
struct MouseState {
  int row = 1;
  int col = 1;
  bool left = false;
  bool right = false;
};

/// Where the text screen is shown and input comes from: the terminal, plain output
/// at the end of the run, or a recording for tests.
class Console {
 public:
  virtual ~Console() = default;

  /// The screen model that the program draws on.
  TextScreen& Screen() { return screen_; }
  /// Shows changes; a backend may skip frames to keep drawing cheap.
  virtual void Refresh() {}
  /// Shows the screen as it is now (before the program waits).
  virtual void Flush() {}
  /// Takes one key without waiting; -1 when none is there.
  virtual int PollKey() { return -1; }
  /// Reads the mouse.
  virtual MouseState PollMouse() { return {}; }
  /// Sounds a tone; real backends stay silent.
  virtual void Tone(int /*hz*/, double /*ticks*/) {}
  /// Whether a drawing made now would be shown at once. A console that shows the screen
  /// only where it is shown (Flush, ShowForReading, Finish) says no, and a terminal says
  /// no between its frames; a drawing that a later one covers wholly before the screen
  /// is next shown may then be left out.
  virtual bool FrameDue() { return true; }
  /// Whether someone can watch the screen and press keys. When not, waits that only
  /// give time to read the screen are skipped and ShowForReading prints it instead.
  virtual bool Interactive() { return true; }
  /// A screen that would be waited on for reading is complete: shows it now.
  virtual void ShowForReading() { Flush(); }
  /// The run has ended: show the final screen and give the terminal back.
  virtual void Finish() {}
  /// The run failed: one line for standard error, after Finish.
  virtual void ReportFailure(const std::string& /*line*/) {}
  /// A warning of the run: one line for standard error, after Finish, where no terminal
  /// shows the screen that says it already.
  virtual void ReportWarning(const std::string& /*line*/) {}

 protected:
  TextScreen screen_;
};

/// A console that shows nothing and that nobody reads: for a check of a run, whose
/// findings are reported apart.
class SilentConsole : public Console {
 public:
  bool FrameDue() override { return false; }
  bool Interactive() override { return false; }
  void ShowForReading() override {}
};

}  // namespace tamzo
