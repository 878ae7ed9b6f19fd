// What a run of a method list needs of its items' metadata, so that the items can be loaded reading no more of
// each file than the run will use.
#pragma once

#include "metadata/MetaNeed.h"

#include <vector>

namespace qorv {

class TBatchMethod;
class TNameCollisionRule;

// The widest need of the active methods and the collision rule (with the fields of all for Fields). Each method
// is judged by the tags of the texts it expands for an item (New Name's mask, Add's text and position, the
// patterns of Replace, Remove, Move, New Case, the lines of List and List replace, the output folder), those it
// uses at all in its settings; Renumber, Trim and Swap read no metadata, a Timestamp reads the media date or its
// one field when it takes the date from there, and a condition tests only names. A Script, any kind not judged
// here, and a rule other than fail, ignore, append number, append character and append sub-second need
// everything.
TMetaRequest MetaNeedOfMethods(const std::vector<TBatchMethod*>& methods, const TNameCollisionRule* rule);

} // namespace qorv
