#include "tags/PatternPosition.h"

#include "core/NamePositions.h"
#include "platform/Unicode.h"
#include "tags/PreparedTags.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace qorv {

int FindPatternPosition(std::string_view name, const TPreparedTags& pattern, int index, int start, TRenInfo& item,
                        bool asCount, bool backwards, bool regularExpressions, TRunContext& context) {
    std::string setting = pattern.Evaluate(item, index, context);
    // A tag's value of 01 means the text 01, not character 1: quoting it keeps the finders from reading digits
    // as a number. A value already beginning with a quote is left to the finders' own quote handling.
    if (pattern.HasTags && (setting.empty() || setting.front() != '"')) setting = '"' + setting + '"';
    if (regularExpressions) return FindRegexPosition(name, setting, start, asCount);
    if (!backwards) return FindTextPosition(name, setting, start, asCount);
    const std::int64_t fromStart = static_cast<std::int64_t>(Utf8Length(name)) + 1 - start;
    return FindTextPositionFromEnd(name, setting,
                                   static_cast<int>(std::clamp<std::int64_t>(fromStart, std::numeric_limits<int>::min(),
                                                                             std::numeric_limits<int>::max())),
                                   asCount);
}

} // namespace qorv
