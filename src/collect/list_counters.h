// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "collect/conf_records.h"
#include "common/context.h"
#include "platform/work_table_store.h"

namespace tamzo {

/// The value of a Microsoft Binary Format single (bytes 0-3 as stored).
float MbfToFloat(std::string_view bytes);

/// One list counter: the record's field that names its list, what the counter reads of
/// the list, and the columns of the row it fills.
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
};

/// The four counters, in the order the scan runs them. The scan, and the gatherer that
/// reads ahead what they will read, both take them from here.
std::span<const ListCounter> ListCounters();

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
