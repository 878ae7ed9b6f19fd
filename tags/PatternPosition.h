// Positions in names given by a method setting that may hold tags: the setting is expanded for the item,
// then read by the finders of core/NamePositions.
#pragma once

#include <string_view>

namespace qorv {

class TPreparedTags;
class TRenInfo;
class TRunContext;

// The entry point of methods whose setting may hold tags: the pattern is expanded for the item (index is its
// 0-based position in the caller's list, its tags evaluated for context) and handed to one of the finders below.
// Whatever tags produce is searched as text, even digits; a pattern without tags keeps the finders' reading (digits are
// a number). With `backwards` (and no regular expression) `start` counts from the end of the name, 1 being its last
// character. Raises what the finder raises.
int FindPatternPosition(std::string_view name, const TPreparedTags& pattern, int index, int start, TRenInfo& item,
                        bool asCount, bool backwards, bool regularExpressions, TRunContext& context);

} // namespace qorv
