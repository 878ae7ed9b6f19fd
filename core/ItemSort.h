// Sorting an item sequence by a list column, or by a text worked out for each item.
#pragma once

#include "core/Columns.h"
#include "core/RenInfo.h"

#include <optional>
#include <string>
#include <vector>

namespace qorv {

// What the last sort used, kept afterwards for the list's header: a copy of the column of the last successful
// column sort (none before the first) and its direction.
extern std::optional<TColumn> SortColumn;
extern bool SortDescending;

// Sorts the items by the column's sort texts in natural order; a date column orders the values that are
// dates by time (whole milliseconds) and breaks ties by the sub-second fields. The sort is stable. Returns
// false, changing nothing (the remembered column and direction included), for a column that is not sortable.
bool SortItemsByColumn(TRenInfoList& items, const TColumn& column, bool descending);
// Sorts the items by the texts (one per item, in list order) in natural order; stable.
void SortItemsByTexts(TRenInfoList& items, std::vector<std::string> texts);

} // namespace qorv
