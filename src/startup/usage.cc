// SPDX-License-Identifier: MIT
#include "startup/usage.h"

#ifndef TAMZO_VERSION
// The fallback for a build that does not set the macro. A build that does must give a quoted
// string, because OptionOnlyOutput appends it to a std::string.
#define TAMZO_VERSION "unknown"
#endif

namespace tamzo {
namespace {

// The compiler joins these literals into one string, so each line has to carry its own \n, and a
// DOS path needs its backslashes doubled.
constexpr char kUsage[] =
    "Usage: tamzo [/SEC:level | /SEC:ALL] [/CFG:name] [/PPE] [/INSTALL]\n"
    "       tamzo /SORTCMD:order:level [/CFG:name] [/PPE]\n"
    "       tamzo HELP | --help | --version\n"
    "\n"
    "Writes the conference menu of a PCBoard board (the display file named on line\n"
    "42 of PCBOARD.DAT, and its text copy) from the board's conference records.\n"
    "\n"
    "  (none)                the generic menu (security level 0)\n"
    "  /SEC:level            the menu for one security level (file name plus level)\n"
    "  /SEC:ALL              every conference, private ones too (line 8's level)\n"
    "  /CFG:name             another Tamzo.cfg: a file name in the package directory\n"
    "  /PPE                  write CNFN (plus level) into the package directory\n"
    "  /SORTCMD:order:level  rewrite that level's menu in order 1-4 from CMENU.MDB\n"
    "  /INSTALL              bind J to the package's CNFN.PPE in every command list\n"
    "  HELP or ?             the two help pages of the package\n"
    "\n"
    "Environment:\n"
    "  KORVATH_DRIVES   the DOS drives as host directories (C=/home/bbs/dos;D=/srv)\n"
    "  KORVATH          the package directory (C:\\KORVATH); the item NS waives the\n"
    "                   file-sharing check\n"
    "  KORVATH_CWD      the directory the board runs in (C:\\PCB\\NODE1), where\n"
    "                   relative paths start; without it, the working directory\n"
    "  KORVATH_THREADS  threads that read the conferences' lists ahead (default:\n"
    "                   from 4 up to half the cores, and up to 64 on a slow\n"
    "                   share)\n"
    "\n"
    "korvath-setup writes the package directory and korvath.env, which sets these\n"
    "(set -a; . korvath.env; set +a). What the sysop should know is named as a\n"
    "warning. The manual: man tamzo.\n";

}  // namespace

// The match is on the whole command line: {"--help"} gives the usage, while {"--help", "/PPE"}
// gives nullopt. Without TAMZO_VERSION from the build, {"--version"} gives "tamzo (tamzo) unknown"
// and a newline.
std::optional<std::string> OptionOnlyOutput(const std::vector<std::string>& arguments) {
  // This test also keeps an empty list away from arguments[0] below.
  if (arguments.size() != 1) return std::nullopt;
  // The comparison is exact and case-sensitive. HELP and ?, which the usage text also lists, do
  // not match here and fall through to nullopt.
  if (arguments[0] == "--help" || arguments[0] == "-h") return kUsage;
  // The first literal is made a std::string because + cannot join two plain literals.
  if (arguments[0] == "--version") return std::string("tamzo (tamzo) ") + TAMZO_VERSION + "\n";
  return std::nullopt;
}

}  // namespace tamzo
