// What a prepared pattern needs of its items' metadata, worked out before the items are loaded, so that a run
// reads no more of each file than its tags will use.
#pragma once

#include "metadata/MetaNeed.h"

#include <string_view>

namespace qorv {

class TPreparedTags;

// Nothing when every tag of the pattern is valued from the name, the file system or the run, MediaDate when
// the media date tags are the only ones that read metadata, Fields with their names when metadata fields named
// in the pattern are, Everything for any other tag and for modifiers or parameters that hold tags of their own
// (and for media date tags beside fields).
TMetaRequest MetaNeedOfPattern(const TPreparedTags& pattern);
// MetaNeedOfPattern of the pattern's text; Everything when it cannot be parsed.
TMetaRequest MetaNeedOfPatternText(std::string_view pattern);

} // namespace qorv
