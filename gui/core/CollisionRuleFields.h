// Which of the name-collision rule's three values a rule uses, so that the tool panel of the main window and the
// rule dialog show the same fields for the same rule.
#pragma once

#include <string_view>

namespace qorv {

struct TCollisionRuleFields {
    bool Separator = false;
    bool Pattern = false;
    bool Start = false;
};

// By the rule's keyword: the separator for every rule but "fail", "ignore" and "newname", the pattern for
// "append_pattern" and "newname", the start value for "append_number" and "append_character".
TCollisionRuleFields CollisionRuleFields(std::string_view keyword);

} // namespace qorv
