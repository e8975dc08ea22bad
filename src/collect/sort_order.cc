// SPDX-License-Identifier: MIT
#include "collect/sort_order.h"

#include "common/screens.h"

namespace tamzo {

SortOrder SortOrderFor(int sortType) {
  switch (sortType) {
    case 2:
      return {TableIndex::kIdx2, "(Sorted by Conference Name)"};
    case 3:
      return {TableIndex::kIdx3, "(Sorted by NetWork Name and Conference Number)"};
    case 4:
      return {TableIndex::kIdx4, "(Sorted by Conference Name, NetWork Name and Conference Number)"};
    default:
      return {TableIndex::kIdx1, "(Sorted by Conference Number)"};
  }
}

std::string SelectSortOrder(Context& ctx, WorkTable& table, int sortType) {
  SortOrder order = SortOrderFor(sortType);
  table.SetIndex(order.index);
  ShowOrder(ctx, order.caption);
  return order.caption;
}

}  // namespace tamzo
