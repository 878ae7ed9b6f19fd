/*
 * UTF-8 decoding and encoding that never fails: a byte that does not begin a valid sequence
 * decodes to kRawByteBase plus the byte and encodes back to that same byte, so decoding then
 * encoding gives back any input unchanged. The length, offset, substring and case-mapping
 * functions all step through text with Utf8Next, with a shortcut for single ASCII bytes. Case
 * mapping beyond ASCII is delegated to utf8proc, and raw-byte values are kept away from it. The
 * ASCII helpers touch only 'A'..'Z' and 'a'..'z'; two of them scan eight bytes at a time.
 */
#include "platform/Unicode.h"
#include "platform/AsciiLower.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qorv {

namespace {

// Stand-ins for bytes that do not start a valid sequence: lone low surrogates never occur in UTF-8, so
// they can carry a raw byte through decode and encode without colliding with a real character.
constexpr char32_t kRawByteBase = 0xDC00;

bool IsRawByte(char32_t cp) {
    return cp >= kRawByteBase + 0x80 && cp <= kRawByteBase + 0xFF;
}

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

} // namespace

// pos must be below text.size(). The result is one code point, and pos is moved past its bytes, or
// past one byte when that byte is taken raw.
char32_t Utf8Next(std::string_view text, std::size_t& pos) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const unsigned char c = s[pos];
    auto raw = [&]() -> char32_t {
        ++pos;
        return c < 0x80 ? char32_t(c) : kRawByteBase + c;
    };
    if (c < 0x80) return raw();
    std::size_t len;
    char32_t cp;
    // C0 and C1 are excluded because they could only start overlong two-byte forms; with C2 the
    // smallest lead, a two-byte result is at least 0x80 and needs no later check. For example, C3
    // A9 gives (0x03 << 6) | 0x29 = 0xE9.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return raw();
    }
    // A sequence cut off by the end of the text gives up only its lead byte, and the bytes after
    // it are then read one by one.
    if (pos + len > n) return raw();
    for (std::size_t i = 1; i < len; ++i) {
        if (!IsContinuation(s[pos + i])) return raw();
        cp = (cp << 6) | (s[pos + i] & 0x3F);
    }
    // Overlong forms, surrogates and values above U+10FFFF are not characters.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return raw();
    pos += len;
    return cp;
}

void Utf8Append(std::string& out, char32_t cp) {
    if (IsRawByte(cp)) {
        out.push_back(static_cast<char>(cp - kRawByteBase));
    } else if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// 0 at or past the end, 1 for an ASCII or raw byte.
std::size_t Utf8CharLength(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return 0;
    std::size_t next = pos;
    Utf8Next(text, next);
    return next - pos;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size())
        if (IsRawByte(Utf8Next(text, pos))) return false;
    return true;
}

// Each raw byte counts as one character.
std::size_t Utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) {
        if (static_cast<unsigned char>(text[pos]) < 0x80)
            ++pos;
        else
            Utf8Next(text, pos);
    }
    return count;
}

// An index past the last character stops at text.size().
std::size_t Utf8ByteOffset(std::string_view text, std::size_t charIndex) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < charIndex && pos < text.size(); ++i)
        Utf8Next(text, pos);
    return pos;
}

std::string Utf8Substr(std::string_view text, std::size_t charStart, std::size_t charCount) {
    const std::size_t begin = Utf8ByteOffset(text, charStart);
    if (charCount == std::string_view::npos) return std::string(text.substr(begin));
    // The count is measured from begin, within the tail, so a count that runs past the end ends at
    // the text's end.
    const std::size_t end = begin + Utf8ByteOffset(text.substr(begin), charCount);
    return std::string(text.substr(begin, end - begin));
}

char32_t UnicodeLower(char32_t cp) {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    // Raw-byte values pass through unchanged so that they stay raw bytes after the mapping.
    if (IsRawByte(cp) || cp > 0x10FFFF) return cp;
    return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(cp)));
}

char32_t UnicodeUpper(char32_t cp) {
    if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
    // ß is returned unchanged rather than passed to utf8proc.
    if (IsRawByte(cp) || cp > 0x10FFFF || cp == U'ß') return cp;
    return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(cp)));
}

namespace {

template <typename Map> std::string MapText(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(map(char32_t(c))));
            ++pos;
        } else {
            // The mapped character can have a different encoded length, so reserve is only a hint.
            Utf8Append(out, map(Utf8Next(text, pos)));
        }
    }
    return out;
}

} // namespace

std::string Utf8LowerCase(std::string_view text) {
    return MapText(text, UnicodeLower);
}
std::string Utf8UpperCase(std::string_view text) {
    return MapText(text, UnicodeUpper);
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

std::string AsciiLowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

// out must have room for text.size() bytes; the result says whether every byte was below 0x80. A
// word with any high bit set is lowered byte by byte, and the scan still goes on.
bool AsciiLowerInto(std::string_view text, char* out) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    bool ascii = true;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if (word & kHighBits) {
            ascii = false;
            for (std::size_t j = i; j < i + 8; ++j)
                out[j] = AsciiLower(text[j]);
            continue;
        }
        // With every byte below 0x80 no sum carries into the next byte: the high bit of each byte says whether
        // it is at least 'A', and whether it is above 'Z'.
        const std::uint64_t atLeastA = word + (0x80 - 'A') * kOnes;
        const std::uint64_t aboveZ = word + (0x80 - 'Z' - 1) * kOnes;
        word |= (atLeastA & ~aboveZ & kHighBits) >> 2; // 0x80 >> 2 is the 0x20 that lowers a capital
        std::memcpy(out + i, &word, 8);
    }
    for (; i < text.size(); ++i) {
        ascii = ascii && static_cast<unsigned char>(text[i]) < 0x80;
        out[i] = AsciiLower(text[i]);
    }
    return ascii;
}

bool IsAscii(std::string_view text) {
    // Eight bytes at a time, as the paths asked about are long; the tail's bytes gather in the lowest byte.
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    std::uint64_t bits = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        bits |= word;
    }
    for (; i < text.size(); ++i)
        bits |= static_cast<unsigned char>(text[i]);
    return (bits & kHighBits) == 0;
}

std::string AsciiUpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = AsciiUpper(c);
    return out;
}

// Bytes at or above 0x80 must match exactly.
bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

int CompareTextAscii(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(AsciiLower(a[i]));
        const auto y = static_cast<unsigned char>(AsciiLower(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // Texts that are equal apart from case are ordered by their plain bytes, for example "AB"
    // before "ab", so only identical texts compare equal. This last result can be any negative or
    // positive value, not only -1 or 1.
    return a.compare(b);
}

bool HasAsciiLetter(std::string_view text) {
    for (const char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    return false;
}

// Non-letters and bytes at or above 0x80 are kept as they are.
std::string SwapAsciiCase(std::string_view text) {
    std::string swapped(text);
    for (char& c : swapped) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return swapped;
}

} // namespace qorv
