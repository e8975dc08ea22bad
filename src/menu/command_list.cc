// SPDX-License-Identifier: MIT
#include "menu/command_list.h"

#include "common/error_handler.h"
#include "common/files.h"
#include "common/screens.h"
#include "common/text_utils.h"
#include "platform/dos_path.h"

namespace tamzo {
namespace {

constexpr size_t kKeywordWidth = 15;
constexpr size_t kCommandFileOffset = 16;
constexpr size_t kCommandFileField = 40;
constexpr size_t kCommandFileWidth = kCommandFileField - 1;  // the rest of a C string

void Notice(Context& ctx, const std::string& screenText, const std::vector<std::string>& log) {
  ctx.windows.SetTextWindowColor(14, 1);
  PrintInWindowAt(ctx, panel::kNoticeRow, panel::kLabelColumn, kPrintStay,
                  PadRight(screenText, 73));
  LogNotice(ctx, log);
}

// A record field as the board reads it: the bytes before the first NUL.
std::string_view CString(std::string_view record, size_t offset, size_t width) {
  std::string_view field = record.substr(offset, width);
  return field.substr(0, field.find('\0'));
}

std::string ReadAll(Context& ctx, FileId id, uint64_t length) {
  std::string records;
  for (uint64_t offset = 0; offset < length; offset += kCmdListRecordSize) {
    records += ReadRecordBytes(ctx, id, offset, kCmdListRecordSize);
  }
  return records;
}

}  // namespace

std::string MenuCommandRecord(const std::string& commandFile) {
  std::string record(kCmdListRecordSize, '\0');
  record[0] = 'J';
  record.replace(kCommandFileOffset, commandFile.size(), commandFile);
  return record;
}

std::optional<std::string> BoardJCommand(std::string_view records) {
  for (size_t at = 0; at + kCmdListRecordSize <= records.size(); at += kCmdListRecordSize) {
    std::string_view record = records.substr(at, kCmdListRecordSize);
    if (CString(record, 0, kKeywordWidth) != "J") continue;
    std::string_view file = CString(record, kCommandFileOffset, kCommandFileField);
    while (!file.empty() && file.back() == ' ') file.remove_suffix(1);
    return std::string(file);
  }
  return std::nullopt;
}

std::string CommandListTally::Summary() const {
  return "J installed in " + std::to_string(installed) + " lists, already present in " +
         std::to_string(present) + ", shadowed in " + std::to_string(shadowed) + ", skipped in " +
         std::to_string(skipped);
}

void InstallMenuCommand(Context& ctx, const std::string& cmdListPath, CommandListTally& tally) {
  std::string commandFile = ctx.package.programDir + "CNFN.PPE";
  // A cut path would name no program the board can run, and would never match on a
  // later run; the J command is left out and the sysop told once.
  if (commandFile.size() > kCommandFileWidth) {
    if (!tally.pathTooLong) {
      tally.pathTooLong = true;
      Notice(ctx, "J not installed: " + commandFile + " is over 39 characters",
             {"J command not installed: the path " + commandFile,
              "  is longer than the 39 characters a command list holds"});
    }
    return;
  }
  // Conferences often share one list: it is looked at, and counted, once.
  if (!tally.seen.insert(DosUpper(cmdListPath)).second) return;
  ShowProgressLine(ctx, "Reading CMD List : " + cmdListPath);
  FileId id = OpenShared(ctx, cmdListPath, OpenMode::kReadWrite, Create::kYes);
  uint64_t length = FileLength(ctx, id);
  // Appending after a partial record would shift every later record for the board.
  if (length % kCmdListRecordSize != 0) {
    CloseFile(ctx, id);
    ++tally.skipped;
    Notice(
        ctx, "Left alone (not whole records): " + cmdListPath,
        {"Command list left unchanged, its length is not a multiple of 64:", "  " + cmdListPath});
    return;
  }
  std::optional<std::string> bound = BoardJCommand(ReadAll(ctx, id, length));
  if (bound == commandFile) {
    CloseFile(ctx, id);
    ++tally.present;
    return;
  }
  // The board runs the first J it finds, even one without a program; a record after
  // it would never run, and the sysop's own J is not ours to change.
  if (bound) {
    CloseFile(ctx, id);
    ++tally.shadowed;
    if (bound->empty()) {
      Notice(ctx, "J without a program comes first in " + cmdListPath,
             {"J command not installed: in " + cmdListPath,
              "  a J record without a program comes first"});
    } else {
      Notice(ctx, "J already runs " + *bound + " in " + cmdListPath,
             {"J command not installed: in " + cmdListPath,
              "  J already runs " + *bound + ", which comes first"});
    }
    return;
  }
  ShowProgressLine(ctx, "Updating CMD List : " + cmdListPath);
  WriteBytesAt(ctx, id, length, MenuCommandRecord(commandFile));
  CloseFile(ctx, id);
  ++tally.installed;
}

void MenuCommandInstaller::Entered(const ConfAddRecord& addition) {
  if (!addition.cmdListPath.empty()) InstallMenuCommand(ctx_, addition.cmdListPath, tally_);
}

void MenuCommandInstaller::ScanDone() {
  // A CNFN.PPE path that does not fit was reported once already: nothing was installed.
  if (tally_.pathTooLong) return;
  ctx_.windows.SetTextWindowColor(15, 1);
  PrintInWindowAt(ctx_, panel::kSummaryRow, 1, kPrintCenter, tally_.Summary());
}

}  // namespace tamzo
