// What the box readers of this folder share: the trimming of four-character codes and brands, and the
// priorities of the child readers that embedded blocks go to.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace qorv::isomedia {

inline constexpr std::int32_t kXmpReaderPriority = 2;
inline constexpr std::int32_t kExifReaderPriority = 4;

// Codes and brands are padded with blanks to four characters ("qt  ", "uri ").
inline std::string TrimTrailingBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

inline std::string TrimBlanks(std::string text) {
    text = TrimTrailingBlanks(std::move(text));
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

} // namespace qorv::isomedia
