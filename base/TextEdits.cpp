/*
 * Text editing helpers: trimming, 1-based searches, counting and replacing occurrences,
 * star-wildcard replacement, word reading, subsequence tests, stripping a regex error prefix, a
 * diacritics table and URL encoding. PosCase, ReplaceWildcard and ReadWord take and give 1-based
 * positions, with 0 meaning "not found", and ReplaceWildcard uses PosCase to find both sides of
 * its star. Case-insensitive matching folds only ASCII letters, except in ReplaceAllIgnoringCase,
 * which compares Unicode upper-case forms one character at a time. The diacritics table is built
 * on first use from a fixed list of groups and is shared as a const reference after that.
 */
#include "base/TextEdits.h"

#include "base/Numbers.h"
#include "platform/Regex.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <vector>

namespace qorv {

// Every byte up to 32 is removed, so tabs, line ends and other controls go along with blanks;
// bytes from 0x80 up are kept.
std::string_view TrimBlanksAndControls(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

std::size_t PosCase(std::string_view find, std::string_view text, bool caseSensitive, std::size_t offset) {
    // offset is 1-based and must lie inside text, and an empty find gives 0. The result is also
    // 1-based: "b" in "abc" from offset 1 gives 2.
    if (find.empty() || offset < 1 || offset > text.size()) return 0;
    if (caseSensitive) {
        const std::size_t found = text.find(find, offset - 1);
        return found == std::string_view::npos ? 0 : found + 1;
    }
    // Tries each start in turn with ASCII case folding, and stops once find no longer fits in the
    // rest of the text.
    for (std::size_t start = offset - 1; start + find.size() <= text.size(); ++start) {
        if (SameTextAscii(text.substr(start, find.size()), find)) return start + 1;
    }
    return 0;
}

int CountOccurrences(std::string_view text, std::string_view find) {
    if (find.empty()) return 0;
    const std::string lowered = AsciiLowerCase(text);
    int count = 0;
    // Matches do not overlap: each search resumes after the previous match, so "aa" occurs once in
    // "aaa".
    for (std::size_t pos = lowered.find(find); pos != std::string::npos; pos = lowered.find(find, pos + find.size()))
        ++count;
    return count;
}

namespace {

// Every occurrence of find, its characters compared by their upper-case forms (all scripts). Matching goes
// character by character, so a character whose case forms differ in byte length (such as "ı" or "ⱥ") cannot
// shift the match; the text's own bytes of each match are what gets replaced.
std::string ReplaceAllIgnoringCase(std::string_view text, std::string_view find, std::string_view replacement) {
    // The needle is decoded once into upper-case code points.
    std::vector<char32_t> needle;
    for (std::size_t pos = 0; pos < find.size();)
        needle.push_back(UnicodeUpper(Utf8Next(find, pos)));

    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        std::size_t matched = 0;
        // Each step decodes one character of text and moves end past it; matched counts how many
        // needle characters agreed in a row.
        while (matched < needle.size() && end < text.size() && UnicodeUpper(Utf8Next(text, end)) == needle[matched])
            ++matched;
        if (matched == needle.size()) {
            out.append(replacement);
            pos = end;
        } else {
            // With no match at pos, one whole character is copied and pos moves past all its
            // bytes, so a match never starts inside a multibyte character.
            const std::size_t start = pos;
            Utf8Next(text, pos);
            out.append(text.substr(start, pos - start));
        }
    }
    return out;
}

} // namespace

std::string ReplaceNthOccurrence(std::string_view text, std::string_view find, std::string_view replacement,
                                 bool caseSensitive, int n) {
    // An empty find or a negative n returns text unchanged. An n of 0 replaces every occurrence,
    // and an n of 1 or more replaces only the n-th.
    if (find.empty() || n < 0) return std::string(text);
    if (n == 0) {
        if (!caseSensitive) return ReplaceAllIgnoringCase(text, find, replacement);
        std::string out;
        std::size_t pos = 0;
        // Each search resumes after the previous match, and the text between matches is copied
        // unchanged.
        for (std::size_t found = text.find(find); found != std::string_view::npos; found = text.find(find, pos)) {
            out.append(text.substr(pos, found - pos)).append(replacement);
            pos = found + find.size();
        }
        return out.append(text.substr(pos));
    }
    // Lower-casing A to Z keeps every byte where it was, so positions found in the copies hold for the text.
    const std::string haystack = caseSensitive ? std::string(text) : AsciiLowerCase(text);
    const std::string needle = caseSensitive ? std::string(find) : AsciiLowerCase(find);
    int count = 0;
    for (std::size_t found = haystack.find(needle); found != std::string::npos;
         found = haystack.find(needle, found + needle.size())) {
        // Stops at the n-th match: "a" with n 2 in "abab" is found at 0-based 2, giving "ab" +
        // replacement + "b". With fewer than n matches, text comes back unchanged.
        if (++count == n)
            return std::string(text.substr(0, found)).append(replacement).append(text.substr(found + find.size()));
    }
    return std::string(text);
}

std::string ReplaceWildcard(std::string_view text, std::string_view pattern, std::string_view replacement,
                            bool caseSensitive) {
    // Only the first "*" splits the pattern; a pattern without one changes nothing.
    const std::size_t star = pattern.find('*');
    if (star == std::string_view::npos) return std::string(text);
    const std::string_view left = pattern.substr(0, star);
    const std::string_view right = pattern.substr(star + 1);
    // An empty left side anchors at the start of the text; otherwise the first match of left marks
    // the start.
    const std::size_t start = left.empty() ? 1 : PosCase(left, text, caseSensitive, 1);
    if (start == 0) return std::string(text);
    // right is searched for only after left. An empty right stands for position size+1, so
    // stretchEnd comes out as size. Example: text "a(b)c" with pattern "(*)" and replacement "X"
    // gives start 2, endPos 4 and stretchEnd 4, for "aXc".
    const std::size_t endPos =
        right.empty() ? text.size() + 1 : PosCase(right, text, caseSensitive, start + left.size());
    if (endPos == 0) return std::string(text);
    const std::size_t stretchEnd = endPos - 1 + right.size(); // 0-based, exclusive
    return std::string(text.substr(0, start - 1)).append(replacement).append(text.substr(stretchEnd));
}

WordRead ReadWord(std::string_view text, std::size_t start, std::string_view separators) {
    WordRead result;
    // start is 1-based, with 0 taken as 1; a start past the end gives an empty word.
    const std::size_t from = std::max<std::size_t>(start, 1) - 1;
    if (from >= text.size()) return result;
    const std::size_t separator = text.find_first_of(separators, from);
    if (separator == std::string_view::npos) {
        result.Word = text.substr(from);
    } else {
        result.Word = text.substr(from, separator - from);
        // SeparatorIsLast tells the caller the word was closed by the final byte of the text, so
        // nothing follows that separator.
        result.SeparatorIsLast = separator == text.size() - 1;
    }
    return result;
}

bool IsSubsequence(std::string_view text, std::string_view query) {
    std::size_t next = 0;
    for (const char c : text) {
        // Greedy: each byte of query takes the earliest matching byte of text after the previous
        // match, which finds a subsequence whenever one exists. An empty query always matches, and
        // "ac" is found in "abc".
        if (next == query.size()) break;
        if (c == query[next]) ++next;
    }
    return next == query.size();
}

std::string StripRegexCompilePrefix(std::string_view message) {
    // The prefix is found ignoring ASCII case, and only its first occurrence is cut out; the text
    // on both sides of it is kept.
    const std::size_t pos = PosCase(kRegexCompileErrorPrefix, message, false, 1);
    if (pos == 0) return std::string(message);
    return std::string(message.substr(0, pos - 1)).append(message.substr(pos - 1 + kRegexCompileErrorPrefix.size()));
}

namespace {

// One group of characters with diacritics and the plain letter they map to.
struct DiacriticsGroup {
    const char* Base;
    const char* Characters; // separated by blanks
};

// Each group's characters, upper case, in table order; the lower-case rows are derived from them.
constexpr DiacriticsGroup kDiacriticsGroups[] = {
    {"A", "Á À Â Ã Ä Å Ą Ă Ǎ Ȁ Ȃ Ȧ Ⱥ"},
    {"C", "Ç Ć Ĉ Ċ Č"},
    {"D", "Ď Đ"},
    {"E", "É È Ê Ë Ę Ě Ė Ē Ȅ Ȇ"},
    {"G", "Ĝ Ğ Ġ Ģ"},
    {"H", "Ĥ Ħ"},
    {"I", "Í Ì Î Ï Ĩ Į İ Ĭ Ȉ Ȋ"},
    {"J", "Ĵ"},
    {"K", "Ķ"},
    {"L", "Ĺ Ļ Ľ Ŀ Ł"},
    {"N", "Ń Ņ Ň Ñ Ɲ"},
    {"O", "Ó Ò Ô Õ Ö Ø Ǫ Ő Ȍ Ȏ Ȫ Ȭ Ȱ"},
    {"R", "Ŕ Ř Ŗ"},
    {"S", "Ś Ŝ Ş Š"},
    {"T", "Ť Ţ Ŧ"},
    {"U", "Ú Ù Û Ü Ũ Ų Ŭ Ů Ű Ȕ Ȗ"},
    {"W", "Ŵ Ẁ Ẃ Ẅ"},
    {"Y", "Ý Ŷ Ÿ Ȳ"},
    {"Z", "Ź Ż Ž"},
    {"А", "Ӓ Ӑ"}, // Cyrillic from here on
    {"Е", "Ё Є Ӗ"},
    {"И", "Ї Ӣ Ӥ"},
    {"О", "Ө Ӧ"},
    {"У", "Ү Ұ Ӯ"},
    {"Э", "Ӭ"},
    {"Ю", "Ҵ"},
    {"Я", "Ҍ"},
    {"A", "Ắ Ằ Ẳ Ẵ Ặ Ấ Ầ Ẩ Ẫ Ậ Ạ"}, // Vietnamese from here on
    {"E", "Ế Ề Ể Ễ Ệ Ẹ"},
    {"I", "Ị"},
    {"O", "Ố Ồ Ổ Ỗ Ộ Ớ Ờ Ở Ỡ Ợ Ọ"},
    {"U", "Ứ Ừ Ử Ữ Ự Ụ"},
    {"Y", "Ỳ Ỵ Ỷ Ỹ"},
};

std::unordered_map<std::string, std::string> BuildDiacriticsTable() {
    std::unordered_map<std::string, std::string> table;
    for (const auto& group : kDiacriticsGroups) {
        const std::string base = group.Base;
        const std::string lowerBase = Utf8LowerCase(base);
        std::string_view characters = group.Characters;
        while (!characters.empty()) {
            // The last character has no blank after it, so the whole remainder is taken and the
            // view is emptied.
            const std::size_t blank = characters.find(' ');
            const std::string character(characters.substr(0, blank));
            characters.remove_prefix(blank == std::string_view::npos ? characters.size() : blank + 1);
            // The upper-case form maps to the group's base and its lower-case form to the lowered
            // base. When a key comes up again, emplace keeps its first mapping, so the earlier
            // group in the table wins.
            table.emplace(character, base);
            table.emplace(Utf8LowerCase(character), lowerBase); // kept when the key is already there
        }
    }
    return table;
}

} // namespace

const std::unordered_map<std::string, std::string>& DiacriticsTable() {
    // Built on the first call; C++ runs this initialisation only once, even when first calls
    // overlap.
    static const std::unordered_map<std::string, std::string> table = BuildDiacriticsTable();
    return table;
}

std::string UrlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Letters, digits and * - . @ _ stay as they are, and a blank becomes "+". Every other
        // byte becomes %HH in upper-case hex, so a two-byte UTF-8 character gives two escapes.
        if (IsAsciiDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '*' || c == '-' || c == '.' ||
            c == '@' || c == '_') {
            encoded.push_back(c);
        } else if (c == ' ') {
            encoded.push_back('+');
        } else {
            encoded.push_back('%');
            encoded.push_back(kHex[byte >> 4]);
            encoded.push_back(kHex[byte & 0x0F]);
        }
    }
    return encoded;
}

} // namespace qorv
