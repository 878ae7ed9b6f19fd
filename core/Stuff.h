// Module Stuff: the small shared routines for texts, numbers and dates that the whole engine uses:
// natural order of names, size, duration and version texts, letter numbering, search-and-replace helpers,
// the diacritics table, cleaning of new names, metadata dates, reading pieces of files, form encoding.
// Folder listing and positions in names belong to the same module and are declared in their own headers,
// included at the end.
#pragma once

#include <string>
#include <string_view>

namespace qorv {

// Negative when a sorts first, 0 when equal, positive when b sorts first. A strict weak order.
int NaturalCompare(std::string_view a, std::string_view b);
// True when text is not empty and every byte is 0 to 9.
bool IsAllDigits(std::string_view text);

} // namespace qorv
