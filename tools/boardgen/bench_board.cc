// SPDX-License-Identifier: MIT
#include "boardgen/bench_board.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "boardgen/board_error.h"

namespace tamzo::boardgen {

namespace {

// Builds boards whose contents follow from each conference number by division and remainder, so
// equal arguments give equal boards. MakeBenchBoard checks the count, describes conference 0
// itself, has AddBenchConference fill the numbers above it except for the gaps, and then lets
// AddMenuConfig write the menu lines. The layout changes just the paths of the lists, not their
// counts. Parsing a layout name compares it with what BenchLayoutName prints, so the two
// directions agree.
constexpr int kDirectoryGroups = 300;
constexpr int kRangeLines = 185;

// Topics of at most seven letters, so that "<topic> <number>" fits a 13-character title.
constexpr std::array<const char*, 16> kTopics = {
    "Chat",  "Pascal", "Modems", "Ham",   "Movies",  "Music",   "Sysops", "Trade",
    "Games", "Amiga",  "OS/2",   "Atari", "Writers", "Cooking", "Sports", "Science"};

constexpr std::array<const char*, 12> kNetworks = {"FidoNet",  "RelayNet", "ILink",   "Intelec",
                                                   "U'NI-net", "SmartNet", "Local",   "MetroLink",
                                                   "CivNet",   "EchoNet",  "AquaNet", "ZoneNet"};

constexpr std::array<int, 5> kLevels = {0, 10, 20, 100, 110};

std::string Padded(int number, int width) {
  std::string digits = std::to_string(number);
  // The difference is clamped at 0 because a negative one cast to size_t would ask for a huge
  // string. Padded(34, 3) gives 034; a number wider than the field keeps all its digits.
  return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(digits.size()))),
                     '0') +
         digits;
}

void AddBenchConference(Board& board, int n, BenchLayout layout) {
  Conference& conference =
      board.AddConference(n, std::string(kTopics[n % kTopics.size()]) + " " + std::to_string(n));
  // Levels change every seven numbers: n = 50 gives 50 / 7 = 7 and 7 % 5 = 2, so level 20.
  conference.Security(kLevels[static_cast<std::size_t>(n / 7) % kLevels.size()]);
  if (n % 23 == 0) conference.Private();
  const std::vector<CommandRecord> commands = {{"NEWS", 0, board.pcboardDir + "\\PPE\\NEWS.PPE"}};
  if (layout == BenchLayout::kPerConference) {
    // The default paths: C:\PCB\CONFn\MSGS, BLT.LST, DOORS.LST, DIR.LST, CMD.LST.
    conference.Messages((n * 37) % 4000);
    conference.Bulletins(n % 5);
    conference.DoorCount(n % 4);
    conference.Directories(n % 6);
    if (n % 10 == 0) conference.Commands(commands);
    return;
  }
  // Conference 1234 falls in group 1234 % 300 = 34, so its message base is C:\PCB\G034\M01234. The
  // full number in the name keeps conferences of one group apart.
  const std::string dir = board.pcboardDir + "\\G" + Padded(n % kDirectoryGroups, 3) + "\\";
  const std::string id = Padded(n, 5);
  conference.Messages((n * 37) % 4000, dir + "M" + id);
  conference.Bulletins(n % 5, dir + "B" + id + ".LST");
  conference.DoorCount(n % 4, dir + "D" + id + ".LST");
  conference.Directories(n % 6, dir + "F" + id + ".LST");
  if (n % 10 == 0) conference.Commands(commands, dir + "C" + id + ".LST");
}

void AddMenuConfig(Board& board, int count) {
  auto& lines = board.menuConfigLines;
  lines = {"0:Local",      "PPE:N",           "SORTTYPE:3",     "HEADERBAR:6:Y", "CONFNUMBER:6:Y",
           "CONFNAME:3:Y", "NETWORKNAME:2:Y", "ACTIVEMSGS:5:Y", "FILEAREAS:4:Y", "BLTS:6:Y",
           "DOORS:1:Y",    "BACKGROUND:1",    "CROSSLINES:3",   "HILIGHT:3",     "BORDER:1:Y"};
  const int first = 1;
  // Rounds up so that at most kRangeLines ranges cover 1 to count - 1. For 1000 conferences, (999
  // + 184) / 185 = 6 numbers a line gives 167 lines, the last being 997-999.
  const int span = std::max(1, (count - first + kRangeLines - 1) / kRangeLines);
  int line = 0;
  for (int low = first; low < count; low += span, ++line) {
    const int high = std::min(count - 1, low + span - 1);
    const char* network = kNetworks[static_cast<std::size_t>(line) % kNetworks.size()];
    lines.push_back(
        (low == high ? std::to_string(low) : std::to_string(low) + "-" + std::to_string(high)) +
        ":" + network);
  }
}

}  // namespace

std::string_view BenchLayoutName(BenchLayout layout) {
  return layout == BenchLayout::kPerConference ? "per-conference" : "grouped";
}

std::optional<BenchLayout> ParseBenchLayout(std::string_view name) {
  for (BenchLayout layout : {BenchLayout::kGrouped, BenchLayout::kPerConference}) {
    if (name == BenchLayoutName(layout)) return layout;
  }
  return std::nullopt;
}

Board MakeBenchBoard(int count, BenchLayout layout) {
  if (count < 1 || count > kMaxConferenceNumber + 1) {
    throw BoardError("a bench board holds 1 to 65536 conferences, not " + std::to_string(count));
  }
  Board board;
  board.headerLines = {"@X1F  Bench Board  @X0F  @USER@, pick a conference."};
  board.AddConference(0, "Main Board")
      .Messages(1200)
      .Bulletins(4)
      .DoorCount(3)
      .Directories(5)
      .Commands();
  for (int n = 1; n < count; ++n) {
    if (n % 97 != 0) AddBenchConference(board, n, layout);
  }
  // Set explicitly because the last number can be a gap: with count 98 the highest conference is
  // 96, and RecordCount would otherwise fall back to 97.
  board.recordCount = count;
  AddMenuConfig(board, count);
  return board;
}

}  // namespace tamzo::boardgen
