// What a run of a method list needs of its items' metadata, so that the items can be loaded reading no more of
// each file than the run will use.
#pragma once

#include "metadata/MetaNeed.h"

#include <vector>

namespace qorv {

class TBatchMethod;
class TNameCollisionRule;

// The widest need of the active methods and the collision rule (with the fields of all for Fields). New Name,
// Replace and List are judged by their patterns, Trim and Swap read no metadata; any other method, a method with an
// active condition, and a rule other than fail, ignore, append number, append character and append sub-second need
// everything.
TMetaRequest MetaNeedOfMethods(const std::vector<TBatchMethod*>& methods, const TNameCollisionRule* rule);

} // namespace qorv
