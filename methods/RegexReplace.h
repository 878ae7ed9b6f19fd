// The regular expressions of the renaming methods (Replace, Renumber, List replace): the group references of
// their templates and their two ways of replacing matches: one occurrence or all of them, and one match picked
// by its 0-based ordinal.
#pragma once

#include "platform/Regex.h"

#include <string>
#include <string_view>

namespace qorv {

// The template with every backslash that stands before a digit turned into "$", so "\1" names group 1 as "$1"
// does; everything else stays for the template expander.
std::string ConvertGroupRefs(std::string_view replacementTemplate);

// Text with the occurrence-th match (1-based) of regex replaced, or with 0 every match. With useSubstitution
// the replacement is a template expanded for each match; an expansion that gives exactly "$" from any other
// template puts in nothing. A negative occurrence, or one beyond the last match, returns text unchanged.
// Raises ERegExprError when the expression cannot be compiled.
std::string RegexReplaceOccurrence(RegExpr& regex, std::string_view text, std::string_view replacement,
                                   bool useSubstitution, int occurrence);
// The same, written to `result` (which must not share bytes with text), so a caller can reuse one buffer.
void RegexReplaceOccurrenceInto(RegExpr& regex, std::string_view text, std::string_view replacement,
                                bool useSubstitution, int occurrence, std::string& result);

// Text with only the match of 0-based ordinal n replaced (the template expanded as it stands); unchanged when
// there is no such match. Raises ERegExprError when the expression cannot be compiled.
std::string RegexReplaceNthMatch(RegExpr& regex, std::string_view text, std::string_view replacement, int n,
                                 bool useSubstitution);

} // namespace qorv
