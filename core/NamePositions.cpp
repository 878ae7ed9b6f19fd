#include "core/NamePositions.h"

#include "base/Numbers.h"
#include "platform/DateTime.h"
#include "platform/Regex.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace qorv {

namespace {

// The digits of a setting as a signed 32-bit number; IsAllDigits has ruled out signs and blanks already.
int ParseDigits(std::string_view digits) {
    const std::optional<std::int32_t> value = ParseInteger32(digits);
    if (!value) throw EConvertError("'" + std::string(digits) + "' is not a valid integer value");
    return *value;
}

// Positions near the ends of the 32-bit range (a huge start plus a huge number) stay at the end of the range
// instead of wrapping round to a position that looks valid.
int Clamp(std::int64_t value) {
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::vector<char32_t> CodePoints(std::string_view text, bool lowerCase) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t cp = Utf8Next(text, pos);
        out.push_back(lowerCase ? UnicodeLower(cp) : cp);
    }
    return out;
}

std::string_view QuotesRemovedFromLongSetting(std::string_view setting, std::string& storage) {
    if (setting.size() < 2) return setting;
    storage = StripQuotes(setting);
    return storage;
}

} // namespace

std::string StripQuotes(std::string_view text) {
    if (text.empty()) return {};
    const char first = text.front();
    if ((first == '\'' || first == '"') && text.back() == first)
        return std::string(text.size() < 2 ? std::string_view() : text.substr(1, text.size() - 2));
    return std::string(text);
}

int FindTextPosition(std::string_view name, std::string_view setting, int start, bool asCount) {
    start = std::max(start, 1);
    if (IsAllDigits(setting)) {
        const int number = ParseDigits(setting);
        return asCount ? number : Clamp(std::int64_t{start} + number - 1);
    }
    std::string storage;
    const std::string_view text = QuotesRemovedFromLongSetting(setting, storage);
    // Compared character by character after simple lower-casing, so characters whose lower-case form has
    // another byte length still line up with their positions in the name.
    const std::vector<char32_t> haystack = CodePoints(name, true);
    const std::vector<char32_t> needle = CodePoints(text, true);
    const std::size_t from = static_cast<std::size_t>(start) - 1;
    if (needle.empty() || from >= haystack.size()) return 0;
    const auto found =
        std::search(haystack.begin() + static_cast<std::ptrdiff_t>(from), haystack.end(), needle.begin(), needle.end());
    if (found == haystack.end()) return 0;
    const std::int64_t position = (found - haystack.begin()) + 1;
    return Clamp(asCount ? position - start : position + static_cast<std::int64_t>(needle.size()));
}

int FindTextPositionFromEnd(std::string_view name, std::string_view setting, int start, bool asCount) {
    if (IsAllDigits(setting)) {
        const int number = ParseDigits(setting);
        return asCount ? number : Clamp(std::int64_t{start} - number + 1);
    }
    std::string storage;
    const std::string_view text = QuotesRemovedFromLongSetting(setting, storage);
    const std::vector<char32_t> haystack = CodePoints(name, false);
    const std::vector<char32_t> needle = CodePoints(text, false);
    int position = 0;
    // The occurrence must end at or before character `start`: its first character's index is at most
    // start - length (0-based) and it must fit in the name.
    const std::int64_t lastFirst =
        std::min<std::int64_t>(std::int64_t{start}, static_cast<std::int64_t>(haystack.size())) -
        static_cast<std::int64_t>(needle.size());
    if (!needle.empty()) {
        for (std::int64_t i = lastFirst; i >= 0; --i) {
            if (std::equal(needle.begin(), needle.end(), haystack.begin() + i)) {
                position = static_cast<int>(i + 1);
                break;
            }
        }
    }
    return asCount ? Clamp(std::int64_t{start} - position) : position;
}

int FindRegexPosition(std::string_view name, std::string_view setting, int start, bool asCount) {
    start = std::max(start, 1);
    if (IsAllDigits(setting)) {
        const int number = ParseDigits(setting);
        return asCount ? number : Clamp(std::int64_t{start} + number - 1);
    }
    const std::string expression = StripQuotes(setting);
    if (expression.empty()) return 0;
    RegExpr regex(expression);
    regex.SetModifierI(true);
    // The expression searches bytes, but what it finds is told in characters as the other finders tell it: the
    // methods cut and insert at these positions, and a byte position would split a multi-byte character.
    const std::string_view part = name.substr(Utf8ByteOffset(name, static_cast<std::size_t>(start) - 1));
    if (!regex.Exec(part)) return 0;
    const auto matchStart = static_cast<std::size_t>(regex.MatchPos(0) - 1);
    const auto matchEnd = matchStart + static_cast<std::size_t>(regex.MatchLen(0));
    if (asCount) return Clamp(static_cast<std::int64_t>(Utf8Length(part.substr(0, matchStart))));
    return Clamp(static_cast<std::int64_t>(Utf8Length(part.substr(0, matchEnd))) + 1);
}

} // namespace qorv
