#include "core/Stuff.h"

#include "core/RenInfo.h"

#include "platform/Regex.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace qorv {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The byte as unsigned, a to z taken as A to Z; inline because the name sorts call it for every byte.
inline int FoldedByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
}

// Bytes compared with a to z taken as A to Z; when one text begins the other, the shorter sorts first.
int PlainCompare(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const int fa = FoldedByte(a[i]), fb = FoldedByte(b[i]);
        if (fa != fb) return fa < fb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

struct DigitRun {
    std::size_t End = 0;
    bool Fits = false; // at most 19 digits and not above the largest signed 64-bit value
    std::uint64_t Value = 0;
};

DigitRun ScanDigitRun(std::string_view text, std::size_t pos) {
    constexpr std::size_t kMaxDigits = 19; // 19 nines still fit in 64 unsigned bits
    DigitRun run;
    run.End = pos;
    while (run.End < text.size() && IsDigit(text[run.End])) {
        if (run.End - pos < kMaxDigits) run.Value = run.Value * 10 + static_cast<std::uint64_t>(text[run.End] - '0');
        ++run.End;
    }
    run.Fits = run.End - pos <= kMaxDigits &&
               run.Value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return run;
}

// Ranks of the mark at the end of a run of non-digits, next to the folded bytes: "text ends here" below every
// byte, "a digit run follows" where the digits stand among the bytes.
constexpr int kRankTextEnd = -1;
constexpr int kRankDigitRun = '0';

int MarkRank(std::string_view text, std::size_t pos) {
    if (pos == text.size()) return kRankTextEnd;
    return IsDigit(text[pos]) ? kRankDigitRun : FoldedByte(text[pos]);
}

// Names in one folder mostly share their beginning and first differ inside a number of the same width
// (IMG_0041, IMG_0042). There the first differing digit decides, as the values would, and the walk below would
// reach the same answer. 0 when this shortcut does not apply.
int CompareAtSameWidthNumber(std::string_view a, std::string_view b) {
    constexpr std::size_t kSafeDigits = 18; // any run this long is a number that fits
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t m = 0;
    while (m < common && a[m] == b[m])
        ++m;
    if (m == common || !IsDigit(a[m]) || !IsDigit(b[m])) return 0;
    std::size_t start = m;
    while (start > 0 && IsDigit(a[start - 1]))
        --start;
    std::size_t endA = m, endB = m;
    while (endA < a.size() && IsDigit(a[endA]))
        ++endA;
    while (endB < b.size() && IsDigit(b[endB]))
        ++endB;
    if (endA != endB || endA - start > kSafeDigits) return 0;
    // A longer number earlier on would make the rest compare plainly.
    for (std::size_t i = 0, run = 0; i < start; ++i) {
        run = IsDigit(a[i]) ? run + 1 : 0;
        if (run > kSafeDigits) return 0;
    }
    return a[m] < b[m] ? -1 : 1;
}

} // namespace

// Both texts are walked in step as sequences of keys (see the header). Comparing key sequences one key after
// the other, each key kind being totally ordered, is what makes this a strict weak order; the letter case of a
// run is a key of its own placed before the number that follows, which keeps "file10" before "File9".
int NaturalCompare(std::string_view a, std::string_view b) {
    if (const int quick = CompareAtSameWidthNumber(a, b); quick != 0) return quick;
    std::size_t i = 0, j = 0;
    int caseOrder = 0; // the first letter-case difference inside the current runs of non-digits
    for (;;) {
        // Equal bytes that are no digits change nothing but the positions; names in one folder share long
        // stretches of them.
        if (i == j) {
            const std::size_t end = std::min(a.size(), b.size());
            while (i < end && a[i] == b[i] && !IsDigit(a[i]))
                ++i;
            j = i;
        }
        const bool aAtMark = i == a.size() || IsDigit(a[i]);
        const bool bAtMark = j == b.size() || IsDigit(b[j]);
        if (!aAtMark && !bAtMark) {
            const int fa = FoldedByte(a[i]), fb = FoldedByte(b[j]);
            if (fa != fb) return fa < fb ? -1 : 1;
            if (caseOrder == 0 && a[i] != b[j]) caseOrder = a[i] > b[j] ? -1 : 1; // lower case first
            ++i;
            ++j;
            continue;
        }
        const int rankA = MarkRank(a, i), rankB = MarkRank(b, j);
        if (rankA != rankB) return rankA < rankB ? -1 : 1;
        if (caseOrder != 0) return caseOrder;
        if (rankA == kRankTextEnd) return 0;

        const DigitRun runA = ScanDigitRun(a, i), runB = ScanDigitRun(b, j);
        if (runA.Fits != runB.Fits) return runA.Fits ? -1 : 1;
        if (!runA.Fits) return PlainCompare(a.substr(i), b.substr(j));
        if (runA.Value != runB.Value) return runA.Value < runB.Value ? -1 : 1;
        i = runA.End;
        j = runB.End;
        const bool aEnded = i == a.size(), bEnded = j == b.size();
        if (aEnded || bEnded) return aEnded == bEnded ? 0 : (aEnded ? -1 : 1);
    }
}

// The keys of NaturalCompare written out one after the other: a text's folded bytes as they are, the mark of a
// run's end as 0 ("text ends", below every byte of a name) or "0" (a digit run follows, among the bytes as in
// MarkRank), then the run's letter case as 255 minus each raw byte (the runs are of one length by then, and
// the lower-case letter, the larger byte, must come first), then a digit run as 0 and its value in eight bytes
// from the highest, or as 1 and the rest of the text folded when it does not fit.
std::size_t WriteNaturalSortKey(std::string_view text, char* key) {
    char* out = key;
    std::size_t i = 0;
    for (;;) {
        const std::size_t runStart = i;
        while (i < text.size() && !IsDigit(text[i]))
            *out++ = static_cast<char>(FoldedByte(text[i++]));
        const bool ended = i == text.size();
        *out++ = ended ? '\0' : '0';
        for (std::size_t k = runStart; k < i; ++k)
            *out++ = static_cast<char>(255 - static_cast<unsigned char>(text[k]));
        if (ended) break;
        const DigitRun run = ScanDigitRun(text, i);
        if (!run.Fits) {
            *out++ = '\1';
            for (; i < text.size(); ++i)
                *out++ = static_cast<char>(FoldedByte(text[i]));
            break;
        }
        *out++ = '\0';
        for (int shift = 56; shift >= 0; shift -= 8)
            *out++ = static_cast<char>((run.Value >> shift) & 0xFF);
        i = run.End;
        if (i == text.size()) break;
    }
    return static_cast<std::size_t>(out - key);
}

void AppendNaturalSortKey(std::string_view text, std::string& key) {
    const std::size_t start = key.size();
    key.resize(start + NaturalSortKeyRoom(text.size()));
    key.resize(start + WriteNaturalSortKey(text, key.data() + start));
}

namespace {

constexpr std::array<bool, 256> kForbiddenTable = [] {
    std::array<bool, 256> table{};
    for (const char c : kForbiddenNameChars)
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

} // namespace

bool IsForbiddenNameChar(char c) {
    return kForbiddenTable[static_cast<unsigned char>(c)];
}

bool HoldsForbiddenNameChar(std::string_view text) {
    return std::any_of(text.begin(), text.end(), IsForbiddenNameChar);
}

int NaturalCompareStrings(const std::vector<std::string>& list, std::size_t i, std::size_t j) {
    return NaturalCompare(list.at(i), list.at(j));
}

int DigitCount(std::uint32_t value, int base) {
    if (base < 2) throw std::invalid_argument("DigitCount needs a base of 2 or more");
    int count = 1;
    while (value >= static_cast<std::uint32_t>(base)) {
        value /= static_cast<std::uint32_t>(base);
        ++count;
    }
    return count;
}

bool IsAllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

std::string NumberToLetters(std::int64_t n, bool lowerCase) {
    const char first = lowerCase ? 'a' : 'A';
    std::string letters;
    while (n > 0) {
        letters.push_back(static_cast<char>(first + (n - 1) % 26));
        n = (n - 1) / 26;
    }
    std::reverse(letters.begin(), letters.end());
    return letters;
}

std::int64_t LettersToNumber(std::string_view text, bool lowerCase) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const int first = lowerCase ? 'a' : 'A';
    std::int64_t result = 0;
    for (const char c : text) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) continue;
        const std::int64_t digit = c - first + 1;
        std::int64_t next;
        if (__builtin_mul_overflow(result, 26, &next)) next = result < 0 ? kMin : kMax;
        if (__builtin_add_overflow(next, digit, &result)) result = digit < 0 ? kMin : kMax;
    }
    return result;
}

// ---- Sizes, durations and versions

double ScaleFileSize(std::int64_t size, int unit) {
    double divisor = 1;
    switch (unit) {
    case 1:
        divisor = 1024.0;
        break;
    case 2:
        divisor = 1048576.0;
        break;
    case 3:
        divisor = 1073741824.0;
        break;
    case 4:
        divisor = 1099511627776.0;
        break;
    default:
        break;
    }
    return static_cast<double>(size) / divisor;
}

std::string FormatScaledSize(std::int64_t size, int unit) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, ScaleFileSize(size, unit), std::chars_format::fixed, 1);
    std::string text(buffer, result.ptr);
    // The separator is looked up at each call: the desktop program may switch the locale while running.
    const char* separator = std::localeconv()->decimal_point;
    if (const auto dot = text.find('.'); dot != std::string::npos && separator && *separator)
        text.replace(dot, 1, separator);
    return text;
}

std::string FileSizeText(std::int64_t size) {
    if (size < 1024) return std::to_string(size) + " b";
    if (size < 1048576) return FormatScaledSize(size, 1) + " kb";
    if (size < 1073741824) return FormatScaledSize(size, 2) + " mb";
    if (size < 1099511627776) return FormatScaledSize(size, 3) + " gb";
    return FormatScaledSize(size, 4) + " tb";
}

SplitDuration SplitMilliseconds(std::int32_t milliseconds) {
    SplitDuration d;
    const std::int32_t totalSeconds = milliseconds / 1000;
    d.Hours = milliseconds / 3600000;
    d.Minutes = (totalSeconds - d.Hours * 3600) / 60;
    d.Seconds = totalSeconds - d.Minutes * 60 - d.Hours * 3600;
    return d;
}

std::string DurationText(int hours, int minutes, int seconds) {
    std::string text;
    if (hours == 1)
        text += "1hr, ";
    else if (hours >= 2)
        text += std::to_string(hours) + "hrs, ";
    if (minutes == 1 || hours > 0)
        text += std::to_string(minutes) + "min, ";
    else if (minutes >= 2)
        text += std::to_string(minutes) + "mins, ";
    if (seconds == 1 || minutes > 0 || hours > 0)
        text += std::to_string(seconds) + "sec";
    else if (seconds >= 2)
        text += std::to_string(seconds) + "secs";
    return text;
}

namespace {

// A decimal number with optional leading blanks and nothing else; nullopt otherwise.
std::optional<int> ParseNumberPart(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (text.empty() || !std::all_of(text.begin(), text.end(), IsDigit)) return std::nullopt;
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc()) return std::nullopt;
    return value;
}

// The bytes from 1-based position `start`, `count` long, clamped to the text.
std::string_view Slice(std::string_view text, std::size_t start, std::size_t count) {
    if (start - 1 >= text.size()) return {};
    return text.substr(start - 1, count);
}

} // namespace

std::string VersionToText(int version) {
    std::string digits = std::to_string(version);
    if (digits.size() < 8) digits.insert(0, 8 - digits.size(), ' ');
    const std::string_view t = digits;
    const auto major = ParseNumberPart(Slice(t, 1, 2));
    if (!major) throw EConvertError("Invalid version number: " + std::to_string(version));
    std::string text = std::to_string(*major) + "." + std::string(Slice(t, 3, 2));
    if (Slice(t, 5, 2) != "00") {
        const auto patch = ParseNumberPart(Slice(t, 5, 2));
        if (!patch) throw EConvertError("Invalid version number: " + std::to_string(version));
        text += "." + std::to_string(*patch);
    }
    return text;
}

// ---- Dates

std::string FormatIsoDateTime(TDateTime value) {
    return FormatDateTimeIso(value, ':');
}

std::string FormatDisplayDateTime(TDateTime value) {
    return FormatDateTimeIso(value, ':');
}

namespace {

// Year, month, day, hour, minute and second at the fixed positions of "yyyy-mm-dd hh:nn:ss".
std::optional<DateTimeParts> ReadFixedDateTimeParts(std::string_view text) {
    const auto year = ParseNumberPart(Slice(text, 1, 4));
    const auto month = ParseNumberPart(Slice(text, 6, 2));
    const auto day = ParseNumberPart(Slice(text, 9, 2));
    const auto hour = ParseNumberPart(Slice(text, 12, 2));
    const auto minute = ParseNumberPart(Slice(text, 15, 2));
    const auto second = ParseNumberPart(Slice(text, 18, 2));
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    return DateTimeParts{*year, *month, *day, *hour, *minute, *second, 0};
}

bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

} // namespace

TDateTime ParseIsoDateTime(std::string_view text) {
    if (text.size() != 19) return 0;
    const auto parts = ReadFixedDateTimeParts(text);
    if (!parts) throw EConvertError("'" + std::string(text) + "' is not a valid date and time");
    return EncodeDateTime(*parts);
}

TDateTime ParseMetaDateTime(std::string_view text) {
    if (text.size() < 19) return 0;
    const bool universal = SameTextAscii(text.substr(0, 3), "utc");
    if (universal) text.remove_prefix(3);
    while (!text.empty() && IsBlankOrControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlankOrControl(text.back()))
        text.remove_suffix(1);
    if (text.size() < 19) return 0;
    const auto parts = ReadFixedDateTimeParts(text);
    if (!parts) return 0;
    const auto value = TryEncodeDateTime(*parts);
    if (!value) return 0;
    return universal ? UniversalToLocal(*value) : *value;
}

std::string DateToYYYYMMDD(TDateTime value) {
    const DateTimeParts p = DecodeDateTime(value);
    char text[48];
    std::snprintf(text, sizeof text, "%.4d%.2d%.2d", p.Year, p.Month, p.Day);
    return text;
}

TDateTime YYYYMMDDToDate(std::string_view text) {
    const auto year = ParseNumberPart(Slice(text, 1, 4));
    const auto month = ParseNumberPart(Slice(text, 5, 2));
    const auto day = ParseNumberPart(Slice(text, 7, 2));
    if (!year || !month || !day) throw EConvertError("'" + std::string(text) + "' is not a valid yyyymmdd date");
    return EncodeDate(*year, *month, *day);
}

TDateTime YYYYMMDDToDateDef(std::string_view text, TDateTime fallback) {
    try {
        return YYYYMMDDToDate(text);
    } catch (const EConvertError&) {
        return fallback;
    }
}

// ---- Editing texts

std::size_t PosCase(std::string_view find, std::string_view text, bool caseSensitive, std::size_t offset) {
    if (find.empty() || offset < 1 || offset > text.size()) return 0;
    if (caseSensitive) {
        const std::size_t found = text.find(find, offset - 1);
        return found == std::string_view::npos ? 0 : found + 1;
    }
    for (std::size_t start = offset - 1; start + find.size() <= text.size(); ++start) {
        if (SameTextAscii(text.substr(start, find.size()), find)) return start + 1;
    }
    return 0;
}

int CountOccurrences(std::string_view text, std::string_view find) {
    if (find.empty()) return 0;
    const std::string lowered = AsciiLowerCase(text);
    int count = 0;
    for (std::size_t pos = lowered.find(find); pos != std::string::npos; pos = lowered.find(find, pos + find.size()))
        ++count;
    return count;
}

namespace {

// Every occurrence of find, its characters compared by their upper-case forms (all scripts). Matching goes
// character by character, so a character whose case forms differ in byte length (such as "ı" or "ⱥ") cannot
// shift the match; the text's own bytes of each match are what gets replaced.
std::string ReplaceAllIgnoringCase(std::string_view text, std::string_view find, std::string_view replacement) {
    std::vector<char32_t> needle;
    for (std::size_t pos = 0; pos < find.size();)
        needle.push_back(UnicodeUpper(Utf8Next(find, pos)));

    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        std::size_t matched = 0;
        while (matched < needle.size() && end < text.size() && UnicodeUpper(Utf8Next(text, end)) == needle[matched])
            ++matched;
        if (matched == needle.size()) {
            out.append(replacement);
            pos = end;
        } else {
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
    if (find.empty() || n < 0) return std::string(text);
    if (n == 0) {
        if (!caseSensitive) return ReplaceAllIgnoringCase(text, find, replacement);
        std::string out;
        std::size_t pos = 0;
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
        if (++count == n)
            return std::string(text.substr(0, found)).append(replacement).append(text.substr(found + find.size()));
    }
    return std::string(text);
}

std::string ReplaceWildcard(std::string_view text, std::string_view pattern, std::string_view replacement,
                            bool caseSensitive) {
    const std::size_t star = pattern.find('*');
    if (star == std::string_view::npos) return std::string(text);
    const std::string_view left = pattern.substr(0, star);
    const std::string_view right = pattern.substr(star + 1);
    const std::size_t start = left.empty() ? 1 : PosCase(left, text, caseSensitive, 1);
    if (start == 0) return std::string(text);
    const std::size_t endPos =
        right.empty() ? text.size() + 1 : PosCase(right, text, caseSensitive, start + left.size());
    if (endPos == 0) return std::string(text);
    const std::size_t stretchEnd = endPos - 1 + right.size(); // 0-based, exclusive
    return std::string(text.substr(0, start - 1)).append(replacement).append(text.substr(stretchEnd));
}

WordRead ReadWord(std::string_view text, std::size_t start, std::string_view separators) {
    WordRead result;
    const std::size_t from = std::max<std::size_t>(start, 1) - 1;
    if (from >= text.size()) return result;
    const std::size_t separator = text.find_first_of(separators, from);
    if (separator == std::string_view::npos) {
        result.Word = text.substr(from);
    } else {
        result.Word = text.substr(from, separator - from);
        result.SeparatorIsLast = separator == text.size() - 1;
    }
    return result;
}

bool IsSubsequence(std::string_view text, std::string_view query) {
    std::size_t next = 0;
    for (const char c : text) {
        if (next == query.size()) break;
        if (c == query[next]) ++next;
    }
    return next == query.size();
}

std::string CleanNewName(std::string_view name) {
    while (!name.empty() && name.back() == '.')
        name.remove_suffix(1);
    std::string clean;
    clean.reserve(name.size());
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 32) clean.push_back(c);
    return clean;
}

namespace {

// The position of the extension's dot: the last "." of the last path part, unless it is that part's first
// byte (".profile" has no extension); npos when there is none.
std::size_t ExtensionDot(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot <= nameStart) return std::string_view::npos;
    return dot;
}

} // namespace

std::string ChangeExtension(std::string_view name, std::string_view extension) {
    std::string result(name.substr(0, std::min(ExtensionDot(name), name.size())));
    if (extension.empty() || extension.front() != '.') result.push_back('.');
    return result.append(extension);
}

std::string ExtensionWithoutDot(std::string_view name) {
    const std::size_t dot = ExtensionDot(name);
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

std::string StripRegexCompilePrefix(std::string_view message) {
    const std::size_t pos = PosCase(kRegexCompileErrorPrefix, message, false, 1);
    if (pos == 0) return std::string(message);
    return std::string(message.substr(0, pos - 1)).append(message.substr(pos - 1 + kRegexCompileErrorPrefix.size()));
}

namespace {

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
            const std::size_t blank = characters.find(' ');
            const std::string character(characters.substr(0, blank));
            characters.remove_prefix(blank == std::string_view::npos ? characters.size() : blank + 1);
            table.emplace(character, base);
            table.emplace(Utf8LowerCase(character), lowerBase); // kept when the key is already there
        }
    }
    return table;
}

} // namespace

const std::unordered_map<std::string, std::string>& DiacriticsTable() {
    static const std::unordered_map<std::string, std::string> table = BuildDiacriticsTable();
    return table;
}

// ---- Reading and writing files

namespace {

class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int Get() const { return fd_; }
    // Closes now so that a failing close can be reported.
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// Opens a regular file for reading. Anything else (a folder, a pipe, a device) could block or never end, and
// is refused.
int OpenRegularFileForReading(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::string ReadFileBytesAsText(const std::string& path, std::int64_t offset, std::int64_t count) {
    if (offset < 0 || count <= 0) return {};
    count = std::min(count, kMaxFileBytesCount);
    FileHandle file(OpenRegularFileForReading(path));
    if (file.Get() < 0) return {};
    std::string bytes(static_cast<std::size_t>(count), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(file.Get(), bytes.data() + got, bytes.size() - got, static_cast<off_t>(offset) + got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        got += static_cast<std::size_t>(n);
    }
    return bytes;
}

std::string ReadTextFileLine(const std::string& path, std::int64_t n) {
    if (n < 0) return {};
    FileHandle file(OpenRegularFileForReading(path));
    if (file.Get() < 0) return {};
    std::int64_t lineIndex = 0;
    bool afterCarriageReturn = false;
    std::string line;
    char buffer[65536];
    // Only the first MiB of the file is read, whatever line is asked for: a tag must not make a run read a
    // huge file to its end.
    std::int64_t budget = kMaxFileBytesCount;
    for (;;) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(budget, sizeof buffer));
        const ssize_t got = want == 0 ? 0 : ::read(file.Get(), buffer, want);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return {};
        if (got == 0) return lineIndex == n ? line : std::string();
        budget -= got;
        for (ssize_t k = 0; k < got; ++k) {
            const char c = buffer[k];
            const bool pairedLineFeed = c == '\n' && afterCarriageReturn;
            afterCarriageReturn = c == '\r';
            if (pairedLineFeed) continue;
            if (c == '\n' || c == '\r') {
                if (lineIndex == n) return line;
                ++lineIndex;
            } else if (lineIndex == n && static_cast<std::int64_t>(line.size()) < kMaxFileBytesCount) {
                line.push_back(c);
            }
        }
    }
}

void CopyFolderTree(const std::string& source, const std::string& target, bool newTimeStamps) {
    namespace fs = std::filesystem;
    const fs::path from(source), to(target);
    if (!fs::is_directory(from))
        throw fs::filesystem_error("Source folder not found", from, std::make_error_code(std::errc::not_a_directory));
    // A target inside the source would be copied into itself again and again.
    const fs::path canonicalFrom = fs::weakly_canonical(from), canonicalTo = fs::weakly_canonical(to);
    const auto [fromEnd, toEnd] =
        std::mismatch(canonicalFrom.begin(), canonicalFrom.end(), canonicalTo.begin(), canonicalTo.end());
    if (fromEnd == canonicalFrom.end() || (std::next(fromEnd) == canonicalFrom.end() && fromEnd->empty()))
        throw fs::filesystem_error("Target folder lies inside the source folder", from, to,
                                   std::make_error_code(std::errc::invalid_argument));

    fs::create_directories(to);
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path copy = to / it->path().lexically_relative(from);
        const fs::file_status status = it->symlink_status();
        const fs::file_status existing = fs::symlink_status(copy);
        if (fs::is_symlink(status)) {
            if (fs::exists(existing) && !fs::is_directory(existing)) fs::remove(copy);
            fs::copy_symlink(it->path(), copy);
        } else if (fs::is_directory(status)) {
            fs::create_directories(copy);
        } else if (fs::is_regular_file(status)) {
            // Never write through a link that happens to stand where the copy goes.
            if (fs::is_symlink(existing)) fs::remove(copy);
            fs::copy_file(it->path(), copy, fs::copy_options::overwrite_existing);
            if (!newTimeStamps) {
                struct stat st {};
                if (::lstat(it->path().c_str(), &st) != 0 ||
                    ::utimensat(AT_FDCWD, copy.c_str(), std::array<timespec, 2>{st.st_atim, st.st_mtim}.data(), 0) != 0)
                    throw fs::filesystem_error("Cannot set file times", copy,
                                               std::error_code(errno, std::generic_category()));
            }
        }
    }
}

// ---- Web forms

std::string UrlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '*' || c == '-' || c == '.' ||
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

TDateTime BatchNow = 0;
const TRenInfoList* RunItems = nullptr;
std::uint32_t RunItemCount = 0;

namespace {

// Prefix counts of checked items for one list: counts[n] = checked among the first n items.
struct CheckedCounts {
    const TRenInfoList* List = nullptr;
    std::vector<std::int64_t> Counts;
};
CheckedCounts& RememberedCheckedCounts() {
    static CheckedCounts counts;
    return counts;
}

} // namespace

void RememberCheckedCounts() {
    CheckedCounts& remembered = RememberedCheckedCounts();
    remembered.List = RunItems;
    remembered.Counts.assign(1, 0);
    if (!RunItems) return;
    remembered.Counts.reserve(RunItems->size() + 1);
    for (const auto& item : *RunItems)
        remembered.Counts.push_back(remembered.Counts.back() + (item->Checked ? 1 : 0));
}

void ForgetCheckedCounts() {
    CheckedCounts& remembered = RememberedCheckedCounts();
    remembered.List = nullptr;
    remembered.Counts.clear();
}

std::int64_t CheckedItemsBefore(std::int64_t n) {
    const std::int64_t size = RunItems ? static_cast<std::int64_t>(RunItems->size()) : 0;
    if (n > size) throw std::out_of_range("List index out of bounds (" + std::to_string(n) + ")");
    if (n <= 0) return 0;
    const CheckedCounts& remembered = RememberedCheckedCounts();
    if (remembered.List == RunItems && remembered.Counts.size() == static_cast<std::size_t>(size) + 1)
        return remembered.Counts[static_cast<std::size_t>(n)];
    std::int64_t checked = 0;
    for (std::int64_t i = 0; i < n; ++i)
        if ((*RunItems)[static_cast<std::size_t>(i)]->Checked) ++checked;
    return checked;
}

} // namespace qorv
