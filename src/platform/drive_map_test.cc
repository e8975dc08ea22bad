// SPDX-License-Identifier: MIT
#include "platform/drive_map.h"

#include <gtest/gtest.h>

namespace tamzo {
namespace {

TEST(DriveMap, ReadsLettersOfEitherCaseAndListsTheFirstDrive) {
  DriveMap map = DriveMap::Parse("d=/srv/pcb/d/;C=/srv/pcb/c");
  EXPECT_EQ(map.Error(), "");
  EXPECT_EQ(map.Root('C'), "/srv/pcb/c");
  EXPECT_EQ(map.Root('c'), "/srv/pcb/c");
  EXPECT_EQ(map.Root('D'), "/srv/pcb/d");
  EXPECT_EQ(map.Root('E'), "");
  EXPECT_EQ(map.FirstDrive(), 'D');
  EXPECT_EQ(DriveMap::Parse("").FirstDrive(), 0);
  EXPECT_EQ(DriveMap::Parse(" C=/x ; ;").Root('C'), "/x");
}

TEST(DriveMap, AMalformedEntryIsAnErrorNamingTheEntry) {
  for (const char* entry : {"C:/x", "C=x/y", "CC=/x", "1=/x", "C=", "=/x"}) {
    DriveMap map = DriveMap::Parse(std::string("D=/ok;") + entry);
    EXPECT_NE(map.Error().find(std::string("\"") + entry + "\""), std::string::npos)
        << entry << ": " << map.Error();
    EXPECT_NE(map.Error().find("KORVATH_DRIVES"), std::string::npos);
    // Nothing of a malformed map is used.
    EXPECT_EQ(map.Root('D'), "") << entry;
  }
}

TEST(DriveMap, GivesTheDosFormOfAHostPathTheDeepestDriveWinning) {
  DriveMap map = DriveMap::Parse("C=/srv/pcb;D=/srv/pcb/nodes;E=/");
  struct Case {
    const char* host;
    std::optional<std::string> dos;
  } cases[] = {
      {"/srv/pcb/Main/cnames.@@@", "C:\\Main\\cnames.@@@"},
      {"/srv/pcb", "C:\\"},
      {"/srv/pcb/", "C:\\"},
      {"/srv/pcb/nodes/n1", "D:\\n1"},
      {"/srv/pcbx/file", "E:\\srv\\pcbx\\file"},
      {"/other", "E:\\other"},
  };
  for (const Case& c : cases) EXPECT_EQ(map.ToDos(c.host), c.dos) << c.host;
  EXPECT_EQ(DriveMap::Parse("C=/srv/pcb").ToDos("/srv/pcbx/file"), std::nullopt);
  EXPECT_EQ(DriveMap::Parse("C=/srv/pcb").ToDos("relative/file"), std::nullopt);
}

}  // namespace
}  // namespace tamzo
