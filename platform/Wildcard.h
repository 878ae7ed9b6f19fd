// The file-name matcher: "*" any run of characters, "?" one character, "[set]" and "[a-z]" one character of a
// set or range, "[!set]" one character outside it; letter case ignored; no escape character.
#pragma once

#include <string_view>

namespace qorv {

bool MatchesMask(std::string_view name, std::string_view mask);

} // namespace qorv
