// Positions in names: turns a user's "where" setting (a number of characters, a text to search for, or a
// regular expression) into a 1-based position in a name, or into a count measured from a start position.
// A setting made only of digits is always a number; quotes around it make it a text. Every finder counts
// characters, the regular-expression finder too.
#pragma once

#include <string>
#include <string_view>

namespace qorv {

// Searches from the start of the name, letter case ignored (all scripts). A number N gives start + N - 1
// (or N as a count); a found text gives the position right after it (or, as a count, the characters from
// start up to it); 0 when the text is not found. A start below 1 counts as 1. A number that does not fit in
// 32 bits raises EConvertError.
int FindTextPosition(std::string_view name, std::string_view setting, int start, bool asCount);

// Searches backwards from `start` (a position counted from the start of the name, possibly below 1) for the
// last occurrence that ends at or before it, letter case counting. A number N gives start - N + 1 (or N as a
// count); a found text gives the position of its first character (or, as a count, start minus that
// position); not found gives 0 (or start as a count).
int FindTextPositionFromEnd(std::string_view name, std::string_view setting, int start, bool asCount);

// Searches the name from character `start` with a regular expression, letter case ignored. A number N gives
// start + N - 1 (or N as a count); a match gives the character position right after it within the searched part
// (or, as a count, the characters between start and the match); 0 when nothing matches or the expression is
// empty. A bad expression raises ERegExprError.
int FindRegexPosition(std::string_view name, std::string_view setting, int start, bool asCount);

// Removes one pair of enclosing quotes when the first and the last byte are both "'" or both '"' (a text of
// one quote character becomes empty); any other text is returned as it is.
std::string StripQuotes(std::string_view text);

} // namespace qorv
