// SPDX-License-Identifier: MIT
#pragma once

#include <utility>
#include <vector>

#include "processes.h"
#include "results.h"

namespace tamzo::bench {

/// The seconds each part of the bench took, for choosing options.
class Phases {
 public:
  /// The part named ends now.
  void Done(const char* name);
  /// "bench took N s: part N s, ..." on standard output.
  void Print() const;

 private:
  double started_ = Now();
  double last_ = started_;
  std::vector<std::pair<const char*, double>> phases_;
};

/// Every measure after the boards, each a phase: the warm rounds, the system calls, the
/// terminal, korvath-setup --check, the cold cache, the shares and the peak memory.
Measures MeasureAll(const Options& options, const std::vector<Board>& boards, Phases& phases);

}  // namespace tamzo::bench
