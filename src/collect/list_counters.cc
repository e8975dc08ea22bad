// SPDX-License-Identifier: MIT
#include "collect/list_counters.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "common/files.h"
#include "common/screens.h"
#include "common/text_utils.h"

namespace tamzo {
namespace {

// Counts the entries of a conference's four lists, either through the run's file operations or
// from what was gathered of them ahead. Both ways end in the same RecordsIn, MessagesIn or
// DoorsIn, so one list gives one count whichever way is taken. The rows of kCounters tie a
// record's field to its columns and its two functions: CountLists and the single counters go the
// first way, CountGathered the second.
constexpr size_t kBulletinRecord = 30;
constexpr size_t kDirectoryRecord = 96;
// The message base's count of active messages: an MBF single in bytes 8-11.
constexpr uint64_t kMessageCountOffset = 8;
constexpr size_t kMessageCountBytes = 4;
// A doors list is read whole; this much of it is read ahead.
constexpr size_t kDoorsListAhead = 64 * 1024;

// The bulletin and directory lists count by their size alone.
std::string RecordsIn(uint64_t length, size_t recordSize) {
  // Whole division drops a partial record at the end: 59 bytes of 30-byte records count 1.
  return std::to_string(length / recordSize);
}

std::string FileAreas(Context& ctx, const std::string& list) {
  return RecordsIn(MeasuredLength(ctx, list), kDirectoryRecord);
}

// The size alone tells the count, so no bytes need to have been gathered and the answer is true
// for every size.
bool FileAreasFrom(const GatheredFile& gathered, std::string* count) {
  *count = RecordsIn(gathered.size, kDirectoryRecord);
  return true;
}

// A base shorter than 12 bytes has no count: the read of bytes 8-11 comes back short.
std::string MessagesIn(std::string_view count) {
  // The length check also guards MbfToFloat, which indexes bytes 0 to 3 without looking at the
  // size.
  return WholeNumberText(count.size() == kMessageCountBytes ? MbfToFloat(count) : 0.0f);
}

std::string ActiveMessages(Context& ctx, const std::string& base) {
  FileId id = OpenForRecords(ctx, base);
  char count[kMessageCountBytes];
  const size_t got = ReadBytes(ctx, id, kMessageCountOffset, count, sizeof count);
  CloseFile(ctx, id);
  // Only the bytes that were read are passed on; the rest of the buffer is uninitialised.
  return MessagesIn(std::string_view(count, got));
}

bool ActiveMessagesFrom(const GatheredFile& gathered, std::string* count) {
  const std::string_view bytes = gathered.bytes;
  // A short head tells the count only when the list itself ends there: 11 bytes of a complete base
  // count 0, 11 bytes of a longer one tell nothing. The min below keeps substr from throwing when
  // fewer than 8 bytes are there.
  if (bytes.size() < kMessageCountOffset + kMessageCountBytes && !gathered.complete) return false;
  *count = MessagesIn(bytes.substr(std::min<size_t>(bytes.size(), kMessageCountOffset),
                                   kMessageCountBytes));
  return true;
}

std::string DoorsIn(TextReader& reader) {
  uint64_t doors = 0;
  std::string line;
  // A line counts when TrimBlanks would leave anything of it.
  while (reader.Next(&line)) {
    // The explicit length 3 keeps the NUL in the set; without it the set would end before the NUL,
    // and a line of NULs would count as a door.
    if (line.find_first_not_of(std::string_view(" \t\0", 3)) != std::string::npos) ++doors;
  }
  return std::to_string(doors);
}

std::string Doors(Context& ctx, const std::string& list) {
  TextReader reader(ctx, list);
  return DoorsIn(reader);
}

bool DoorsFrom(const GatheredFile& gathered, std::string* count) {
  // The head of a longer list would give too low a count with no sign of it.
  if (!gathered.complete) return false;
  TextReader reader(TextReader::FromText{}, gathered.bytes);
  *count = DoorsIn(reader);
  return true;
}

std::string Bulletins(Context& ctx, const std::string& list) {
  return RecordsIn(MeasuredLength(ctx, list), kBulletinRecord);
}

bool BulletinsFrom(const GatheredFile& gathered, std::string* count) {
  *count = RecordsIn(gathered.size, kBulletinRecord);
  return true;
}

// The order matters: ListCounts is indexed by it, and the single counters below pick their rows by
// number.
constexpr ListCounter kCounters[] = {
    {"Reading File Directory List : ", &ConfDefRecord::dirListPath, true, 0, &ConfTableRow::filesIn,
     &ConfTableRow::fileAreas, 3, FileAreas, FileAreasFrom},
    {"Reading Message Base : ", &ConfDefRecord::msgBasePath, false,
     kMessageCountOffset + kMessageCountBytes, &ConfTableRow::msgsIn, &ConfTableRow::activeMsgs, 5,
     ActiveMessages, ActiveMessagesFrom},
    {"Reading Doors List : ", &ConfDefRecord::doorsListPath, false, kDoorsListAhead,
     &ConfTableRow::doorsIn, &ConfTableRow::doors, 3, Doors, DoorsFrom},
    {"Reading Bulletin List : ", &ConfDefRecord::bltListPath, true, 0, &ConfTableRow::bltsIn,
     &ConfTableRow::blts, 3, Bulletins, BulletinsFrom},
};
static_assert(std::size(kCounters) == kListCounters);

void Count(Context& ctx, const ListCounter& counter, const ConfDefRecord& record,
           ConfTableRow& row) {
  const std::string& list = record.*counter.path;
  // Shown before the list is opened, so a list that ends the run is already named on the screen.
  ShowListProgress(ctx, counter.progress, list);
  // A count wider than its column is cut on the right: 6554 in 3 characters becomes 655.
  row.*counter.count = PadRight(counter.counted(ctx, list), counter.countWidth);
}

}  // namespace

float MbfToFloat(std::string_view bytes) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  int exponent = byte(3);
  if (exponent <= 2) return 0.0f;
  uint32_t fraction = (static_cast<uint32_t>(byte(2) & 0x7F) << 16) | (byte(1) << 8) | byte(0);
  // The leading 1 of the mantissa is not stored, and 8388608 is 2^23. Bytes 00 00 20 84: fraction
  // 0x200000 gives 1.25, exponent 132 - 129 = 3, so 1.25 x 8 = 10.
  double value = std::ldexp(1.0 + fraction / 8388608.0, exponent - 129);
  return static_cast<float>(byte(2) & 0x80 ? -value : value);
}

std::span<const ListCounter> ListCounters() {
  return kCounters;
}

void CountLists(Context& ctx, const ConfDefRecord& record, ConfTableRow& row) {
  for (const ListCounter& counter : kCounters) {
    if ((record.*counter.path).empty()) {
      row.*counter.flag = std::string(1, kListNone);
      row.*counter.count = PadRight("0", counter.countWidth);
      continue;
    }
    row.*counter.flag = std::string(1, kListCounted);
    Count(ctx, counter, record, row);
  }
}

bool CountGathered(const ConfDefRecord& record, std::span<const GatheredFile> gathered,
                   ListCounts* counts) {
  size_t next = 0;
  for (size_t i = 0; i < kListCounters; ++i) {
    const ListCounter& counter = kCounters[i];
    if ((record.*counter.path).empty()) continue;
    // Unnamed lists have no entry in gathered, so next runs apart from i: with only a message base
    // and a bulletin list named, entries 0 and 1 fill counts 1 and 3.
    if (next == gathered.size() || gathered[next].dosPath != record.*counter.path) return false;
    std::string count;
    // Counts made before this point stay in counts, so they mean nothing after false.
    if (!counter.countedFrom(gathered[next++], &count)) return false;
    (*counts)[i] = PadRight(count, counter.countWidth);
  }
  // An entry left over means that the files were not gathered for this record.
  return next == gathered.size();
}

// Like the three below, writes the count column only: the flag column and the check for an empty
// name are CountLists' part.
void FileAreaCount(Context& ctx, const ConfDefRecord& record, ConfTableRow& row) {
  Count(ctx, kCounters[0], record, row);
}

void ActiveMessageCount(Context& ctx, const ConfDefRecord& record, ConfTableRow& row) {
  Count(ctx, kCounters[1], record, row);
}

void DoorCount(Context& ctx, const ConfDefRecord& record, ConfTableRow& row) {
  Count(ctx, kCounters[2], record, row);
}

void BulletinCount(Context& ctx, const ConfDefRecord& record, ConfTableRow& row) {
  Count(ctx, kCounters[3], record, row);
}

}  // namespace tamzo
