// SPDX-License-Identifier: MIT
#include "boardgen/pcboard_dat.h"

#include <string_view>

#include "boardgen/board_error.h"

namespace tamzo::boardgen {

namespace {

// A stock 15.0 file of a freshly set-up board, one field per line; '@' stands for the
// PCBoard directory. The last line is empty, as in the files the board writes.
constexpr std::string_view kStockFile = R"(*** PCBoard Version 15.0 data file ***
SYSOP

-1
-1
100
110
100
100
110
100
100
110
110
100
100
100
100
100
110
110
110
110
@\HELP\
@\GEN\
@\MAIN\
@\GEN\
@\MAIN\INDEX\
@\MAIN\USERS
@\MAIN\CLR
@\MAIN\LCLCNAME
@\MAIN\PWRD
@\MAIN\FSEC
@\MAIN\UPSEC
@\MAIN\TCAN
@\GEN\WELCOME

@\GEN\CLOSED
@\GEN\WARNING
@\GEN\EXPIRED
@\MAIN\USERNET.XXX
@\GEN\CNFN


@\GEN\PCBPROT.DAT



@\GEN\PCBML.DAT
@\GEN\GROUP
25
NONE
38400
-1
ATM0H0

0
0
0
0
0
0
0
-1
0
00:00
00:00
-1
0
-1
-1
0
-1
-1
-1
0
0
0
-1
0
-1
0
0
-1
0
0
-1
0
0
0
1
20
5
Sample Board
PCBVIEW.BAT
.ZIP


y a s ns^M
node u^M
n u s^M
n a s^M





2
400
36
0
0
21:30
0
0
0
8
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
0
9
5
0
0
9
@\PCBFILER.DEF
9600
0
1
0
0
0
100
0
0
100
-1
0
-1
0
365
1000
1000
0
100
9
0
0
100
-1
WORK\
@\MAIN\USERS.INF
-1
30
-1
9
0
BBS
-1
0
00:00
23:59
0
0
0
-1
0
0
0
99
@\MAIN\CHAT.DAT
@\MAIN\PCBSTATS.DAT


P
.\PCBSWAP.$$$
0
0
-1
0
-1
0
0
0
0
-1
0
0
-1
-1
0
100
100
7
59
31
31
31
23
23
BBS
@\MAIN\EVENT.DAT
@\MAIN\

0
110
110
110
110
110
110
110
110
0
100

0
SAVE\PCBFIDO.CFG
@\FIDO\FIDOQUE.DAT
-1


BBS

110
255
-1
0
0

0
0
90
30
-1
-1
6
0
@\CMD\
0
0
0
0
-1
-1
0
0
01:00
23:00



TRACK.TXT

@\UUCP\
@\UUCP\SPOOL\
@\UUCP\LOGS\

@\UUCP\DECOMP.BAT
bbs
bbs.example.org
uplink
uplink
world
+0000
.
Sample Board/Anytown
C
101
102
0
0
-1
0
-1
-1
1
1
1
0
0
NNNNNNN



ATA
-1
ATDT
1
100
0
0
0
0
0
@\FIDO\
0
0
0
0
0
0
0
0
0
0
0
2
1
1
2
1
2
2
5
0
-5
-5
-5
-5
)";

constexpr int kSysopLevelLine = 8;
constexpr int kConferenceFilesLine = 31;
constexpr int kMenuFileLine = 42;
constexpr int kHighestConferenceLine = 108;

std::vector<std::string> StockLines(const std::string& pcboardDir) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : kStockFile) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c == '@') {
      line += pcboardDir;
    } else {
      line += c;
    }
  }
  lines.push_back(line);
  return lines;
}

}  // namespace

std::vector<std::string> PcboardDatLines(const Board& board) {
  std::string dir = board.pcboardDir;
  if (dir.ends_with('\\')) dir.pop_back();
  std::vector<std::string> lines = StockLines(dir);
  lines[kSysopLevelLine - 1] = board.sysopLevel;
  lines[kConferenceFilesLine - 1] = board.ConferenceFilesBase();
  lines[kMenuFileLine - 1] = board.MenuFile();
  // The board's setup keeps this in step when conferences are added: the board reads no
  // record above it.
  lines[kHighestConferenceLine - 1] = std::to_string(board.HighestDefinedConference());
  if (board.pcboardLineCount > 0) lines.resize(static_cast<std::size_t>(board.pcboardLineCount));
  for (const auto& [number, text] : board.pcboardLines) {
    if (number < 1) throw BoardError("PCBOARD.DAT has no line " + std::to_string(number));
    if (static_cast<std::size_t>(number) > lines.size())
      lines.resize(static_cast<std::size_t>(number));
    lines[static_cast<std::size_t>(number) - 1] = text;
  }
  return lines;
}

}  // namespace tamzo::boardgen
