// Small number routines shared by the text helpers: digit tests and counts, letter numbering, zero-padded
// numbers, the one reader of decimal integers, and the reading of fixed-position number fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qorv {

inline bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number of digits of value in base (2 or more); 1 for 0.
int DigitCount(std::uint32_t value, int base);
// True when text is not empty and every byte is 0 to 9.
bool IsAllDigits(std::string_view text);

// Bijective base 26: 1 gives A, 26 Z, 27 AA, 703 AAA; n of 0 or less gives an empty text.
std::string NumberToLetters(std::int64_t n, bool lowerCase);
// The reverse: every byte A to Z or a to z counts (other bytes are skipped) as its distance from a (lowerCase)
// or A, plus 1, so a letter of the other case counts outside 1 to 26 ("a" read as upper case counts 33).
// Saturates at the limits of a signed 64-bit number.
std::int64_t LettersToNumber(std::string_view text, bool lowerCase);

// value in decimal with at least width digits, zeros in front and a minus sign before them: -5 with width 3 is
// "-005". A width of 0 or less gives the plain number.
std::string PaddedNumber(std::int64_t value, int width);

// Which signs may stand before the digits of a decimal integer.
enum class TSignRule {
    None,        // digits only
    PlusOrMinus, // one "+" or "-"
    // One "+" or "-", and a "+" may also stand before the "-" ("+-5" reads as -5): the settings file and the
    // method lists have always been read so, and their numbers must keep their meaning.
    PlusThenMinus,
};

// How the texts of one source write their integers.
struct TIntegerSyntax {
    std::string_view LeadingBlanks = {}; // bytes skipped in front of the sign
    TSignRule Signs = TSignRule::PlusOrMinus;
};

// The whole text as a decimal integer: leading blanks as the syntax allows, then its signs, then one or more
// digits 0 to 9 and nothing after them. nullopt for anything else and for a number outside the type's range.
std::optional<std::int64_t> ParseInteger(std::string_view text, const TIntegerSyntax& syntax = {});
std::optional<std::int32_t> ParseInteger32(std::string_view text, const TIntegerSyntax& syntax = {});

// A decimal number with optional leading blanks and nothing else; nullopt otherwise.
std::optional<int> ParseNumberPart(std::string_view text);
// The bytes from 1-based position `start`, `count` long, clamped to the text.
std::string_view SliceAt(std::string_view text, std::size_t start, std::size_t count);

} // namespace qorv
