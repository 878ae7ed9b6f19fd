// UTF-16 bytes of a UTF-8 text, for fixtures of files kept in UTF-16.
#pragma once

#include "platform/Unicode.h"

#include <string>
#include <string_view>

namespace qorv::test {

// `utf8` in UTF-16 of the given byte order, after `mark` (pass "" for none, or the byte-order mark).
inline std::string Utf16Bytes(std::string_view mark, std::string_view utf8, bool little) {
    std::string out(mark);
    const auto put = [&](unsigned unit) {
        const char lo = static_cast<char>(unit & 0xFF);
        const char hi = static_cast<char>(unit >> 8);
        out += little ? lo : hi;
        out += little ? hi : lo;
    };
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t cp = Utf8Next(utf8, pos);
        if (cp > 0xFFFF) {
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

// With the byte-order mark of its byte order.
inline std::string Utf16WithBom(std::string_view utf8, bool little) {
    return Utf16Bytes(little ? "\xFF\xFE" : "\xFE\xFF", utf8, little);
}

} // namespace qorv::test
