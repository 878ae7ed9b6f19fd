// UTF-8 text routines: character counts and positions, and simple (one code point to one code point)
// case mapping of every script. Bytes that are not valid UTF-8 are kept as they are and count as one
// character each, so names from any file system survive every routine unchanged where nothing applies.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qorv {

// Decodes the character that starts at byte `pos` and moves `pos` past it. An invalid or truncated
// sequence yields its first byte alone as the code point 0xDC00 + byte and advances by one byte.
char32_t Utf8Next(std::string_view text, std::size_t& pos);
// Appends the UTF-8 form of `cp`; the invalid-byte stand-ins of Utf8Next are written back as that byte.
void Utf8Append(std::string& out, char32_t cp);
// The byte length of the character starting at byte `pos` (1 for an invalid byte); 0 at or past the end.
std::size_t Utf8CharLength(std::string_view text, std::size_t pos);
bool IsValidUtf8(std::string_view text);

// Number of characters.
std::size_t Utf8Length(std::string_view text);
// 0-based byte offset of the 0-based character index `charIndex`; text.size() when it lies at or past the end.
std::size_t Utf8ByteOffset(std::string_view text, std::size_t charIndex);
// Characters [charStart, charStart + charCount) with 0-based charStart; clamped to the text.
std::string Utf8Substr(std::string_view text, std::size_t charStart, std::size_t charCount = std::string_view::npos);

// Simple case mapping of all scripts, independent of the locale. "ß" stays "ß" in upper case (its
// full mapping "SS" would change the length, and the capital "ẞ" is not what users expect).
char32_t UnicodeLower(char32_t cp);
char32_t UnicodeUpper(char32_t cp);
std::string Utf8LowerCase(std::string_view text);
std::string Utf8UpperCase(std::string_view text);

// Only A to Z and a to z change case; every other byte is kept.
char AsciiLower(char c);
char AsciiUpper(char c);
std::string AsciiLowerCase(std::string_view text);
std::string AsciiUpperCase(std::string_view text);
bool SameTextAscii(std::string_view a, std::string_view b);
// Order of the texts with A to Z and a to z taken as one (negative, 0, positive); texts that differ only in
// letter case then compare by their bytes, so the order is total.
int CompareTextAscii(std::string_view a, std::string_view b);

} // namespace qorv
