// SPDX-License-Identifier: MIT
#pragma once

namespace tamzo {

/// Thrown to end the run; RunTamzo catches it, closes files, shows the final screen and
/// returns the status to main. Nothing inside the program calls exit(). SIGINT, SIGTERM
/// and SIGHUP only set a flag (main's handlers), which the next wait or file operation
/// turns into a ProgramEnd of the signal's status, so a signal unwinds the run the same
/// way and the run says on screen and in the log that it was interrupted. (SIGWINCH
/// only sets a flag too; SIGXFSZ is ignored, so a write past a file-size limit fails
/// and is reported as a full disk.)
struct ProgramEnd {
  int status;
};

/// Exit statuses of the signals that end a run.
inline constexpr int kStatusSighup = 129;
inline constexpr int kStatusSigint = 130;
inline constexpr int kStatusSigterm = 143;

/// The signal that an exit status stands for ("SIGINT (Ctrl-C)"), or nullptr when the
/// status is not one of a signal that ends a run.
const char* SignalOfStatus(int status);

/// Ends the run with the signal's status once SIGINT, SIGTERM or SIGHUP has arrived.
/// Called at every wait and file operation, so a run stops promptly and unwinds.
void ThrowIfInterrupted();

/// Whether a signal that ends the run has arrived (for threads that cannot throw).
bool InterruptPending() noexcept;

/// Records a signal; safe to call from a signal handler.
void NoteInterrupt(int status) noexcept;

/// Forgets a recorded signal (tests run many programs in one process).
void ClearInterrupt() noexcept;

}  // namespace tamzo
