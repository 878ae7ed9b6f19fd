// Sorting an item sequence by a list column, or by a text worked out for each item.
#pragma once

#include "core/Columns.h"
#include "core/RenInfo.h"

#include <string>
#include <vector>

namespace qorv {

class TRunContext;

// Sorts the items by the column's sort texts in natural order; a date column orders the values that are
// dates by time (whole milliseconds) and breaks ties by the sub-second fields. The sort is stable. Returns
// false, changing nothing (the context's remembered column and direction included), for a column that is not
// sortable; else the context remembers the column and direction for the list's header.
bool SortItemsByColumn(TRenInfoList& items, const TColumn& column, bool descending, TRunContext& context);
// Sorts the items by the texts (one per item, in list order) in natural order; stable.
void SortItemsByTexts(TRenInfoList& items, std::vector<std::string> texts);

} // namespace qorv
