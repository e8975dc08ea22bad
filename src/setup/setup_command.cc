// SPDX-License-Identifier: MIT
#include "setup/setup_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "common/text_utils.h"
#include "platform/dos_path.h"
#include "platform/env_file.h"
#include "platform/real_file_system.h"
#include "platform/written_record.h"
#include "setup/board_survey.h"
#include "setup/kept_env.h"
#include "setup/package_check.h"
#include "setup/package_records.h"
#include "setup/setup_files.h"
#include "setup/setup_options.h"
#include "setup/starter_config.h"

namespace tamzo::setup {
namespace {

// Bad input: the message names the value, and nothing has been changed.
struct SetupError {
  std::string message;
};

// korvath.env holds every value single-quoted, which a shell and systemd read alike.
void CheckEnvValue(const std::string& what, const std::string& value) {
  if (std::string fault = EnvValueFault(value); !fault.empty()) {
    throw SetupError{what + " '" + value + "' " + fault + ", which korvath.env cannot hold"};
  }
}

// A directory in DOS form: a drive, a root, names the board can use.
std::string DosDirectory(const DriveMap& drives, const std::string& what, std::string value) {
  if (value.starts_with("/")) {
    std::optional<std::string> dos = drives.ToDos(value);
    if (!dos) throw SetupError{what + " " + value + " is not inside a mapped drive"};
    value = *dos;
  }
  value = DosUpper(value);
  bool rooted = value.size() >= 3 && value[1] == ':' && value[2] == '\\' && value[0] >= 'A' &&
                value[0] <= 'Z';
  if (!rooted) throw SetupError{what + " '" + value + "' must start with a drive and \\ (C:\\...)"};
  for (char c : value) {
    if (static_cast<unsigned char>(c) < 0x20 || std::strchr("\"*?<>|;'/", c)) {
      throw SetupError{what + " '" + value + "' holds '" + std::string(1, c) +
                       "', which a DOS path cannot"};
    }
  }
  if (drives.Root(value[0]).empty()) {
    throw SetupError{what + " " + value + ": " + UnmappedDriveMessage(value[0])};
  }
  while (value.size() > 3 && value.back() == '\\') value.pop_back();
  return value;
}

std::string WithBackslash(std::string dir) {
  return dir.ends_with('\\') ? dir : dir + "\\";
}

DriveMap ParseDrives(const std::string& value) {
  DriveMap drives = DriveMap::Parse(value);
  if (!drives.Error().empty()) throw SetupError{"drive map '" + value + "': " + drives.Error()};
  if (drives.FirstDrive() == 0) throw SetupError{"drive map '" + value + "' maps no drive"};
  return drives;
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool SameHostFile(const std::string& a, const std::string& b) {
  struct stat one {}, two {};
  return stat(a.c_str(), &one) == 0 && stat(b.c_str(), &two) == 0 && one.st_dev == two.st_dev &&
         one.st_ino == two.st_ino;
}

bool IsHostFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The shipped package texts: --dat, else the installed copy, else the one beside the
// built program.
std::string PackageTexts(const SetupOptions& options, const std::string& exeDir) {
  std::vector<std::string> candidates = {options.datFile};
  if (options.datFile.empty()) {
    candidates = {exeDir + "/../share/tamzo/Korvath.dat", exeDir + "/Korvath.dat"};
  }
  for (const std::string& path : candidates) {
    if (!IsHostFile(path)) continue;
    std::string bytes = ReadHostFile(path);
    if (bytes.size() < kPackageTextMinSize) {
      throw SetupError{"package texts " + path + " are too short (" + std::to_string(bytes.size()) +
                       " bytes) to be a Korvath.dat"};
    }
    return bytes;
  }
  throw SetupError{"package texts not found (looked for " + candidates.front() +
                   (candidates.size() > 1 ? " and " + candidates.back() : "") +
                   "); name one with --dat"};
}

// Creates the package directory when only its last level is missing.
void MakePackageDirectory(const DriveMap& drives, const std::string& programDir) {
  RealFileSystem probe(drives, "/");
  std::string host;
  if (!probe.HostPath(programDir, PathPurpose::kExisting, &host)) return;
  std::string dir = programDir.substr(0, programDir.size() - 1);
  Failure failure = probe.HostPath(dir, PathPurpose::kCreate, &host);
  if (failure) {
    throw SetupError{"package directory " + programDir + ": its parent does not exist (" +
                     FailureText(failure) + ")"};
  }
  if (mkdir(host.c_str(), 0777) != 0 && errno != EEXIST) {
    throw SetupError{"package directory " + programDir + " (" + host +
                     ") cannot be created: " + std::strerror(errno)};
  }
}

struct Plan {
  std::string programDir;
  std::string pcbDir;
  std::string nodeDir;  // the directory the board runs in: KORVATH_CWD
  BoardSurvey board;
  std::vector<std::string> cfgLines;
  std::vector<PendingFile> files;
  std::vector<std::string> kept;
};

Plan MakePlan(const SetupOptions& options, const DriveMap& drives) {
  Plan plan;
  plan.programDir = WithBackslash(DosDirectory(drives, "package directory", options.package));
  plan.pcbDir = DosDirectory(drives, "PCBoard directory", options.pcb);
  if (plan.pcbDir.ends_with('\\')) plan.pcbDir.pop_back();
  plan.nodeDir =
      options.node.empty() ? plan.pcbDir : DosDirectory(drives, "node directory", options.node);
  if (plan.pcbDir.size() > kPcbDirWidth) {
    throw SetupError{"PCBoard directory " + plan.pcbDir + " has " +
                     std::to_string(plan.pcbDir.size()) +
                     " characters; Korvath.cfg holds at most 50"};
  }
  std::string commandFile = plan.programDir + "CNFN.PPE";
  if (commandFile.size() > kCommandFileWidth) {
    throw SetupError{"package directory " + plan.programDir + ": the J command's file " +
                     commandFile + " has " + std::to_string(commandFile.size()) +
                     " characters; a command list holds at most 39"};
  }
  if (options.network.empty() || options.network.size() > kNetworkWidth ||
      options.network.find_first_of(":\r\n") != std::string::npos) {
    throw SetupError{"network name '" + options.network +
                     "' must have 1 to 14 characters and no ':'"};
  }
  CheckEnvValue("drive map", options.drives);
  CheckEnvValue("package directory", plan.programDir);
  CheckEnvValue("node directory", plan.nodeDir);
  return plan;
}

void AddFile(Plan& plan, FileSystem& fs, bool force, const std::string& name, std::string bytes) {
  std::string path = plan.programDir + name;
  if (!force && fs.Exists(path)) {
    plan.kept.push_back(path);
    return;
  }
  plan.files.push_back({path, std::move(bytes)});
}

// KORVATH without the final backslash (tamzo adds it), except for a drive's root,
// which must keep its ":\\".
std::vector<EnvSetting> EnvSettings(const Plan& plan, const std::string& drives) {
  std::string dir = plan.programDir;
  if (dir.size() > 3) dir.pop_back();
  return {{"KORVATH", dir}, {"KORVATH_DRIVES", drives}, {"KORVATH_CWD", plan.nodeDir}};
}

// A kept korvath.env that sets tamzo up for another tree (one copied or moved here)
// would have cron, systemd and the next step run on that tree without a word.
void CheckKeptEnvironment(const Plan& plan, FileSystem& fs, const std::string& drives) {
  std::string hostDir, fault;
  if (fs.HostPath(plan.programDir, PathPurpose::kExisting, &hostDir)) return;
  std::optional<KeptEnvironment> kept = ReadKeptEnvironment(hostDir, &fault);
  if (!fault.empty()) throw SetupError{"PROBLEM " + fault + "; --force rewrites it"};
  if (!kept) return;
  std::string message;
  for (const std::string& difference : EnvironmentDifferences(*kept, EnvSettings(plan, drives))) {
    message += (message.empty() ? "" : "\nkorvath-setup: ") + std::string("PROBLEM ") +
               plan.programDir + "korvath.env (" + kept->hostFile + ") is kept and " + difference;
  }
  if (!message.empty()) {
    throw SetupError{message + "\nkorvath-setup: tamzo run with it (cron, systemd, the Next: "
                               "line) would act on what it names; --force rewrites korvath.env"};
  }
}

// The conferences that the starter Tamzo.cfg leaves out, and why.
void PrintRefused(const BoardSurvey& board, std::ostream& out) {
  auto conferences = [](const std::vector<int64_t>& numbers) {
    return (numbers.size() == 1 ? "conference " : "conferences ") + NumberRanges(numbers);
  };
  if (!board.aboveBoard.empty()) {
    out << "Left out of Tamzo.cfg: " << conferences(board.aboveBoard)
        << ", above the board's highest conference number " << *board.highestConference
        << " (line 108 of PCBOARD.DAT), which the board does not have.\n";
  }
  if (!board.withoutMessageBase.empty()) {
    const bool one = board.withoutMessageBase.size() == 1;
    out << "Left out of Tamzo.cfg: " << conferences(board.withoutMessageBase) << ", which "
        << (one ? "has" : "have") << " no message base: the board refuses to join "
        << (one ? "it" : "them") << ".\n";
  }
}

std::vector<int64_t> Refused(const BoardSurvey& board) {
  std::vector<int64_t> refused = board.aboveBoard;
  refused.insert(refused.end(), board.withoutMessageBase.begin(), board.withoutMessageBase.end());
  std::sort(refused.begin(), refused.end());
  return refused;
}

// Before the first run: the menu of line 42, which tamzo replaces, when tamzo did not
// write it (the board's own, hand-made one).
void PrintMenuKept(const Plan& plan, FileSystem& fs, std::ostream& out) {
  std::string menu, record;
  if (plan.board.line42.empty() || ReadDosFile(fs, plan.board.line42, &menu)) return;
  ReadDosFile(fs, plan.programDir + kWrittenRecordName, &record);
  const std::string name = RecordedNameOf(fs, plan.board.line42).value_or(plan.board.line42);
  if (WrittenRecord::Parse(record).WroteUnchanged(name, FingerprintOf(menu))) return;
  out << "Note: " << name << " exists and was not written by tamzo; the first run keeps a copy in "
      << plan.programDir << kSavedFolder << "\\\n";
}

void PrintWritten(const Plan& plan, FileSystem& fs, std::ostream& out) {
  out << "Package directory " << plan.programDir << " (" << HostForMessage(fs, plan.programDir)
      << ")\n";
  for (const PendingFile& file : plan.files) out << "  wrote " << file.dosPath << "\n";
  for (const std::string& path : plan.kept) {
    out << "  kept  " << path << " (it exists; --force replaces it)\n";
  }
  out << "Board: " << plan.board.pcboardDat << ", " << plan.board.defined.size()
      << " defined conferences in " << AbsoluteForMessage(fs, plan.board.confDefFile)
      << " (relative paths from " << plan.nodeDir << ")\n";
  PrintRefused(plan.board, out);
  if (plan.board.line42.empty()) {
    out << "Note: line 42 of PCBOARD.DAT (the conference menu file) is empty: set it in the "
           "board's setup before running tamzo.\n";
  } else {
    out << "Menu file (line 42): " << AbsoluteForMessage(fs, plan.board.line42) << "\n";
    PrintMenuKept(plan, fs, out);
  }
  bool cfgWritten = false;
  for (const PendingFile& file : plan.files) cfgWritten |= file.dosPath.ends_with("Tamzo.cfg");
  if (cfgWritten) {
    out << "Tamzo.cfg:\n";
    for (const std::string& line : plan.cfgLines) out << "  " << line << "\n";
  }
  out << "Next: set -a; . '" << HostForMessage(fs, plan.programDir + "korvath.env")
      << "'; set +a\n      then run tamzo: KORVATH_CWD has it read the board from " << plan.nodeDir
      << ", wherever it starts\n";
}

int WritePackage(const SetupOptions& options, const std::string& exeDir, std::ostream& out) {
  DriveMap drives = ParseDrives(options.drives);
  Plan plan = MakePlan(options, drives);
  std::string texts = PackageTexts(options, exeDir);
  RealFileSystem board(drives, "/");
  std::string problem;
  if (!ReadBoardLines(board, plan.pcbDir, &plan.board, &problem)) throw SetupError{problem};
  // Relative paths of PCBOARD.DAT as tamzo will read them, from KORVATH_CWD.
  if (Failure failure = board.SetCurrentDirectory(plan.nodeDir)) {
    throw SetupError{"node directory " + plan.nodeDir + ": " + FailureText(failure)};
  }
  if (!ReadDefinedConferences(board, &plan.board, &problem)) throw SetupError{problem};
  MakePackageDirectory(drives, plan.programDir);
  RealFileSystem fs(drives, "/");
  fs.SetCurrentDirectory(plan.nodeDir);  // found above; names in messages as tamzo reads them
  plan.cfgLines = StarterConfigLines(plan.board.Joinable(), Refused(plan.board), options.network);
  AddFile(plan, fs, options.force, "Korvath.opt",
          PackageOptionsBytes(options.sound, options.beepHz));
  AddFile(plan, fs, options.force, "Korvath.cfg", PackageConfigBytes(plan.pcbDir));
  AddFile(plan, fs, options.force, "Korvath.dat", texts);
  AddFile(plan, fs, options.force, "korvath.env", EnvFileText(EnvSettings(plan, options.drives)));
  AddFile(plan, fs, options.force, "Tamzo.cfg", DosText(plan.cfgLines));
  if (!options.force) CheckKeptEnvironment(plan, fs, options.drives);
  std::string failedPath;
  if (Failure failure = ReplaceAll(fs, plan.files, &failedPath)) {
    throw SetupError{failedPath + " (" + HostForMessage(fs, failedPath) +
                     "): " + FailureText(failure) + "; no file was changed"};
  }
  PrintWritten(plan, fs, out);
  return 0;
}

// The package directory's host path, where its korvath.env is read without a drive map.
std::string PackageHostDirectory(const SetupOptions& options) {
  if (options.package.starts_with("/")) return options.package;
  if (options.drives.empty()) {
    throw SetupError{"no KORVATH variable is set, and package directory " + options.package +
                     " is a DOS path: give --drives, or the directory's host path, so that its "
                     "korvath.env can be read"};
  }
  DriveMap drives = ParseDrives(options.drives);
  RealFileSystem probe(drives, "/");
  std::string host;
  const std::string dir = WithBackslash(DosDirectory(drives, "package directory", options.package));
  if (Failure failure = probe.HostPath(dir, PathPurpose::kExisting, &host)) {
    throw SetupError{"package directory " + dir + ": " + FailureText(failure)};
  }
  return host;
}

// Without KORVATH, KORVATH_DRIVES and KORVATH_CWD the check takes them from the package
// directory's korvath.env, as cron and systemd do; the command line still wins.
void SettingsFromEnvFile(SetupOptions& options, std::ostream& out) {
  const std::string hostDir = PackageHostDirectory(options);
  std::string fault;
  std::optional<KeptEnvironment> kept = ReadKeptEnvironment(hostDir, &fault);
  if (!fault.empty()) throw SetupError{fault};
  if (!kept) {
    out << "No KORVATH variable is set, and " << hostDir << " holds no korvath.env\n";
    return;
  }
  out << "No KORVATH variable is set: the settings are those of " << kept->hostFile << "\n";
  if (options.drives.empty()) options.drives = kept->Value("KORVATH_DRIVES").value_or("");
  if (options.node.empty()) options.cwdSetting = kept->Value("KORVATH_CWD").value_or("");
  const std::optional<std::string> package = kept->Value("KORVATH");
  if (!package) return;
  // The file names the package directory through its drive map: read from a copied
  // tree, it may name the one it was copied from.
  RealFileSystem probe(ParseDrives(options.drives), "/");
  std::string named;
  const std::string dir = WithBackslash(DosDirectory(probe.Paths().Drives(), "KORVATH", *package));
  if (probe.HostPath(dir, PathPurpose::kExisting, &named) || !SameHostFile(named, hostDir)) {
    throw SetupError{"PROBLEM " + kept->hostFile + " sets KORVATH '" + *package + "', which is " +
                     (named.empty() ? "no directory" : named) + ", not " + hostDir +
                     ": it was set up for another tree; korvath-setup --force rewrites it"};
  }
  options.package = dir;
}

int CheckExisting(SetupOptions options, const std::string& workingDir, std::ostream& out) {
  if (options.package.empty()) {
    throw SetupError{"no package directory: give --package or set KORVATH"};
  }
  if (!options.korvathVariables) SettingsFromEnvFile(options, out);
  DriveMap drives = ParseDrives(options.drives);
  out << "Drive map " << options.drives << "\n";
  CheckTarget target;
  target.drives = options.drives;
  target.programDir = WithBackslash(DosDirectory(drives, "package directory", options.package));
  // The board as tamzo started here reads it: from KORVATH_CWD, else this directory.
  target.boardDir = {options.node, "--node"};
  if (target.boardDir.dir.empty()) target.boardDir = {options.cwdSetting, "KORVATH_CWD"};
  if (target.boardDir.dir.starts_with("/")) {
    if (std::optional<std::string> dos = drives.ToDos(target.boardDir.dir)) target.boardDir.dir = *dos;
  }
  target.workingDir = workingDir;
  target.threads = options.threads;
  target.install = options.install;
  CheckReport report(out);
  CheckPackage(target, report);
  if (report.Problems() == 0) {
    out << "No problems found.\n";
    return 0;
  }
  out << report.Problems() << (report.Problems() == 1 ? " problem" : " problems")
      << " found; tamzo stops at the first, with status " << report.FirstStatus() << ".\n";
  return 1;
}

}  // namespace

int RunKorvathSetup(const std::vector<std::string>& args,
                    const std::vector<std::string>& environment, const std::string& exeDir,
                    const std::string& workingDir, std::ostream& out, std::ostream& err) {
  std::string usage;
  std::optional<SetupOptions> options = ParseSetupOptions(args, environment, &usage);
  if (!options) {
    err << "korvath-setup: " << usage << "\n(korvath-setup --help shows the usage)\n";
    return 2;
  }
  try {
    switch (options->mode) {
      case SetupMode::kHelp:
        out << SetupHelp();
        return 0;
      case SetupMode::kVersion:
        out << "korvath-setup (tamzo) " << TAMZO_VERSION << "\n";
        return 0;
      case SetupMode::kCheck:
        return CheckExisting(*options, workingDir, out);
      case SetupMode::kWrite:
        return WritePackage(*options, exeDir, out);
    }
  } catch (const SetupError& error) {
    err << "korvath-setup: " << error.message << "\n";
    if (options->mode == SetupMode::kCheck) return 1;
    err << "Nothing was changed.\n";
  }
  return 1;
}

}  // namespace tamzo::setup
