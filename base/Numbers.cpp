#include "base/Numbers.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>

namespace qorv {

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
    return !text.empty() && std::all_of(text.begin(), text.end(), IsAsciiDigit);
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

// A decimal number with optional leading blanks and nothing else; nullopt otherwise.
std::optional<int> ParseNumberPart(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (text.empty() || !std::all_of(text.begin(), text.end(), IsAsciiDigit)) return std::nullopt;
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc()) return std::nullopt;
    return value;
}

// The bytes from 1-based position `start`, `count` long, clamped to the text.
std::string_view SliceAt(std::string_view text, std::size_t start, std::size_t count) {
    if (start - 1 >= text.size()) return {};
    return text.substr(start - 1, count);
}

} // namespace qorv
