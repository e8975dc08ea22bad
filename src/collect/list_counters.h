// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "collect/conf_records.h"
#include "common/context.h"
#include "platform/work_table_store.h"

namespace tamzo {

/// The value of a Microsoft Binary Format single (bytes 0-3 as stored).
float MbfToFloat(std::string_view bytes);

/// The four counters: each shows its progress line, reads its list named in the
/// conference record and writes its count column of the row.
void FileAreaCount(Context& ctx, const ConfDefRecord& record, ConfTableRow& row);
void ActiveMessageCount(Context& ctx, const ConfDefRecord& record, ConfTableRow& row);
void DoorCount(Context& ctx, const ConfDefRecord& record, ConfTableRow& row);
void BulletinCount(Context& ctx, const ConfDefRecord& record, ConfTableRow& row);

}  // namespace tamzo
