// Sorting an item sequence by the value of a tag pattern.
#pragma once

#include "core/RenInfo.h"
#include "tags/PreparedTags.h"

#include <string_view>

namespace qorv {

class TRunContext;

// Sorts the items ascending, in natural order, by the pattern's value for each item (index 0), its tags
// evaluated for context, whose memory of the last column sort it clears: the order is no column's any more.
// Raises std::runtime_error with the status text of code 116 ("Invalid tag") when the pattern cannot be
// prepared; the items and the memory are unchanged then.
void SortItemsByTag(TRenInfoList& items, std::string_view pattern, TRunContext& context);

} // namespace qorv
