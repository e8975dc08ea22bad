// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>
#include <string>

namespace tamzo::setup {

/// The lines of a check: what is right, what would stop a run, what a run would warn of.
class CheckReport {
 public:
  explicit CheckReport(std::ostream& out) : out_(out) {}
  void Ok(const std::string& text) { out_ << "  ok       " << text << "\n"; }
  /// Something that stops a run, with the status it ends with (0: not a run's status).
  void Problem(const std::string& text, int status = 0) {
    out_ << "  PROBLEM  " << text;
    if (status != 0) out_ << " (tamzo stops with status " << status << ")";
    out_ << "\n";
    if (problems_++ == 0) firstStatus_ = status;
  }
  void Warning(const std::string& text) { out_ << "  warning  " << text << "\n"; }
  int Problems() const { return problems_; }
  /// The status of the first problem, where the run stops.
  int FirstStatus() const { return firstStatus_; }

 private:
  std::ostream& out_;
  int problems_ = 0;
  int firstStatus_ = 0;
};

}  // namespace tamzo::setup
