#include "menu/command_list.h"

#include "common/error_handler.h"
#include "common/files.h"
#include "common/text_utils.h"
#include "startup/screens.h"

namespace tamzo {
namespace {

constexpr size_t kCommandFileWidth = 39;
// Row of the status panel where notices stay until the end of the run.
constexpr int kNoticeRow = 11;

void Notice(Context& ctx, const std::string& screenText, const std::vector<std::string>& log) {
  ctx.windows.SetTextWindowColor(14, 1);
  PrintInWindowAt(ctx, kNoticeRow, 5, kPrintStay, PadRight(screenText, 73));
  LogNotice(ctx, log);
}

bool AlreadyBound(const std::string& record, const std::string& commandFile) {
  return RecordText(record, 0, 15) == "J" &&
         RecordText(record, 16, kCommandFileWidth) == commandFile;
}

}  // namespace

std::string MenuCommandRecord(const std::string& commandFile) {
  std::string record = PadRight("J", 15);
  record += '\0';
  record += PadRight(commandFile, kCommandFileWidth);
  record += '\0';
  record += std::string(8, ' ');
  return record;
}

void InstallMenuCommand(Context& ctx, const std::string& cmdListPath) {
  std::string commandFile = ctx.programDir + "CNFN.PPE";
  // A cut path would name no program the board can run, and would never match on a
  // later run; the J command is left out and the sysop told once.
  if (commandFile.size() > kCommandFileWidth) {
    if (!ctx.commandPathTooLongNoted) {
      ctx.commandPathTooLongNoted = true;
      Notice(ctx, "J not installed: " + commandFile + " is over 39 characters",
             {"J command not installed: the path " + commandFile,
              "  is longer than the 39 characters a command list holds"});
    }
    return;
  }
  ShowProgressLine(ctx, "Reading CMD List : " + cmdListPath);
  FileId id = OpenShared(ctx, cmdListPath, OpenMode::kReadWrite, Create::kYes);
  uint64_t length = FileLength(ctx, id);
  // Appending after a partial record would shift every later record for the board.
  if (length % kCmdListRecordSize != 0) {
    CloseFile(ctx, id);
    Notice(
        ctx, "Left alone (not whole records): " + cmdListPath,
        {"Command list left unchanged, its length is not a multiple of 64:", "  " + cmdListPath});
    return;
  }
  for (uint64_t offset = 0; offset < length; offset += kCmdListRecordSize) {
    if (AlreadyBound(ReadRecordBytes(ctx, id, offset, kCmdListRecordSize), commandFile)) {
      CloseFile(ctx, id);
      return;
    }
  }
  ShowProgressLine(ctx, "Updating CMD List : " + cmdListPath);
  WriteBytesAt(ctx, id, length, MenuCommandRecord(commandFile));
  CloseFile(ctx, id);
}

}  // namespace tamzo
