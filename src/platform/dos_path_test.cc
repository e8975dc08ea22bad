// SPDX-License-Identifier: MIT
#include "platform/dos_path.h"

#include <gtest/gtest.h>

namespace tamzo {
namespace {

TEST(SplitDosPath, KeepsTheDirectoryAsWrittenWithItsSeparator) {
  const struct {
    const char* path;
    const char* directory;
    const char* name;
  } cases[] = {
      {"C:\\PCB\\GEN\\CMD.LST", "C:\\PCB\\GEN\\", "CMD.LST"},
      {"C:\\CMD.LST", "C:\\", "CMD.LST"},
      {"C:CMD.LST", "C:", "CMD.LST"},
      {"..\\GEN\\CNFN", "..\\GEN\\", "CNFN"},
      {"\\CMD.LST", "\\", "CMD.LST"},
      {"CMD.LST", ".", "CMD.LST"},
      {"C:/PCB/CMD.LST", "C:/PCB/", "CMD.LST"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitDosPath(c.path), std::make_pair(std::string(c.directory), std::string(c.name)))
        << c.path;
  }
}

}  // namespace
}  // namespace tamzo
