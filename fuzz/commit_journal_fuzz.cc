// SPDX-License-Identifier: MIT
// libFuzzer target for the commit journal's parser: whatever the bytes, Parse answers
// without crashing, and a journal it accepts reads back as itself once written again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/commit_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string why;
  std::optional<tamzo::CommitJournal> journal = tamzo::CommitJournal::Parse(text, &why);
  if (!journal) {
    if (why.empty()) std::abort();
    return 0;
  }
  const std::string written = journal->Format();
  std::optional<tamzo::CommitJournal> again = tamzo::CommitJournal::Parse(written);
  if (!again || again->Format() != written) std::abort();
  return 0;
}
