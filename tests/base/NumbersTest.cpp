/*
 * Checks the number helpers against tables of inputs and results: digit counting in a base, the
 * all-digits test, letter numbering both ways, zero padding and integer parsing. Each parsing row
 * runs through both the 64-bit ParseInteger and the 32-bit ParseInteger32, so one table shows
 * where the two ranges part. Letter numbering is also checked as a round trip over the first 19999
 * numbers and for clamping on very long inputs.
 */
#include "base/Numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace qorv {
namespace {

TEST(Numbers, DigitCountAndIsAllDigits) {
    // Zero still counts as one digit; in base 16, 255 is FF (two digits) and 256 is 100 (three),
    // so the count steps up exactly at each power of the base.
    EXPECT_EQ(DigitCount(0, 10), 1);
    EXPECT_EQ(DigitCount(9, 10), 1);
    EXPECT_EQ(DigitCount(10, 10), 2);
    EXPECT_EQ(DigitCount(4294967295u, 10), 10);
    EXPECT_EQ(DigitCount(255, 16), 2);
    EXPECT_EQ(DigitCount(256, 16), 3);

    EXPECT_TRUE(IsAllDigits("0123456789"));
    // The empty string fails, and so does any blank or sign, so only a run of one or more 0 to 9
    // passes.
    EXPECT_FALSE(IsAllDigits(""));
    EXPECT_FALSE(IsAllDigits("12a"));
    EXPECT_FALSE(IsAllDigits(" 1"));
    EXPECT_FALSE(IsAllDigits("-1"));
}

TEST(Numbers, LetterNumberingBothWays) {
    // Letters count from A = 1 with no zero digit: 27 is 1*26 + 1, read as AA, and 702 is 26*26 +
    // 26, read as ZZ, so 703 is the first three-letter number; zero and negatives give the empty
    // string.
    const std::vector<std::pair<std::int64_t, std::string>> rows = {{1, "A"},    {26, "Z"},    {27, "AA"}, {28, "AB"},
                                                                    {702, "ZZ"}, {703, "AAA"}, {0, ""},    {-5, ""}};
    for (const auto& [number, letters] : rows) {
        EXPECT_EQ(NumberToLetters(number, false), letters) << number;
        // The reverse is checked only for positive numbers, since the empty string reads back as
        // 0.
        if (number > 0) {
            EXPECT_EQ(LettersToNumber(letters, false), number) << letters;
        }
    }
    EXPECT_EQ(NumberToLetters(28, true), "ab");
    for (std::int64_t n = 1; n < 20000; ++n) {
        ASSERT_EQ(LettersToNumber(NumberToLetters(n, true), true), n);
        ASSERT_EQ(LettersToNumber(NumberToLetters(n, false), false), n);
    }

    EXPECT_EQ(LettersToNumber("A A1", false), 27); // digits and blanks are skipped
    // Each letter is worth its distance from A (or from a when lower case is asked) plus one: 'a'
    // - 'A' + 1 = 97 - 65 + 1 = 33, and 'A' - 'a' + 1 = -31.
    EXPECT_EQ(LettersToNumber("a", false), 33);    // a letter of the other case counts outside 1 to 26
    EXPECT_EQ(LettersToNumber("A", true), -31);
    EXPECT_EQ(LettersToNumber("", false), 0);
}

TEST(Numbers, LettersToNumberSaturatesInsteadOfOverflowing) {
    // Forty letters exceed the 64-bit range: Z keeps pushing upward to the maximum, and A read as
    // lower case, worth -31 each, pushes down to the minimum.
    EXPECT_EQ(LettersToNumber(std::string(40, 'Z'), false), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(LettersToNumber(std::string(40, 'A'), true), std::numeric_limits<std::int64_t>::min());
}

// One table for every syntax the readers use: plain (settings of a name position, metadata integers with
// blanks), the lenient signs of the settings file and method lists, and fixed-position fields.
TEST(Numbers, PaddedNumberPutsTheSignBeforeTheZeros) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    // Width counts digits only and the sign goes in front of the zeros, so -5 at width 3 is -005;
    // a width of zero or less, or one the digits already fill, changes nothing. The smallest
    // 64-bit value has 19 digits, so width 21 adds two zeros.
    const std::tuple<std::int64_t, int, std::string> cases[] = {
        {7, 3, "007"},
        {-5, 3, "-005"},
        {1234, 3, "1234"},
        {42, 0, "42"},
        {42, -4, "42"},
        {0, 2, "00"},
        {kMin, 21, "-009223372036854775808"},
    };
    for (const auto& [value, width, expected] : cases)
        EXPECT_EQ(PaddedNumber(value, width), expected) << value << " " << width;
}

TEST(Numbers, ParseIntegerTable) {
    // lenient also takes a plus followed by a minus, as in +-5; blanks skips spaces and tabs
    // before the sign; field skips only spaces and refuses every sign.
    const TIntegerSyntax plain;
    const TIntegerSyntax lenient{.Signs = TSignRule::PlusThenMinus};
    const TIntegerSyntax blanks{.LeadingBlanks = " \t"};
    const TIntegerSyntax field{.LeadingBlanks = " ", .Signs = TSignRule::None};
    using Wide = std::optional<std::int64_t>;
    using Narrow = std::optional<std::int32_t>;
    const std::nullopt_t none = std::nullopt;
    struct Row {
        std::string Text;
        TIntegerSyntax Syntax;
        Wide Expected64;
        Narrow Expected32;
    };
    // No syntax takes trailing blanks, letters, a point or a hex prefix, and out-of-range text
    // gives nullopt instead of a wrapped value: 2147483648 fits 64 bits but not 32.
    const std::vector<Row> rows = {
        {"0", plain, 0, 0},
        {"42", plain, 42, 42},
        {"007", plain, 7, 7},
        {"-5", plain, -5, -5},
        {"+5", plain, 5, 5},
        {"-0", plain, 0, 0},
        {"+-5", plain, none, none},
        {"-+5", plain, none, none},
        {"++5", plain, none, none},
        {"--5", plain, none, none},
        {"", plain, none, none},
        {"+", plain, none, none},
        {"-", plain, none, none},
        {" 5", plain, none, none},
        {"5 ", plain, none, none},
        {"5a", plain, none, none},
        {"1.5", plain, none, none},
        {"0x10", plain, none, none},
        {"2147483647", plain, 2147483647, 2147483647},
        {"2147483648", plain, 2147483648, none},
        {"-2147483648", plain, -2147483648LL, std::numeric_limits<std::int32_t>::min()},
        {"-2147483649", plain, -2147483649LL, none},
        {"9223372036854775807", plain, std::numeric_limits<std::int64_t>::max(), none},
        {"9223372036854775808", plain, none, none},
        {"-9223372036854775808", plain, std::numeric_limits<std::int64_t>::min(), none},
        {"99999999999999999999999", plain, none, none},

        {"+-5", lenient, -5, -5},
        {"+5", lenient, 5, 5},
        {"-5", lenient, -5, -5},
        {"+-2147483648", lenient, -2147483648LL, std::numeric_limits<std::int32_t>::min()},
        {"++5", lenient, none, none},
        {"-+5", lenient, none, none},
        {"+", lenient, none, none},
        {"+-", lenient, none, none},
        {" 5", lenient, none, none},

        {" \t 5", blanks, 5, 5},
        {"\t-5", blanks, -5, -5},
        {" +5", blanks, 5, 5},
        {" +-5", blanks, none, none},
        {"  ", blanks, none, none},
        {"5 ", blanks, none, none},
        {"\n5", blanks, none, none},

        {"  12", field, 12, 12},
        {"12", field, 12, 12},
        {"-1", field, none, none},
        {"+1", field, none, none},
        {"   ", field, none, none},
        {"1 ", field, none, none},
        {"\t1", field, none, none},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ParseInteger(row.Text, row.Syntax), row.Expected64) << "'" << row.Text << "'";
        EXPECT_EQ(ParseInteger32(row.Text, row.Syntax), row.Expected32) << "'" << row.Text << "'";
    }
    // ParseNumberPart takes a leading blank but refuses a sign, as the field rows do.
    EXPECT_EQ(ParseNumberPart(" 7"), 7);
    EXPECT_EQ(ParseNumberPart("-7"), std::nullopt);
}

} // namespace
} // namespace qorv
