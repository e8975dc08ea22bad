// SPDX-License-Identifier: MIT
#include "boardgen/board_writer.h"

#include <fstream>
#include <vector>

#include "boardgen/board_error.h"
#include "boardgen/board_files.h"
#include "boardgen/host_tree.h"
#include "boardgen/korvath_dat.h"
#include "boardgen/out_dir.h"
#include "boardgen/pcboard_dat.h"
#include "platform/env_file.h"

namespace tamzo::boardgen {

namespace {

std::string Join(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (!path.ends_with('\\')) path += '\\';
  return path + std::string(name);
}

void AddPackageFiles(const Board& board, HostTree& tree) {
  tree.AddFile(Join(board.packageDir, "Korvath.opt"), PackageOptionsFile(board));
  tree.AddFile(Join(board.packageDir, "Korvath.cfg"), PackageConfigFile(board));
  tree.AddFile(Join(board.packageDir, "Korvath.dat"), std::string(PackageTextFile()));
  if (board.writeMenuConfig) {
    tree.AddFile(Join(board.packageDir, "Tamzo.cfg"), DosTextFile(board.menuConfigLines));
  }
  if (!board.headerLines.empty()) {
    tree.AddFile(Join(board.packageDir, "TAMZO.HDR"), DosTextFile(board.headerLines));
  }
}

std::string ListContent(const Board& board, const Conference& conference, ListKind kind,
                        const std::string& path) {
  switch (kind) {
    case ListKind::kMessageBase:
      return MessageBaseHeader(conference.activeMessages);
    case ListKind::kBulletins:
      return BulletinListFile(path, conference.bulletins);
    case ListKind::kDoors:
      return DoorsListFile(board, conference.doors);
    case ListKind::kDirectories:
      return DirectoryListFile(path, conference.directories);
    case ListKind::kCommands:
      return CommandListFile(conference.commands);
  }
  return {};
}

// The board's menu folder exists on a real board even before any menu is written.
void AddMenuDirectory(const Board& board, HostTree& tree) {
  const std::string menu = board.MenuFile();
  const size_t slash = menu.find_last_of('\\');
  if (slash != std::string::npos && slash > 0) tree.AddDirectory(menu.substr(0, slash));
}

void AddConferenceFiles(const Board& board, HostTree& tree) {
  const std::string base = board.ConferenceFilesBase();
  tree.AddFile(base + ".@@@", DefinitionFile(board));
  if (board.writeAddFile) tree.AddFile(base + ".ADD", AdditionalFile(board));
  constexpr ListKind kKinds[] = {ListKind::kMessageBase, ListKind::kBulletins, ListKind::kDoors,
                                 ListKind::kDirectories, ListKind::kCommands};
  for (const auto& [number, conference] : board.conferences) {
    for (ListKind kind : kKinds) {
      if (conference.List(kind).state != ListState::kWritten) continue;
      const std::string path = board.ListPath(conference, kind);
      tree.AddFile(path, ListContent(board, conference, kind, path));
    }
  }
}

std::string DrivesValue(const HostTree& tree) {
  std::string value;
  for (const auto& [letter, dir] : tree.Drives()) {
    if (!value.empty()) value += ';';
    value += std::string(1, letter) + "=" + dir.string();
  }
  return value;
}

}  // namespace

std::filesystem::path WrittenBoard::HostPath(std::string_view dosPath) const {
  return tree->HostPathOf(dosPath);
}

WrittenBoard WriteBoard(const Board& board, const std::filesystem::path& outDir) {
  const std::filesystem::path root = std::filesystem::absolute(outDir).lexically_normal();
  auto tree = std::make_shared<HostTree>(root, board.nameCase, board.caseRules, board.RunDir());
  AddPackageFiles(board, *tree);
  tree->AddFile(Join(board.pcboardDir, "PCBOARD.DAT"), DosTextFile(PcboardDatLines(board)));
  AddConferenceFiles(board, *tree);
  AddMenuDirectory(board, *tree);
  tree->AddDirectory(board.RunDir());  // KORVATH_CWD names it
  // Before anything is written: a directory the environment file cannot name fails first.
  WrittenBoard written{root, board.packageDir, DrivesValue(*tree), board.RunDir(), tree};
  const std::string envText = EnvFileText(written);
  PrepareOutDir(root);
  tree->WriteAll();
  std::ofstream env(root / kEnvFileName, std::ios::binary);
  env << envText;
  if (!env.flush()) throw BoardError("cannot write " + (root / kEnvFileName).string());
  return written;
}

std::string EnvFileText(const WrittenBoard& written) {
  const std::vector<EnvSetting> settings = {{"KORVATH", written.korvath},
                                            {"KORVATH_DRIVES", written.korvathDrives},
                                            {"KORVATH_CWD", written.korvathCwd}};
  for (const EnvSetting& setting : settings) {
    if (std::string fault = EnvValueFault(setting.value); !fault.empty()) {
      throw BoardError(std::string(kEnvFileName) + ": " + setting.name + " '" + setting.value +
                       "' " + fault);
    }
  }
  return tamzo::EnvFileText(settings);
}

}  // namespace tamzo::boardgen
