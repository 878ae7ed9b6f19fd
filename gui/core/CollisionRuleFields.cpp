/*
 * Maps a collision rule's keyword to the fields it uses; an unknown keyword gets the separator
 * only.
 */
#include "gui/core/CollisionRuleFields.h"

namespace qorv {

TCollisionRuleFields CollisionRuleFields(std::string_view keyword) {
    TCollisionRuleFields fields;
    fields.Separator = keyword != "fail" && keyword != "ignore" && keyword != "newname";
    fields.Pattern = keyword == "append_pattern" || keyword == "newname";
    fields.Start = keyword == "append_number" || keyword == "append_character";
    return fields;
}

} // namespace qorv
