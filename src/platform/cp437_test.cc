#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace tamzo {

TEST(Cp437, ShowsBoxCharactersAndFlagsAsUtf8) {
  EXPECT_EQ(Cp437ToUtf8("\xDA\xC4\xBF\xB3\xC0\xD9"), "┌─┐│└┘");
  EXPECT_EQ(Cp437ToUtf8("\xFE\xFA"), "■·");
  EXPECT_EQ(Cp437ToUtf8(std::string_view("A\0z", 3)), "A z");
  EXPECT_EQ(Cp437ToUtf8("\x82\xE1"), "éß");
}

}  // namespace tamzo
