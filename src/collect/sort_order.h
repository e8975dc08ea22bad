// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "collect/work_table.h"
#include "common/context.h"

namespace tamzo {

/// The index and caption of a menu order; any value but 2-4 is order 1.
struct SortOrder {
  TableIndex index;
  std::string caption;
};
SortOrder SortOrderFor(int sortType);

/// Makes the index of the order current, shows its caption on row 15 of the status
/// panel and gives the caption back.
std::string SelectSortOrder(Context& ctx, WorkTable& table, int sortType);

}  // namespace tamzo
