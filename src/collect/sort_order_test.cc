// SPDX-License-Identifier: MIT
#include "collect/sort_order.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "collect_board.h"

namespace tamzo {
namespace {

constexpr char kByNumber[] = "(Sorted by Conference Number)";
constexpr char kByName[] = "(Sorted by Conference Name)";
constexpr char kByNetwork[] = "(Sorted by NetWork Name and Conference Number)";
constexpr char kByAll[] = "(Sorted by Conference Name, NetWork Name and Conference Number)";

TEST(SortOrderFor, OrdersTwoToFourHaveTheirIndexAnyOtherIsOrderOne) {
  const struct {
    int sortType;
    TableIndex index;
    const char* caption;
  } cases[] = {
      {1, TableIndex::kIdx1, kByNumber},  {2, TableIndex::kIdx2, kByName},
      {3, TableIndex::kIdx3, kByNetwork}, {4, TableIndex::kIdx4, kByAll},
      {0, TableIndex::kIdx1, kByNumber},  {5, TableIndex::kIdx1, kByNumber},
      {-1, TableIndex::kIdx1, kByNumber}, {32767, TableIndex::kIdx1, kByNumber},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sortType);
    SortOrder order = SortOrderFor(c.sortType);
    EXPECT_EQ(order.index, c.index);
    EXPECT_EQ(order.caption, c.caption);
  }
}

// Four conferences whose orders by number, by name and by network all differ:
// by name 4 3 2 1, by network (Alpha 2 and 4, then Mike, Zulu) 2 4 3 1.
boardgen::Board OrderBoard(const std::string& sortTypeLine) {
  boardgen::Board board;
  board.menuConfigLines = {"1:Zulu", "2:Alpha", "3:Mike", "4:Alpha"};
  if (!sortTypeLine.empty()) board.menuConfigLines.push_back(sortTypeLine);
  board.AddConference(1, "Delta Room");
  board.AddConference(2, "charlie room");
  board.AddConference(3, "Bravo Room");
  board.AddConference(4, "alpha room");
  return board;
}

// The conferences in the order the text copy of the menu lists them.
std::vector<int> ListedOrder(const std::string& text) {
  const std::pair<const char*, int> names[] = {
      {"Delta Room", 1}, {"charlie room", 2}, {"Bravo Room", 3}, {"alpha room", 4}};
  std::vector<std::pair<size_t, int>> found;
  for (const auto& [name, number] : names) found.emplace_back(text.find(name), number);
  std::sort(found.begin(), found.end());
  std::vector<int> order;
  for (const auto& [position, number] : found) {
    if (position != std::string::npos) order.push_back(number);
  }
  return order;
}

TEST(SelectSortOrder, MenuFollowsTheChosenOrderAndNamesIt) {
  const struct {
    const char* sortTypeLine;
    std::vector<std::string> sortOnlyArgs;  // empty: the full run alone
    const char* caption;
    std::vector<int> order;
  } cases[] = {
      {"", {}, kByNumber, {1, 2, 3, 4}},
      {"SORTTYPE:1", {}, kByNumber, {1, 2, 3, 4}},
      {"SORTTYPE:2", {}, kByName, {4, 3, 2, 1}},
      {"SORTTYPE:3", {}, kByNetwork, {2, 4, 3, 1}},
      {"SORTTYPE:4", {}, kByAll, {4, 3, 2, 1}},
      {"SORTTYPE:0", {}, kByNumber, {1, 2, 3, 4}},
      {"SORTTYPE:5", {}, kByNumber, {1, 2, 3, 4}},
      {"SORTTYPE:-1", {}, kByNumber, {1, 2, 3, 4}},
      // The sort-only switch's order replaces the file's.
      {"SORTTYPE:1", {"/SORTCMD:3"}, kByNetwork, {2, 4, 3, 1}},
      {"SORTTYPE:3", {"/SORTCMD:2"}, kByName, {4, 3, 2, 1}},
      {"SORTTYPE:3", {"/SORTCMD:0"}, kByNumber, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sortTypeLine + ::testing::PrintToString(c.sortOnlyArgs));
    testing::CollectBoard written(OrderBoard(c.sortTypeLine));
    testing::RunResult result = written.Run({});
    ASSERT_EQ(result.status, 0);
    if (!c.sortOnlyArgs.empty()) {
      result = written.Run(c.sortOnlyArgs);
      ASSERT_EQ(result.status, 0);
    }

    EXPECT_TRUE(result.Showed(c.caption));
    const std::string display = written.Read(testing::kGenericMenu);
    for (const char* caption : {kByNumber, kByName, kByNetwork, kByAll}) {
      EXPECT_EQ(display.find(caption) != std::string::npos, caption == c.caption) << caption;
    }
    EXPECT_EQ(ListedOrder(written.Read(std::string(testing::kGenericMenu) + ".TXT")), c.order);
  }
}

}  // namespace
}  // namespace tamzo
