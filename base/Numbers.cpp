/*
 * Small number helpers: digit counts, bijective base-26 letter numbering in both directions,
 * zero-padded decimal text, and the one decimal integer reader. ParseInteger, ParseInteger32 and
 * ParseNumberPart all go through ParseDecimal. It removes the allowed leading blanks, applies the
 * sign rule, and hands the rest to std::from_chars, which must use up the whole text. SliceAt and
 * ParseNumberPart are used together: SliceAt cuts a 1-based field out of a text, and
 * ParseNumberPart reads it with blanks allowed and no sign.
 */
#include "base/Numbers.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>

namespace qorv {

int DigitCount(std::uint32_t value, int base) {
    if (base < 2) throw std::invalid_argument("DigitCount needs a base of 2 or more");
    int count = 1;
    // Divides until a single digit is left, counting each division: 255 in base 16 goes 255 to 15,
    // giving a count of 2.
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
    // Bijective base 26 has no zero digit, so 1 is taken off before each step. For 28, (27 % 26)
    // is 1, giving 'B', and n becomes 27 / 26 = 1, giving 'A'. Reversed, that is "AB".
    while (n > 0) {
        letters.push_back(static_cast<char>(first + (n - 1) % 26));
        n = (n - 1) / 26;
    }
    std::reverse(letters.begin(), letters.end());
    return letters;
}

std::string PaddedNumber(std::int64_t value, int width) {
    const bool negative = value < 0;
    // Through the unsigned form so the most negative number has a magnitude too.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    // The max keeps a negative width from being cast to a huge size_t.
    if (digits.size() < static_cast<std::size_t>(std::max(width, 0)))
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

std::int64_t LettersToNumber(std::string_view text, bool lowerCase) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const int first = lowerCase ? 'a' : 'A';
    std::int64_t result = 0;
    for (const char c : text) {
        // Each letter multiplies the total by 26 and adds its digit. A letter of the other case
        // gives a digit outside 1 to 26 ('A' read as lower case gives -31), so the total can go
        // below zero.
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) continue;
        const std::int64_t digit = c - first + 1;
        std::int64_t next;
        // On overflow the builtins still store the wrapped value, so the result is replaced by the
        // limit on the side the value was moving toward.
        if (__builtin_mul_overflow(result, 26, &next)) next = result < 0 ? kMin : kMax;
        if (__builtin_add_overflow(next, digit, &result)) result = digit < 0 ? kMin : kMax;
    }
    return result;
}

namespace {

template <typename Integer> std::optional<Integer> ParseDecimal(std::string_view text, const TIntegerSyntax& syntax) {
    // Blanks are skipped only before the sign, so "+ 5" reaches from_chars with a blank in front
    // and fails.
    while (!text.empty() && syntax.LeadingBlanks.find(text.front()) != std::string_view::npos)
        text.remove_prefix(1);
    // Under PlusOrMinus a "+" followed by "-" is refused here. Under PlusThenMinus the "-" is left
    // for from_chars, so "+-5" reads as -5.
    if (syntax.Signs != TSignRule::None && !text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (syntax.Signs == TSignRule::PlusOrMinus && !text.empty() && text.front() == '-') return std::nullopt;
    }
    // from_chars itself takes a "-" and nothing else in front of the digits.
    if (syntax.Signs == TSignRule::None && !text.empty() && text.front() == '-') return std::nullopt;
    Integer value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports a value outside the type's range as an error, and bytes left after the
    // digits also fail: "12a" gives nullopt.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

std::optional<std::int64_t> ParseInteger(std::string_view text, const TIntegerSyntax& syntax) {
    return ParseDecimal<std::int64_t>(text, syntax);
}

std::optional<std::int32_t> ParseInteger32(std::string_view text, const TIntegerSyntax& syntax) {
    return ParseDecimal<std::int32_t>(text, syntax);
}

// ---- Fixed-position fields

std::optional<int> ParseNumberPart(std::string_view text) {
    // Reads the date and "yyyymmdd" fields: " 5" reads as 5, while "+5" and "-5" are refused.
    return ParseInteger32(text, {.LeadingBlanks = " ", .Signs = TSignRule::None});
}

// The bytes from 1-based position `start`, `count` long, clamped to the text.
std::string_view SliceAt(std::string_view text, std::size_t start, std::size_t count) {
    // A start of 0 wraps in the subtraction and so also gives an empty view; substr clamps count
    // to the bytes that remain.
    if (start - 1 >= text.size()) return {};
    return text.substr(start - 1, count);
}

} // namespace qorv
