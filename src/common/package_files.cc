// SPDX-License-Identifier: MIT
#include "common/package_files.h"

#include "common/error_handler.h"
#include "common/files.h"
#include "common/screens.h"
#include "common/text_utils.h"
#include "platform/program_end.h"

namespace tamzo {
namespace {

// Finds the package directory from the environment and reads the package's options and text
// records from it. FindProgramDir stores the directory in ctx.package.programDir, and every
// package file name is built from that, so it has to run first; ReadPackageOptions calls it, and
// both CheckPackageFiles and OpenPackageText begin their file work with ReadPackageOptions.
// OpenPackageText leaves the text file open in ctx.package.textFile, which ReadTextRecord then
// reads by record number.
constexpr size_t kTextRecordSize = 70;
constexpr int kPathItems = 25;

std::string WithBackslash(std::string dir) {
  // File names are added straight to the result, so it must end in exactly one separator:
  // "C:\KORVATH" gains a backslash and "C:\KORVATH\" stays as it is.
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

// KORVATH may also name the package directory as a host path inside a mapped drive.
std::string DosFormOfItem(Context& ctx, const std::string& item) {
  std::string trimmed = TrimBlanks(item);
  if (!trimmed.empty() && trimmed[0] == '/') {
    // A host path that lies on no mapped drive stays as it is, and FindProgramDir then passes over
    // it for want of a ":\".
    if (auto dos = ctx.fs.Paths().DosOfHost(trimmed)) trimmed = *dos;
  }
  return UpperAscii(trimmed);
}

// Only the entry is put in upper case, so name must be given in upper case, with length as its
// exact length. The "=" belongs to the name, which keeps "PATHEXT=" from matching "PATH=".
bool StartsWithName(const std::string& entry, const char* name, size_t length) {
  return entry.size() >= length && UpperAscii(entry.substr(0, length)) == name;
}

std::string SearchPathForPackage(Context& ctx) {
  for (const std::string& entry : ctx.environment) {
    if (!StartsWithName(entry, "PATH=", 5)) continue;
    std::vector<std::string> items = SplitTokens(entry.substr(5), ":", kPathItems);
    for (const std::string& item : items) {
      std::string trimmed = TrimBlanks(item);
      if (trimmed.empty()) continue;
      // PATH holds host paths; one that no DOS drive covers cannot become a package directory and
      // is skipped.
      auto dos = ctx.fs.Paths().DosOfHost(trimmed);
      if (!dos) continue;
      std::string dir = WithBackslash(UpperAscii(*dos));
      // Both files must be there, so a directory with just one of them does not end the search.
      // The first match wins.
      if (FileExists(ctx, dir + "Korvath.exe") && FileExists(ctx, dir + "Korvath.dat")) {
        return dir;
      }
    }
  }
  return "";
}

// Why no package directory was found: what the sysop's KORVATH says, and that the
// search path holds none either.
std::vector<std::string> NoPackageDirectoryHints(Context& ctx) {
  const std::string search = "No directory on PATH holds Korvath.exe and Korvath.dat";
  std::vector<std::string> named;
  bool set = false;
  for (const std::string& entry : ctx.environment) {
    if (!StartsWithName(entry, "KORVATH=", 8)) continue;
    set = true;
    for (const std::string& raw : SplitTokens(entry.substr(8), ";", 3)) {
      std::string item = TrimBlanks(raw);
      if (!item.empty() && UpperAscii(item) != "NS") named.push_back(item);
    }
  }
  // The package's program never runs on Linux, so the search path is no way to name it.
  if (!set) {
    return {"KORVATH is not set: set it to the package directory (KORVATH='C:\\KORVATH'); "
            "korvath-setup writes one, and a korvath.env that sets KORVATH"};
  }
  if (named.empty()) return {"KORVATH names no package directory", search};
  const std::string& item = named.front();
  const std::string why = item[0] == '/' ? "lies on no drive of KORVATH_DRIVES"
                                         : "is not a DOS path with a drive (C:\\KORVATH)";
  return {"KORVATH names " + item + ", which " + why, search};
}

}  // namespace

// The result tells whether "NS" was given, not whether a directory was found; that shows only in
// programDir, which may be empty. "KORVATH=C:\KORVATH;NS" gives "C:\KORVATH\" and true.
bool FindProgramDir(Context& ctx) {
  bool noShareCheck = false;
  std::string dir;
  for (const std::string& entry : ctx.environment) {
    if (!StartsWithName(entry, "KORVATH=", 8)) continue;
    for (const std::string& raw : SplitTokens(entry.substr(8), ";", 3)) {
      std::string item = DosFormOfItem(ctx, raw);
      if (item == "NS") noShareCheck = true;
      // The first path wins, but the loop goes on, because "NS" may come after it.
      if (dir.empty() && item.find(":\\") != std::string::npos) dir = WithBackslash(item);
    }
  }
  if (dir.empty()) dir = SearchPathForPackage(ctx);
  ctx.package.programDir = dir;
  return noShareCheck;
}

bool ReadPackageOptions(Context& ctx) {
  bool noShareCheck = FindProgramDir(ctx);
  FileId id = OpenForRecords(ctx, ctx.package.programDir + "Korvath.opt");
  ctx.package.optionsRecord = ReadRecordBytes(ctx, id, 0, kOptionsRecordSize);
  // A missing or short options file still gives a full record padded with NULs, so these two bytes
  // can be taken without a length check. kOptionsRecordSize must not fall below 283, or substr
  // throws.
  ctx.package.soundEnabled = TestFlagBit(ctx.package.optionsRecord.substr(283, 2), 2) == 1;
  CloseFile(ctx, id);
  return noShareCheck;
}

void CheckPackageFiles(Context& ctx) {
  ctx.errors.errorLocation = kLocationPackageCheck;
  // Installed before the first file is touched, so failures in the calls below reach the start-up
  // handler.
  InstallErrorHandler(ctx, HandlerKind::kStartUp);
  ReadPackageOptions(ctx);
  // The handle is not kept, as CloseAllFiles closes it. A missing file passes; other failures to
  // open it go to the handler.
  OpenForRecords(ctx, ctx.package.programDir + "Korvath.cfg");
  CloseAllFiles(ctx);
  FileId id =
      OpenForRecords(ctx, ctx.package.programDir + "Korvath.opt", OpenMode::kReadWriteOrRead);
  uint64_t length = FileLength(ctx, id);
  std::string record = ReadRecordBytes(ctx, id, 0, kOptionsRecordSize);
  // The length is compared separately because ReadRecordBytes pads a short file to full size. A
  // missing file has length 0 and fails here too.
  if (length != kOptionsRecordSize || record.substr(0, 5) != "v1.0 ") ShowPackageMismatch(ctx);
  CloseAllFiles(ctx);
}

void OpenPackageText(Context& ctx) {
  ReadPackageOptions(ctx);
  CloseFile(ctx, ctx.package.textFile);
  ctx.package.textFile = 0;
  std::string name = ctx.package.programDir + "Korvath.dat";
  if (!RequiredFileExists(ctx, name)) {
    TextScreen& screen = ctx.console.Screen();
    screen.SetColor(15, 0);
    screen.Clear();
    PrintDriveHint(ctx, name);
    screen.Print("Korvath Text File Not Found!", true);
    PrintWrapped(ctx, "File name : " + name);
    screen.Print("Exiting", true);
    MissingFileNote note;
    // The hints explain why no directory was found, so they are left out when there is one and
    // only the file is missing.
    if (ctx.package.programDir.empty()) note.hints = NoPackageDirectoryHints(ctx);
    for (const std::string& hint : note.hints) PrintWrapped(ctx, hint);
    NoteMissingFile(ctx, name, note);
    CloseAllFiles(ctx);
    // Nothing can be shown or done without the texts: as for any missing required file.
    throw ProgramEnd{kStatusMissingFile};
  }
  // Nothing is written to the text file; a read-only package directory still works.
  ctx.package.textFile = OpenShared(ctx, name, OpenMode::kReadWriteOrRead);
}

std::string ReadTextRecord(Context& ctx, int n) {
  if (ctx.package.textFile == 0 || n < 1) return "";
  std::string record(kTextRecordSize, ' ');
  // Records count from 1: record 1 starts at offset 69 and record 2 at 139.
  uint64_t offset = kTextRecordSize * static_cast<uint64_t>(n) - 1;
  size_t got = ReadBytes(ctx, ctx.package.textFile, offset, record.data(), kTextRecordSize);
  // A read past the end leaves an empty string, and so does a record of blanks; callers cannot
  // tell the two apart.
  record.resize(got);
  while (!record.empty() && record.back() == ' ') record.pop_back();
  return record;
}

}  // namespace tamzo
