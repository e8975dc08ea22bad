// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "collect/conf_records.h"
#include "common/context.h"
#include "common/text_utils.h"
#include "platform/gathered_file.h"
#include "platform/work_table_store.h"

namespace tamzo {

/// The flag column of a list that was counted, and of one the record does not name.
inline constexpr char kListCounted = '\xFE';
inline constexpr char kListNone = '\xFA';

/// The value of a Microsoft Binary Format single (bytes 0-3 as stored).
float MbfToFloat(std::string_view bytes);

/// One list counter: the record's field that names its list, what the counter reads of
/// the list, and the columns of the row it fills. It counts in one of two ways with the
/// same rule: through the run's file operations, or from what a gathering thread read
/// of the list ahead (FileSystem::Gather).
struct ListCounter {
  const char* progress;  ///< the progress line's label, before the list's name
  std::string ConfDefRecord::*path;
  bool sizeOnly;     ///< counts by the list's size alone (FileSystem::Size)
  size_t headBytes;  ///< else the bytes from its start that are read ahead: all that it
                     ///< reads, or the first of a list that it reads whole
  std::string ConfTableRow::*flag;   ///< whether the record names a list
  std::string ConfTableRow::*count;  ///< the count, countWidth characters
  size_t countWidth;
  /// The count of the list (not padded).
  std::string (*counted)(Context& ctx, const std::string& list);
  /// The same count from what was gathered of the list; false when that does not tell
  /// it (a doors list longer than was read ahead).
  bool (*countedFrom)(const GatheredFile& gathered, std::string* count);
};

/// The four counters, in the order the scan runs them. The scan, and the gatherer that
/// reads ahead what they will read, both take them from here.
std::span<const ListCounter> ListCounters();
inline constexpr size_t kListCounters = 4;

/// A conference's counts, padded as the row holds them, in the counters' order (a list
/// the record does not name has none).
using ListCounts = std::array<std::string, kListCounters>;

/// The counts of the lists that the record names from what was gathered of them, each
/// list in the counters' order in gathered (as ListCounters() reads them ahead); false
/// when one of them does not tell its count.
bool CountGathered(const ConfDefRecord& record, std::span<const GatheredFile> gathered,
                   ListCounts* counts);

/// Fills the flag and count columns of a row from counts that CountGathered made, as
/// CountLists would: calls shown with the label and the list of each progress line
/// that the counters would have shown, in order.
template <class Shown>
void FillCounts(const ConfDefRecord& record, const ListCounts& counts, ConfTableRow& row,
                Shown&& shown) {
  size_t i = 0;
  for (const ListCounter& counter : ListCounters()) {
    const std::string& list = record.*counter.path;
    row.*counter.flag = std::string(1, list.empty() ? kListNone : kListCounted);
    if (list.empty()) {
      row.*counter.count = PadRight("0", counter.countWidth);
    } else {
      shown(counter.progress, list);
      row.*counter.count = counts[i];
    }
    ++i;
  }
}

/// Runs every counter on the lists that the record names: each shows its progress
/// line, reads its list and writes its flag and count columns of the row; a list the
/// record does not name is flagged as none and counted 0.
void CountLists(Context& ctx, const ConfDefRecord& record, ConfTableRow& row);

/// The counters one by one, each on the list the record names.
void FileAreaCount(Context& ctx, const ConfDefRecord& record, ConfTableRow& row);
void ActiveMessageCount(Context& ctx, const ConfDefRecord& record, ConfTableRow& row);
void DoorCount(Context& ctx, const ConfDefRecord& record, ConfTableRow& row);
void BulletinCount(Context& ctx, const ConfDefRecord& record, ConfTableRow& row);

}  // namespace tamzo
