// SPDX-License-Identifier: MIT
#include "collect/list_counters.h"

#include <cmath>

#include "common/files.h"
#include "common/screens.h"
#include "common/text_utils.h"

namespace tamzo {
namespace {

constexpr size_t kBulletinRecord = 30;
constexpr size_t kDirectoryRecord = 96;
constexpr uint64_t kMessageCountOffset = 8;

void ShowProgress(Context& ctx, const std::string& label, const std::string& name) {
  ShowProgress(ctx, label + name);
}

// The bulletin and directory lists count by their size alone.
uint64_t RecordsInFile(Context& ctx, const std::string& name, size_t recordSize) {
  return MeasuredLength(ctx, name) / recordSize;
}

}  // namespace

float MbfToFloat(std::string_view bytes) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  int exponent = byte(3);
  if (exponent <= 2) return 0.0f;
  uint32_t fraction = (static_cast<uint32_t>(byte(2) & 0x7F) << 16) | (byte(1) << 8) | byte(0);
  double value = std::ldexp(1.0 + fraction / 8388608.0, exponent - 129);
  return static_cast<float>(byte(2) & 0x80 ? -value : value);
}

void FileAreaCount(Context& ctx, const ConfDefRecord& record, ConfTableRow& row) {
  ShowProgress(ctx, "Reading File Directory List : ", record.dirListPath);
  row.fileAreas =
      PadRight(std::to_string(RecordsInFile(ctx, record.dirListPath, kDirectoryRecord)), 3);
}

void ActiveMessageCount(Context& ctx, const ConfDefRecord& record, ConfTableRow& row) {
  ShowProgress(ctx, "Reading Message Base : ", record.msgBasePath);
  FileId id = OpenForRecords(ctx, record.msgBasePath);
  // A base shorter than 12 bytes has no count: the read of bytes 8-11 comes back short.
  char count[4];
  float figure = 0;
  if (ReadBytes(ctx, id, kMessageCountOffset, count, sizeof count) == sizeof count) {
    figure = MbfToFloat(std::string_view(count, sizeof count));
  }
  CloseFile(ctx, id);
  row.activeMsgs = PadRight(WholeNumberText(figure), 5);
}

void DoorCount(Context& ctx, const ConfDefRecord& record, ConfTableRow& row) {
  ShowProgress(ctx, "Reading Doors List : ", record.doorsListPath);
  uint64_t doors = 0;
  TextReader reader(ctx, record.doorsListPath);
  std::string line;
  while (reader.Next(&line)) {
    if (!TrimBlanks(line).empty()) ++doors;
  }
  row.doors = PadRight(std::to_string(doors), 3);
}

void BulletinCount(Context& ctx, const ConfDefRecord& record, ConfTableRow& row) {
  ShowProgress(ctx, "Reading Bulletin List : ", record.bltListPath);
  row.blts = PadRight(std::to_string(RecordsInFile(ctx, record.bltListPath, kBulletinRecord)), 3);
}

}  // namespace tamzo
