// SPDX-License-Identifier: MIT
#include "setup/setup_options.h"

#include <charconv>
#include <utility>

namespace tamzo::setup {
namespace {

std::string EnvValue(const std::vector<std::string>& environment, const std::string& name) {
  for (const std::string& entry : environment) {
    if (entry.starts_with(name + "=")) return entry.substr(name.size() + 1);
  }
  return "";
}

// The package directory item of KORVATH (the first item that is a path).
std::string PackageOfKorvath(const std::string& value) {
  size_t start = 0;
  while (start <= value.size()) {
    size_t end = value.find(';', start);
    std::string item = value.substr(start, end == std::string::npos ? end : end - start);
    if (item.find(":\\") != std::string::npos || item.starts_with("/")) return item;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "";
}

bool ParseBeep(const std::string& text, int* hz) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, *hz);
  return ec == std::errc() && ptr == end && *hz >= 37 && *hz <= 32767;
}

// The options that the environment sets, which the arguments may change.
SetupOptions FromEnvironment(const std::vector<std::string>& environment) {
  SetupOptions options;
  options.drives = EnvValue(environment, "KORVATH_DRIVES");
  options.package = PackageOfKorvath(EnvValue(environment, "KORVATH"));
  options.cwdSetting = EnvValue(environment, "KORVATH_CWD");
  options.threads = EnvValue(environment, "KORVATH_THREADS");
  for (const char* name : {"KORVATH=", "KORVATH_DRIVES=", "KORVATH_CWD="}) {
    for (const std::string& entry : environment) options.korvathVariables |= entry.starts_with(name);
  }
  return options;
}

// The option that a flag's value is taken as it stands into, or null.
std::string* TextOption(const std::string& flag, SetupOptions* options) {
  static constexpr std::pair<const char*, std::string SetupOptions::*> kFlags[] = {
      {"--drives", &SetupOptions::drives},   {"--package", &SetupOptions::package},
      {"--pcb", &SetupOptions::pcb},         {"--node", &SetupOptions::node},
      {"--network", &SetupOptions::network}, {"--dat", &SetupOptions::datFile},
  };
  for (const auto& [name, field] : kFlags) {
    if (flag == name) return &(options->*field);
  }
  return nullptr;
}

// The value of --sound or --beep into its option.
bool TakeSetting(const std::string& flag, const std::string& text, SetupOptions* options,
                 std::string* error) {
  if (flag == "--beep") {
    if (ParseBeep(text, &options->beepHz)) return true;
    *error = "--beep takes a frequency of 37 to 32767 Hz, not '" + text + "'";
    return false;
  }
  if (text != "on" && text != "off") {
    *error = "--sound takes on or off, not '" + text + "'";
    return false;
  }
  options->sound = text == "on";
  return true;
}

// Takes the argument at *i, and its value after it where it has one; false, with the
// error, for an unknown or incomplete one.
bool TakeArgument(const std::vector<std::string>& args, size_t* i, SetupOptions* options,
                  std::string* error) {
  const std::string& flag = args[*i];
  if (flag == "--check") {
    options->mode = SetupMode::kCheck;
    return true;
  }
  if (flag == "--install") {
    options->install = true;
    return true;
  }
  if (flag == "--force") {
    options->force = true;
    return true;
  }
  std::string* text = TextOption(flag, options);
  if (!text && flag != "--sound" && flag != "--beep") {
    *error = "unknown argument '" + flag + "'";
    return false;
  }
  if (*i + 1 >= args.size()) {
    *error = flag + " needs a value";
    return false;
  }
  const std::string& value = args[++*i];
  if (!text) return TakeSetting(flag, value, options, error);
  *text = value;
  return true;
}

}  // namespace

std::optional<SetupOptions> ParseSetupOptions(const std::vector<std::string>& args,
                                              const std::vector<std::string>& environment,
                                              std::string* error) {
  SetupOptions options = FromEnvironment(environment);
  bool gotPackage = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h" || arg == "--version") {
      options.mode = arg == "--version" ? SetupMode::kVersion : SetupMode::kHelp;
      return options;
    }
    if (!TakeArgument(args, &i, &options, error)) return std::nullopt;
    gotPackage = gotPackage || arg == "--package";
  }
  if (options.install && options.mode != SetupMode::kCheck) {
    *error = "--install goes with --check";
    return std::nullopt;
  }
  if (options.mode == SetupMode::kWrite &&
      (!gotPackage || options.pcb.empty() || options.drives.empty())) {
    *error = "writing a package needs --drives, --package and --pcb";
    return std::nullopt;
  }
  return options;
}

std::string SetupHelp() {
  return R"(Usage:
  korvath-setup --drives MAP --package DIR --pcb DIR [--node DIR] [--network NAME]
                [--force] [--dat FILE] [--sound on|off] [--beep HZ]
  korvath-setup --check [--install] [--drives MAP] [--package DIR] [--node DIR]
  korvath-setup --version | --help

Writes the package directory that tamzo reads: Korvath.opt, Korvath.cfg, Korvath.dat,
korvath.env and a starter Tamzo.cfg made from the board's PCBOARD.DAT and conference
records. Existing files are kept unless --force, which replaces them atomically.

  --drives MAP     DOS drives as host directories, as KORVATH_DRIVES: 'C=/home/bbs/dos'
  --package DIR    the package directory, DOS form (C:\KORVATH) or a host path inside
                   a mapped drive; created when its parent exists
  --pcb DIR        the PCBoard directory, the one holding PCBOARD.DAT (C:\PCB)
  --node DIR       the directory the board runs in (C:\PCB\NODE1), which relative
                   paths of PCBOARD.DAT start from; written to korvath.env as
                   KORVATH_CWD [the PCBoard directory]
  --network NAME   the network of every conference in the starter Tamzo.cfg [Local]
  --dat FILE       the package texts to copy [the copy installed with korvath-setup]
  --sound on|off   the attention beep [off]; --beep HZ its tone [800]
  --force          replace files that exist, a korvath.env set up for another tree too
  --check          go through a run of tamzo as this user, writing nothing, and report
                   every problem that would stop it (the conference, the file, its host
                   path, the cause, the status) and every warning it would give; drives,
                   package and node default to KORVATH_DRIVES, KORVATH and KORVATH_CWD,
                   and without any of these to the package directory's korvath.env
                   (without KORVATH_CWD, relative paths start from the working directory)
  --install        with --check: also every command list that tamzo /INSTALL writes

Exit status: 0 done (or no problem that stops a run), 1 a problem (nothing changed),
2 bad usage.
)";
}

}  // namespace tamzo::setup
