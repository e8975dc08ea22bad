// SPDX-License-Identifier: MIT
#include "menu/menus_shown_instead.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "common/files.h"
#include "common/warnings.h"
#include "common/written_files.h"
#include "platform/dos_path.h"

namespace tamzo {
namespace {

// Larger than any menu tamzo writes; a larger file is none of its own.
constexpr size_t kLargestOwnMenu = size_t{1} << 26;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// What follows the base name in a variant's name: the level, R or G, the extension.
struct MenuForm {
  std::string level;      // in decimal, empty for none
  char terminal = 0;      // 'R' (RIP), 'G' (graphics), 0 for neither
  std::string extension;  // without its dot, empty for none
};

std::optional<MenuForm> FormOf(std::string_view rest) {
  MenuForm form;
  size_t i = 0;
  while (i < rest.size() && IsDigit(rest[i])) ++i;
  form.level = rest.substr(0, i);
  // The board writes the level in decimal: CNFN020 is no level's.
  if (form.level.size() > 5 || (form.level.size() > 1 && form.level[0] == '0')) return {};
  if (i < rest.size() && (rest[i] == 'R' || rest[i] == 'G')) form.terminal = rest[i++];
  if (i < rest.size()) {
    if (rest[i] != '.') return {};
    form.extension = rest.substr(i + 1);
    if (form.extension.empty() || form.extension.size() > 3 ||
        form.extension.find('.') != std::string::npos) {
      return {};
    }
  }
  return form;
}

bool IsLanguage(const MenuForm& form) {
  return !form.extension.empty() && form.extension != "MNU";
}

std::string WhomOf(const MenuForm& form) {
  std::string who;
  if (!form.level.empty()) who += " at level " + form.level;
  if (form.terminal) who += form.terminal == 'G' ? " with ANSI" : " with RIP";
  if (IsLanguage(form)) who += " whose language is ." + form.extension;
  return who.empty() ? "every caller" : "callers" + who;
}

// Where the board looks for a form at one level: SLR SLG SMR SMG SL SM SR SG S, and
// the same without the level after all of them.
std::tuple<bool, long, int, std::string> BoardOrderOf(const MenuForm& form) {
  const int extension = form.extension.empty() ? 2 : IsLanguage(form) ? 0 : 1;
  const int terminal = form.terminal == 'R' ? 0 : form.terminal == 'G' ? 1 : 2;
  const int rank = extension == 2  ? 6 + terminal
                   : terminal == 2 ? 4 + extension
                                   : extension * 2 + terminal;
  const long level = form.level.empty() ? 0 : std::stol(form.level);
  return {form.level.empty(), level, rank, form.extension};
}

// A file the board shows instead, with where it comes in the board's order.
struct Found {
  std::tuple<bool, long, int, std::string> order;
  MenuShownInstead file;
};

std::optional<Found> Classify(std::string_view baseName, std::string_view level,
                              std::string_view fileName, bool ppeOutput) {
  const std::string name = DosUpper(fileName), base = DosUpper(baseName);
  if (!name.starts_with(base)) return {};
  const std::string_view rest = std::string_view(name).substr(base.size());
  if (rest == ".PPE") {
    if (ppeOutput) return {};  // the package's own
    return Found{{}, {name, "every caller (the board runs it instead of a menu file)"}};
  }
  std::optional<MenuForm> form = FormOf(rest);
  if (!form || form->extension == "TXT" || form->extension == "PPE") return {};
  // A level menu's variants are another level's; the generic forms come after it.
  if (!level.empty() && form->level != level) return {};
  const bool plain = !form->terminal && form->extension.empty();
  if (plain && form->level == level) return {};  // the menu itself
  // Language extensions go on a name without a dot, and DOS names are 8.3.
  const bool dotted = base.find('.') != std::string::npos;
  if (dotted ? IsLanguage(*form) : base.size() + form->level.size() + (form->terminal ? 1 : 0) > 8)
    return {};
  return Found{BoardOrderOf(*form), {name, WhomOf(*form), plain && level.empty()}};
}

// The variants beside the menu that exist as files, in the board's order.
std::vector<MenuShownInstead> FilesShownInstead(Context& ctx, const std::string& directory,
                                                const std::string& baseName,
                                                const std::string& level, bool ppeOutput) {
  std::vector<Found> found;
  for (const std::string& file : ListDirectory(ctx, directory)) {
    std::optional<Found> variant = Classify(baseName, level, file, ppeOutput);
    if (variant && FileExists(ctx, JoinDosPath(directory, variant->file.name))) {
      found.push_back(std::move(*variant));
    }
  }
  std::sort(found.begin(), found.end(),
            [](const Found& a, const Found& b) { return a.order < b.order; });
  std::vector<MenuShownInstead> files;
  for (Found& variant : found) files.push_back(std::move(variant.file));
  return files;
}

// A level menu's bytes, read past the error handler: the new menu is in place already,
// and one that cannot be read now is taken as none of tamzo's.
std::optional<std::string> BytesOf(Context& ctx, const std::string& path) {
  std::string host, bytes;
  HostFileInfo info;
  if (ctx.fs.HostPath(path, PathPurpose::kExisting, &host)) return {};
  if (ctx.fs.ReadHostFile(host, kLargestOwnMenu, &bytes, &info)) return {};
  return bytes;
}

// A level menu that a /SEC run wrote is tamzo's own on purpose.
void WarnOfLevelMenu(Context& ctx, const WrittenRecord& record, const std::string& path,
                     const std::string& menu, const std::string& whom) {
  const std::optional<std::string> bytes = BytesOf(ctx, path);
  if (bytes && WrittenByTamzoUnchanged(ctx, record, path, *bytes)) return;
  const char* how = WrittenByTamzoOnce(ctx, record, path) ? " was changed since tamzo wrote it"
                                                          : " was not written by tamzo";
  Warn(ctx, "", path + how + " and hides the new " + menu + " from " + whom);
}

}  // namespace

std::optional<MenuShownInstead> ShownInsteadOf(std::string_view baseName, std::string_view level,
                                               std::string_view fileName, bool ppeOutput) {
  std::optional<Found> found = Classify(baseName, level, fileName, ppeOutput);
  if (!found) return {};
  return found->file;
}

void WarnOfMenusShownInstead(Context& ctx, const Collection& collection) {
  const BoardConfig& board = collection.board;
  const auto [directory, baseName] = SplitDosPath(board.menuBase);
  const std::string level = board.menuFile.substr(board.menuBase.size());
  const std::string menu = SplitDosPath(board.menuFile).second;
  std::optional<WrittenRecord> record;  // read for the first level menu found
  for (const MenuShownInstead& file :
       FilesShownInstead(ctx, directory, baseName, level, collection.options.ppeOutput)) {
    const std::string path = JoinDosPath(directory, file.name);
    if (!file.levelMenu) {
      Warn(ctx, path, "hides the new " + menu + " from " + file.whom);
      continue;
    }
    if (!record) record = ReadWrittenRecord(ctx);
    WarnOfLevelMenu(ctx, *record, path, menu, file.whom);
  }
}

}  // namespace tamzo
