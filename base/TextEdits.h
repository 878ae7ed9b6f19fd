// Search-and-replace helpers of the methods and tags (positions and lengths count bytes, 1 being the first,
// and "letter case ignored" concerns A to Z only, unless a routine says otherwise), the diacritics table and
// form encoding.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qorv {

// The text without the blanks and control characters (bytes up to 32) at either end.
std::string_view TrimBlanksAndControls(std::string_view text);

// n = 0: every occurrence, left to right without overlap; without caseSensitive, letters of every script match
// in either case (compared character by character) and the matched stretch is replaced as it stands.
// n > 0: only the n-th occurrence (counted without overlap, A to Z only when case is ignored).
// n < 0, fewer than n occurrences, or an empty find: text comes back unchanged.
std::string ReplaceNthOccurrence(std::string_view text, std::string_view find, std::string_view replacement,
                                 bool caseSensitive, int n);
// A pattern left*right replaces the first shortest stretch that begins with left and ends with right
// ("*" alone replaces the whole text). Without "*", or when no such stretch exists, text comes back unchanged.
std::string ReplaceWildcard(std::string_view text, std::string_view pattern, std::string_view replacement,
                            bool caseSensitive);
// 1-based position of the first occurrence of find at or after byte offset; 0 when there is none, when find
// is empty or when offset lies outside text.
std::size_t PosCase(std::string_view find, std::string_view text, bool caseSensitive, std::size_t offset);
// Occurrences of find (as given) in the A-to-Z lower-cased text, counted without overlap.
int CountOccurrences(std::string_view text, std::string_view find);

struct WordRead {
    std::string Word;
    // True only when the separator that ends the word is the last byte of the text.
    bool SeparatorIsLast = false;
};
// From byte start on, the bytes up to the first byte that is one of separators (or to the end of text).
WordRead ReadWord(std::string_view text, std::size_t start, std::string_view separators);

// True when the bytes of query occur in text in their order, not necessarily adjacent; letter case counts.
// message without the first occurrence, letter case ignored, of the regular-expression compile-error prefix.
std::string StripRegexCompilePrefix(std::string_view message);

// The table that removes diacritics: the exact text of one character (upper- or lower-case) -> the letter
// without its mark. Built once, read-only afterwards.
const std::unordered_map<std::string, std::string>& DiacriticsTable();

// Form encoding: "*", "-", ".", digits, "@", letters and "_" stay, a blank becomes "+", every other byte
// "%XX" in upper-case hexadecimal.
std::string UrlEncode(std::string_view text);

} // namespace qorv
