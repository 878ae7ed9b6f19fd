/*
 * Unit tests for the base text, number, date and file helpers, mostly driven by tables of input
 * and expected result. NaturalCompare is checked row by row in both directions, and for
 * antisymmetry and transitivity over random names. It is also checked against
 * AppendNaturalSortKey, whose byte keys must order every pair the same way. Date parsing that
 * depends on the local zone runs in a fixture that pins TZ and restores it, and the file tests
 * work inside a test::TempDir folder.
 */
#include "base/DateTexts.h"
#include "base/NameTexts.h"
#include "base/NaturalOrder.h"
#include "base/Numbers.h"
#include "base/TextEdits.h"
#include "base/ValueTexts.h"
#include "platform/FileReads.h"

#include "support/RandomNames.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace qorv {
namespace {

// Reduces a comparison result to -1, 0 or 1, since only its sign is checked: 7 gives 1 - 0 = 1,
// and -3 gives 0 - 1 = -1.
int Sign(int value) {
    return (value > 0) - (value < 0);
}

// ---- Natural comparison

struct CompareRow {
    std::string A, B;
    int Expected; // sign of NaturalCompare(A, B)
};

TEST(StuffNaturalCompare, OrdersTableRowsBothWays) {
    // Twenty-four zeros make digit runs of 25 and 26 digits, beyond any 64-bit value.
    const std::string zeros24(24, '0');
    const std::vector<CompareRow> rows = {
        {"img2", "img10", -1},
        {"img9", "img10", -1},
        {"a01", "a1", 0},
        {"x2y9", "x2y10", -1},
        {"file10", "File9", -1}, // letter case before the numbers decides
        {"file9", "file10", -1},
        {"File9", "File10", -1},
        {"abc", "abc1", -1},
        {"aab", "a_b", -1}, // letters compare as upper case, and "_" lies above them
        {"abc", "ABD", -1},
        {"Abc", "abd", -1},
        {"ab1", "ab-", 1},  // "-" sorts below digits
        {"ab1", "abc", -1}, // digits sort below letters
        {"", "", 0},
        {"", "a", -1},
        {"", "1", -1},
        {"007", "7", 0},
        {"a1b2", "a01b02", 0},
        {"a1", "a1b", -1},
        {"IMG_0041.jpg", "IMG_0042.jpg", -1}, // numbers of one width: the first differing digit decides
        {"x10b", "x09c", 1},
        // Digit runs too long for 64 bits: plain comparison of the rest decides ("1..." before "9...").
        {"n9" + zeros24, "n10" + zeros24, 1},                 // 25 digits against 26
        {"n9300000000000000000", "n10000000000000000000", 1}, // 19 digits above the largest signed 64-bit value
        {"n9223372036854775807", "n10", 1},                   // the largest value itself still counts as a number
        {"n9223372036854775807", "n9223372036854775808", -1}, // a number sorts before a run that does not fit
    };
    // Each row is checked in both orders, so a comparison that is not antisymmetric fails even
    // when one direction matches.
    for (const auto& row : rows) {
        EXPECT_EQ(Sign(NaturalCompare(row.A, row.B)), row.Expected) << row.A << " vs " << row.B;
        EXPECT_EQ(Sign(NaturalCompare(row.B, row.A)), -row.Expected) << row.B << " vs " << row.A;
    }
}

TEST(StuffNaturalCompare, CaseVariantsSortAsOneConsistentSequence) {
    std::vector<std::string> names = {"File10", "x10", "file9", "X10", "File9", "x9", "file10", "X9"};
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return NaturalCompare(a, b) < 0; });
    // Letters folded to upper case decide first, so all f-names precede all x-names. Lower case
    // then precedes upper case before the numbers are weighed, and only then does 9 precede 10.
    EXPECT_EQ(names, (std::vector<std::string>{"file9", "file10", "File9", "File10", "x9", "x10", "X9", "X10"}));
}

// Random names over a small alphabet that mixes letter case, a byte above the letters, bytes around the digits
// and digit runs of every kind must never meet a pair or triple that breaks the order.
TEST(StuffNaturalCompare, IsAStrictWeakOrderOverRandomNames) {
    const std::vector<std::string> pieces = {"a",
                                             "A",
                                             "b",
                                             "_",
                                             "-",
                                             "0",
                                             "1",
                                             "9",
                                             "01",
                                             "10",
                                             "x",
                                             "X9",
                                             "123456789012345678901234",
                                             "9300000000000000000"};
    // Hand-picked names with case variants, leading zeros and the empty string go in ahead of the
    // random ones.
    std::vector<std::string> names = {"x9", "x10", "X10", "X9", "a01", "a1", "A1", "file10", "File9", ""};
    test::AddRandomNames(names, 90, pieces, 20240607, 4);
    // Checks every pair reversed and, for every chain a <= b <= c, that a <= c. Pairs with a > b
    // are skipped because they start no chain, and ASSERT stops at the first broken case.
    for (const auto& a : names)
        for (const auto& b : names) {
            const int ab = NaturalCompare(a, b);
            ASSERT_EQ(Sign(ab), -Sign(NaturalCompare(b, a))) << a << " / " << b;
            if (ab > 0) continue;
            for (const auto& c : names) {
                if (NaturalCompare(b, c) <= 0) {
                    ASSERT_LE(NaturalCompare(a, c), 0) << a << " <= " << b << " <= " << c;
                }
            }
        }
}

// Sorting by keys must give the order of NaturalCompare: every pair of the random names and of the table's
// hard cases compares by its keys as it does itself.
TEST(StuffNaturalCompare, SortKeysOrderAsTheComparisonDoes) {
    // Adds to the first test's alphabet: the bytes on either side of the digits ('/' and ':'),
    // 0x7f, 0xff and a two-byte sequence above 0x7f, the largest signed 64-bit value and the run
    // one above it, and a long zero-padded 1.
    const std::vector<std::string> pieces = {"a",
                                             "A",
                                             "b",
                                             "_",
                                             "-",
                                             "/",
                                             ":",
                                             "\x7f",
                                             "\xff",
                                             "\xc3\xa9",
                                             "0",
                                             "1",
                                             "9",
                                             "01",
                                             "10",
                                             "x",
                                             "X9",
                                             "123456789012345678901234",
                                             "9223372036854775807",
                                             "9223372036854775808",
                                             "00000000000000000000001"};
    std::vector<std::string> names = {"",    "0",   "a",   "A",   "a0",   "a00",    "a1",    "a01",  "A1",   "a1b",
                                      "a1B", "a_b", "aab", "abc", "abc1", "file10", "File9", "x2y9", "x2y10"};
    test::AddRandomNames(names, 400, pieces, 20261212, 5);
    // Each key is written into its own empty string, so nothing before it takes part in the byte
    // comparison.
    std::vector<std::string> keys;
    for (const std::string& name : names) {
        keys.emplace_back();
        AppendNaturalSortKey(name, keys.back());
    }
    // std::string::compare orders the keys by byte value as unsigned char. Its sign must equal
    // NaturalCompare's for every ordered pair, which is what makes sorting by keys agree with
    // sorting by the comparison.
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = 0; j < names.size(); ++j)
            ASSERT_EQ(Sign(keys[i].compare(keys[j])), Sign(NaturalCompare(names[i], names[j])))
                << names[i] << " / " << names[j];
}

// Short digit runs between letters make the longest keys (letters folded to upper case, then their case); a key
// is appended after what the text already holds.
TEST(StuffNaturalCompare, LongestKeysAreWrittenWhole) {
    // Every "a1" adds the same twelve bytes, so fifty of them add 600 bytes after the untouched
    // prefix.
    const std::string one{'A', '0', static_cast<char>(255 - 'a'), '\0', 0, 0, 0, 0, 0, 0, 0, 1};
    std::string expected = "prefix";
    std::string text;
    for (int i = 0; i < 50; ++i) {
        expected += one;
        text += "a1";
    }
    std::string key = "prefix";
    AppendNaturalSortKey(text, key);
    EXPECT_EQ(key, expected);

    // A lone "1" appends ten bytes after "p", two fewer than each "a1" above.
    key = "p";
    AppendNaturalSortKey("1", key);
    EXPECT_EQ(key, (std::string{'p', '0', '\0', 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST(StuffNaturalCompare, StringsComparesListEntries) {
    const std::vector<std::string> list = {"b10", "b9"};
    // Entries are picked by index: "b10" against "b9" compares 10 with 9 and is positive, and an
    // entry against itself gives 0.
    EXPECT_GT(NaturalCompareStrings(list, 0, 1), 0);
    EXPECT_EQ(NaturalCompareStrings(list, 1, 1), 0);
}

// ---- Counting and numbering

TEST(StuffNumbers, DigitCountAndIsAllDigits) {
    // Zero counts as one digit, and the base changes the count: 255 is FF in base 16 (two digits),
    // while 256 is 100 (three).
    EXPECT_EQ(DigitCount(0, 10), 1);
    EXPECT_EQ(DigitCount(9, 10), 1);
    EXPECT_EQ(DigitCount(10, 10), 2);
    EXPECT_EQ(DigitCount(4294967295u, 10), 10);
    EXPECT_EQ(DigitCount(255, 16), 2);
    EXPECT_EQ(DigitCount(256, 16), 3);

    // Only a non-empty run of 0 to 9 qualifies; a sign, a blank or an empty text fails.
    EXPECT_TRUE(IsAllDigits("0123456789"));
    EXPECT_FALSE(IsAllDigits(""));
    EXPECT_FALSE(IsAllDigits("12a"));
    EXPECT_FALSE(IsAllDigits(" 1"));
    EXPECT_FALSE(IsAllDigits("-1"));
}

TEST(StuffNumbers, LetterNumberingBothWays) {
    // Bijective base 26: 27 = 1 * 26 + 1 gives AA, 702 = 26 * 26 + 26 gives ZZ, and 703 rolls over
    // to AAA. Numbers below 1 have no letters, so they skip the reverse check.
    const std::vector<std::pair<std::int64_t, std::string>> rows = {{1, "A"},    {26, "Z"},    {27, "AA"}, {28, "AB"},
                                                                    {702, "ZZ"}, {703, "AAA"}, {0, ""},    {-5, ""}};
    for (const auto& [number, letters] : rows) {
        EXPECT_EQ(NumberToLetters(number, false), letters) << number;
        if (number > 0) {
            EXPECT_EQ(LettersToNumber(letters, false), number) << letters;
        }
    }
    EXPECT_EQ(NumberToLetters(28, true), "ab");
    // Round trips in both cases up to 19999 cover the one-, two- and three-letter ranges and the
    // first four-letter names.
    for (std::int64_t n = 1; n < 20000; ++n) {
        ASSERT_EQ(LettersToNumber(NumberToLetters(n, true), true), n);
        ASSERT_EQ(LettersToNumber(NumberToLetters(n, false), false), n);
    }

    EXPECT_EQ(LettersToNumber("A A1", false), 27); // digits and blanks are skipped
    // Each letter counts as its distance from the expected case's A, plus one: 'a' - 'A' + 1 = 97
    // - 65 + 1 = 33, and with lower case expected, 'A' - 'a' + 1 = -31.
    EXPECT_EQ(LettersToNumber("a", false), 33);    // a letter of the other case counts outside 1 to 26
    EXPECT_EQ(LettersToNumber("A", true), -31);
    EXPECT_EQ(LettersToNumber("", false), 0);
}

TEST(StuffNumbers, LettersToNumberSaturatesInsteadOfOverflowing) {
    // Forty Z would be near 26^40, far past 64 bits, so the result stops at the largest value.
    // Forty A read as lower case (-31 each) stop at the smallest.
    EXPECT_EQ(LettersToNumber(std::string(40, 'Z'), false), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(LettersToNumber(std::string(40, 'A'), true), std::numeric_limits<std::int64_t>::min());
}

// ---- Sizes, durations, versions

TEST(StuffSizes, FileSizeTextTable) {
    // Sizes below 1024 stay in bytes, and each unit is 1024 times the one before, shown with one
    // decimal. So 1048575 bytes (1023.999 kb) rounds to 1024.0 kb rather than moving on to mb.
    const std::vector<std::pair<std::int64_t, std::string>> rows = {
        {0, "0 b"},
        {1023, "1023 b"},
        {1024, "1.0 kb"},
        {1536, "1.5 kb"},
        {1048575, "1024.0 kb"},
        {1048576, "1.0 mb"},
        {1073741824, "1.0 gb"},
        {1099511627776, "1.0 tb"},
        {5 * 1099511627776 / 2, "2.5 tb"},
    };
    for (const auto& [size, text] : rows)
        EXPECT_EQ(FileSizeText(size), text) << size;
}

TEST(StuffSizes, ScaledSizesByUnit) {
    // The unit picks the power of 1024 to divide by; 3145728 is 3 * 1048576. Units 0 and 7 leave
    // the size unscaled.
    EXPECT_DOUBLE_EQ(ScaleFileSize(1536, 1), 1.5);
    EXPECT_DOUBLE_EQ(ScaleFileSize(3145728, 2), 3.0);
    EXPECT_DOUBLE_EQ(ScaleFileSize(1536, 0), 1536.0);
    EXPECT_DOUBLE_EQ(ScaleFileSize(1536, 7), 1536.0);
    // One decimal is shown, also for the unscaled 1000.
    EXPECT_EQ(FormatScaledSize(1536, 1), "1.5");
    EXPECT_EQ(FormatScaledSize(1000, 0), "1000.0");
}

TEST(StuffDurations, SplitAndText) {
    // 3723999 ms drops its 999 ms to 3723 s, which is 1 h, 2 min and 3 s. A negative input keeps
    // its sign in every part.
    const SplitDuration d = SplitMilliseconds(3723999);
    EXPECT_EQ(d.Hours, 1);
    EXPECT_EQ(d.Minutes, 2);
    EXPECT_EQ(d.Seconds, 3);
    const SplitDuration negative = SplitMilliseconds(-3723000);
    EXPECT_EQ(negative.Hours, -1);
    EXPECT_EQ(negative.Minutes, -2);
    EXPECT_EQ(negative.Seconds, -3);

    struct Row {
        int H, M, S;
        std::string Text;
    };
    // The first shown unit is the largest non-zero one and takes an s when above 1. Every smaller
    // unit follows it, even at 0, and stays singular. A zero duration gives an empty text.
    const std::vector<Row> rows = {
        {0, 0, 45, "45secs"},
        {0, 2, 5, "2mins, 5sec"},
        {1, 0, 0, "1hr, 0min, 0sec"},
        {2, 3, 1, "2hrs, 3min, 1sec"},
        {0, 0, 0, ""},
        {0, 1, 0, "1min, 0sec"},
        {0, 0, 1, "1sec"},
        {0, 12, 30, "12mins, 30sec"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(DurationText(row.H, row.M, row.S), row.Text) << row.H << " " << row.M << " " << row.S;
}

TEST(StuffVersions, VersionToTextTable) {
    // The number reads from the left as major, then two digits each for minor and patch, and the
    // last two digits are ignored. So 4050300 gives 4.05.3, a zero patch is left out, and 4190099
    // is 4.19.
    const std::vector<std::pair<int, std::string>> rows = {
        {4190000, "4.19"}, {4190100, "4.19.1"},    {4050300, "4.05.3"},  {4190099, "4.19"},
        {1000000, "1.00"}, {12345678, "12.34.56"}, {4191200, "4.19.12"},
    };
    for (const auto& [version, text] : rows)
        EXPECT_EQ(VersionToText(version), text) << version;
    // 999999 and 0, below a major of 1, throw.
    EXPECT_THROW(VersionToText(999999), EConvertError);
    EXPECT_THROW(VersionToText(0), EConvertError);
}

// ---- Dates

TDateTime At(int y, int mo, int d, int h, int mi, int s) {
    // Builds the expected date-times from parts, with zero milliseconds.
    return EncodeDateTime(DateTimeParts{y, mo, d, h, mi, s, 0});
}

TEST(StuffDates, IsoFormatAndParse) {
    const TDateTime value = At(2021, 5, 6, 10, 11, 12);
    EXPECT_EQ(FormatIsoDateTime(value), "2021-05-06 10:11:12");
    EXPECT_EQ(FormatDisplayDateTime(value), "2021-05-06 10:11:12");
    EXPECT_DOUBLE_EQ(ParseIsoDateTime("2021-05-06 10:11:12"), value);
    EXPECT_DOUBLE_EQ(ParseIsoDateTime("2021/05/06T10-11-12"), value); // the bytes between are not checked
    // Texts shorter or longer than the full 19-character form give 0, while a bad digit or an
    // impossible date throws.
    EXPECT_EQ(ParseIsoDateTime("2021-05-06 10:11"), 0);
    EXPECT_EQ(ParseIsoDateTime("2021-05-06 10:11:12Z"), 0);
    EXPECT_THROW(ParseIsoDateTime("2021-05-06 1x:11:12"), EConvertError);
    EXPECT_THROW(ParseIsoDateTime("2021-02-30 10:11:12"), EConvertError);
}

TEST(StuffDates, YyyyMmDd) {
    // Only the date part is written, so 23:59 is dropped.
    EXPECT_EQ(DateToYYYYMMDD(At(2024, 2, 9, 23, 59, 0)), "20240209");
    EXPECT_DOUBLE_EQ(YYYYMMDDToDate("20240209"), At(2024, 2, 9, 0, 0, 0));
    EXPECT_THROW(YYYYMMDDToDate("2024020"), EConvertError) << "a missing day byte reads as 0";
    EXPECT_THROW(YYYYMMDDToDate("20241301"), EConvertError);
    EXPECT_THROW(YYYYMMDDToDate("2024ab09"), EConvertError);
    EXPECT_DOUBLE_EQ(YYYYMMDDToDateDef("", 42), 42);
    EXPECT_DOUBLE_EQ(YYYYMMDDToDateDef("20240209", 42), At(2024, 2, 9, 0, 0, 0));
}

// Sets TZ for one test and puts the previous zone back afterwards.
class StuffMetaDates : public testing::Test {
protected:
    // Berlin time fixes the offsets the expected values rely on (+2 in summer, +1 in winter);
    // tzset makes the C library reread TZ after setenv.
    void SetUp() override {
        if (const char* old = std::getenv("TZ")) oldZone_ = old;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    void TearDown() override {
        if (oldZone_)
            setenv("TZ", oldZone_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was unset, so TearDown unsets it again instead of setting an empty zone.
    std::optional<std::string> oldZone_;
};

TEST_F(StuffMetaDates, ParsesLocalAndUniversalForms) {
    struct Row {
        std::string Text;
        TDateTime Expected;
    };
    // The universal marker is accepted in either case, with or without a blank, and its offset
    // carries across day and year: 23:30 on 31 December plus one hour is 00:30 in the next year.
    // Each failing row expects 0 rather than an exception.
    const std::vector<Row> rows = {
        {"2021:05:06 10:11:12", At(2021, 5, 6, 10, 11, 12)},
        {"2021-05-06T10:11:12+02:00", At(2021, 5, 6, 10, 11, 12)}, // the zone suffix is ignored
        {"  2021:05:06 10:11:12\n", At(2021, 5, 6, 10, 11, 12)},
        // Universal time takes the offset in force on its own date: summer +2, winter +1.
        {"UTC 2021:07:06 10:11:12", At(2021, 7, 6, 12, 11, 12)},
        {"utc2021:01:06 10:11:12", At(2021, 1, 6, 11, 11, 12)},
        {"UTC 2021:12:31 23:30:00", At(2022, 1, 1, 0, 30, 0)},
        {"2021:05:06", 0},           // too short
        {"UTC 2021:05:06 10:11", 0}, // too short once the marker is gone
        {"0000:00:00 00:00:00", 0},  // all zero
        {"2021:02:30 10:11:12", 0},  // no such day
        {"2021:05:06 xx:11:12", 0},  // not a number
        {"    :  :     :  :  ", 0},
    };
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(ParseMetaDateTime(row.Text), row.Expected) << row.Text;
}

// ---- Editing texts

struct ReplaceRow {
    std::string Text, Find, Replacement;
    bool CaseSensitive;
    int N;
    std::string Expected;
};

TEST(StuffReplace, ReplaceNthOccurrenceTable) {
    // N = 0 replaces every occurrence, while an N beyond the count, a negative N or an empty
    // search text leaves the text unchanged. Matches are counted left to right without overlap, so
    // in aaaaa the second aa starts at the third a.
    const std::vector<ReplaceRow> rows = {
        {"abcabc", "b", "X", true, 2, "abcaXc"},
        {"abcabc", "b", "X", true, 3, "abcabc"},
        {"abcabc", "b", "X", true, -1, "abcabc"},
        {"abcabc", "", "X", true, 1, "abcabc"},
        {"abcabc", "", "X", false, 0, "abcabc"},
        {"abcabc", "b", "X", true, 0, "aXcaXc"},
        {"aaaa", "aa", "X", true, 0, "XX"},    // without overlap
        {"aaaaa", "aa", "X", true, 2, "aaXa"}, // counted without overlap
        {"ABcabc", "b", "X", true, 1, "ABcaXc"},
        {"ABcabc", "b", "X", false, 1, "AXcabc"},
        {"ABcabc", "b", "", false, 0, "Acac"},
        // Every script matches in either case when all occurrences are replaced.
        {"ÉTÉ été", "été", "x", false, 0, "x x"},
        {"Привет привет", "ПРИВЕТ", "hi", false, 0, "hi hi"},
        // Case forms of a different byte length: the text's own bytes of each match are replaced.
        {"xıy", "I", "Z", false, 0, "xZy"},
        {"ıab", "AB", "X", false, 0, "ıX"},
        {"aⱥb-Ⱥ", "Ⱥ", "A", false, 0, "aAb-A"},
        {"ⱥⱥⱥ", "ȺȺ", "-", false, 0, "-ⱥ"},
        {"ÉTÉ été", "été", "x", false, 1, "ÉTÉ x"}, // the n-th search ignores the case of A to Z only
    };
    for (const auto& row : rows)
        EXPECT_EQ(ReplaceNthOccurrence(row.Text, row.Find, row.Replacement, row.CaseSensitive, row.N), row.Expected)
            << row.Text << " / " << row.Find << " / " << row.N;
}

TEST(StuffReplace, ReplaceWildcardTable) {
    // The search text splits at its * into a left and a right part. A match runs from the left
    // part to the first right part after it, and only the first such match is replaced, as the
    // [a][b] row shows. An empty side matches from the start or to the end.
    const std::vector<ReplaceRow> rows = {
        {"photo_2021_final", "_*_", "-", false, 0, "photo-final"},
        {"photo_2021_final", "*_", "", false, 0, "2021_final"},
        {"photo_2021_final", "x*y", "-", false, 0, "photo_2021_final"},
        {"photo_2021_final", "_*", "", false, 0, "photo"},
        {"photo_2021_final", "*", "new", false, 0, "new"},
        {"photo_2021_final", "_2021_", "-", false, 0, "photo_2021_final"}, // no "*"
        {"PHOTO_2021_final", "photo*_", "", false, 0, "2021_final"},
        {"PHOTO_2021_final", "photo*_", "", true, 0, "PHOTO_2021_final"},
        {"a_b", "_*_", "-", false, 0, "a_b"}, // the right part must follow the left one
        {"[a][b]", "[*]", "", true, 0, "[b]"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ReplaceWildcard(row.Text, row.Find, row.Replacement, row.CaseSensitive), row.Expected)
            << row.Text << " / " << row.Find;
}

TEST(StuffReplace, PosCaseAndCountOccurrences) {
    // Positions are 1-based and 0 means not found. The last argument is where the search starts,
    // so from 3 the second b at 5 is found, and a start past the end finds nothing.
    EXPECT_EQ(PosCase("b", "abcabc", true, 1), 2u);
    EXPECT_EQ(PosCase("b", "abcabc", true, 3), 5u);
    EXPECT_EQ(PosCase("B", "abcabc", true, 1), 0u);
    EXPECT_EQ(PosCase("B", "abcabc", false, 3), 5u);
    EXPECT_EQ(PosCase("", "abc", true, 1), 0u);
    EXPECT_EQ(PosCase("c", "abc", true, 4), 0u);

    EXPECT_EQ(CountOccurrences("one\\two\\", "\\"), 2);
    EXPECT_EQ(CountOccurrences("ABab", "ab"), 2); // the text is lower-cased
    EXPECT_EQ(CountOccurrences("ABab", "AB"), 0); // the search text is not
    // Matches do not overlap: aaaa holds aa twice, and an empty search text counts 0.
    EXPECT_EQ(CountOccurrences("aaaa", "aa"), 2);
    EXPECT_EQ(CountOccurrences("abc", ""), 0);
}

TEST(StuffTexts, ReadWordTable) {
    const std::string separators = " .,_-()[]{}!";
    struct Row {
        std::string Text;
        std::size_t Start;
        std::string Word;
        bool SeparatorIsLast;
    };
    // Start is 1-based, and reading stops at the first separator. SeparatorIsLast is set when that
    // separator is the text's last byte, as in "hello.". A start on a separator or past the end
    // reads an empty word.
    const std::vector<Row> rows = {
        {"hello world", 1, "hello", false},
        {"hello world", 7, "world", false},
        {"hello.", 1, "hello", true},
        {"a b.", 3, "b", true},
        {"abc", 1, "abc", false},
        {"abc", 4, "", false},
        {"(x)", 1, "", false},
    };
    for (const auto& row : rows) {
        const WordRead read = ReadWord(row.Text, row.Start, separators);
        EXPECT_EQ(read.Word, row.Word) << row.Text << " @" << row.Start;
        EXPECT_EQ(read.SeparatorIsLast, row.SeparatorIsLast) << row.Text << " @" << row.Start;
    }
}

TEST(StuffTexts, IsSubsequenceTable) {
    // The second text must appear in the first in order, byte by byte with case kept. Repeats need
    // their own matches, so abcc fails against abc, while an empty second text matches even the
    // empty text.
    EXPECT_TRUE(IsSubsequence("", ""));
    EXPECT_TRUE(IsSubsequence("abc", ""));
    EXPECT_FALSE(IsSubsequence("", "a"));
    EXPECT_TRUE(IsSubsequence("Add files", "Adf"));
    EXPECT_FALSE(IsSubsequence("Add files", "adf"));
    EXPECT_FALSE(IsSubsequence("abc", "ca"));
    EXPECT_FALSE(IsSubsequence("abc", "abcc"));
}

TEST(StuffTexts, CleanNewNameTable) {
    // Trailing dots are removed first, then control bytes such as tab, 0x1f and 0x01; bytes above
    // 0x7f are kept.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"report..", "report"},
        {"a.b.c", "a.b.c"},
        {"a\tb\x1f"
         "c",
         "abc"},
        {"name.\x01", "name."}, // dots go first, so this one stays
        {"...", ""},
        {"caf\xC3\xA9.", "caf\xC3\xA9"},
    };
    for (const auto& [name, clean] : rows)
        EXPECT_EQ(CleanNewName(name), clean) << name;
}

TEST(StuffTexts, ExtensionsByThePathRule) {
    // The extension is what follows the last dot of the last path part, unless that dot starts the
    // name. A leading dot on the new extension is optional, and an empty one leaves the dot.
    EXPECT_EQ(ChangeExtension("photo.jpg", "png"), "photo.png");
    EXPECT_EQ(ChangeExtension("photo.jpg", ".png"), "photo.png");
    EXPECT_EQ(ChangeExtension("photo.jpg", ""), "photo.");
    EXPECT_EQ(ChangeExtension("photo", "txt"), "photo.txt");
    EXPECT_EQ(ChangeExtension(".profile", "bak"), ".profile.bak");
    EXPECT_EQ(ChangeExtension("dir.x/file", "y"), "dir.x/file.y");
    EXPECT_EQ(ChangeExtension("photo.jpg", "photo-copy"), "photo.photo-copy");

    // Only the part after the final dot is returned. A name whose only dot starts it, a name
    // ending in a dot, and a dot in a folder part all give an empty text.
    EXPECT_EQ(ExtensionWithoutDot("a.tar.gz"), "gz");
    EXPECT_EQ(ExtensionWithoutDot(".profile"), "");
    EXPECT_EQ(ExtensionWithoutDot("noext"), "");
    EXPECT_EQ(ExtensionWithoutDot("a."), "");
    EXPECT_EQ(ExtensionWithoutDot("dir.x/file"), "");
}

TEST(StuffTexts, StripRegexCompilePrefix) {
    // The prefix is removed in any letter case and wherever it occurs, keeping the text before it.
    EXPECT_EQ(StripRegexCompilePrefix("Regex compile: missing ) (pos 3)"), "missing ) (pos 3)");
    EXPECT_EQ(StripRegexCompilePrefix("REGEX COMPILE: x"), "x");
    EXPECT_EQ(StripRegexCompilePrefix("Error: Regex compile: x"), "Error: x");
    EXPECT_EQ(StripRegexCompilePrefix("no prefix here"), "no prefix here");
}

TEST(StuffTexts, DiacriticsTable) {
    const auto& table = DiacriticsTable();
    // Each key is one precomposed character and its value is the base letter, in Latin and
    // Cyrillic alike; plain letters and ß have no entry.
    EXPECT_EQ(table.size(), 158u + 158u);
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"Á", "A"}, {"á", "a"}, {"Ⱥ", "A"}, {"ⱥ", "a"}, {"Ł", "L"}, {"ł", "l"}, {"Ɲ", "N"},
        {"ɲ", "n"}, {"Ё", "Е"}, {"ё", "е"}, {"Ӭ", "Э"}, {"ӭ", "э"}, {"Ҍ", "Я"}, {"ҍ", "я"},
        {"Ậ", "A"}, {"ậ", "a"}, {"Ợ", "O"}, {"ợ", "o"}, {"Ỹ", "Y"}, {"ỹ", "y"},
    };
    for (const auto& [character, base] : rows) {
        const auto found = table.find(character);
        ASSERT_NE(found, table.end()) << character;
        EXPECT_EQ(found->second, base) << character;
    }
    EXPECT_EQ(table.count("A"), 0u);
    EXPECT_EQ(table.count("ß"), 0u);
}

TEST(StuffTexts, UrlEncodeTable) {
    // Blanks become +, and other bytes become % with two upper-case hex digits, each byte of a
    // multi-byte character separately. Letters, digits and *-._@ pass unchanged, while ~ is
    // encoded.
    EXPECT_EQ(UrlEncode("a b&c"), "a+b%26c");
    EXPECT_EQ(UrlEncode("é"), "%C3%A9");
    EXPECT_EQ(UrlEncode("*-._@azAZ09"), "*-._@azAZ09");
    EXPECT_EQ(UrlEncode("~/=\n"), "%7E%2F%3D%0A");
}

// ---- Files

TEST(StuffFiles, ReadFileBytesAsText) {
    // Offsets count from 0. A request that cannot be met in full returns an empty text, as do a
    // read past the end, a negative offset, a zero count, a missing file and a folder.
    test::TempDir dir;
    const std::string path = dir.WriteFile("data.bin", "0123456789");
    EXPECT_EQ(ReadFileBytesAsText(path, 2, 3), "234");
    EXPECT_EQ(ReadFileBytesAsText(path, 8, 2), "89");
    EXPECT_EQ(ReadFileBytesAsText(path, 8, 3), "") << "the file ends early";
    EXPECT_EQ(ReadFileBytesAsText(path, 20, 1), "");
    EXPECT_EQ(ReadFileBytesAsText(path, -1, 2), "");
    EXPECT_EQ(ReadFileBytesAsText(path, 0, 0), "");
    EXPECT_EQ(ReadFileBytesAsText(dir / "missing", 0, 1), "");
    EXPECT_EQ(ReadFileBytesAsText(dir.Path(), 0, 1), "");
}

TEST(StuffFiles, ReadFileBytesAsTextCapsTheCount) {
    test::TempDir dir;
    // The file holds ten bytes more than the cap, so asking for the largest count must return
    // exactly the cap.
    const std::string path = dir.WriteFile("big.bin", std::string(kMaxFileBytesCount + 10, 'x'));
    EXPECT_EQ(ReadFileBytesAsText(path, 0, std::numeric_limits<std::int64_t>::max()).size(),
              static_cast<std::size_t>(kMaxFileBytesCount));
}

TEST(StuffFiles, ReadTextFileLine) {
    test::TempDir dir;
    // Lines end at CR LF, a lone CR or a lone LF, and are numbered from 0. An empty line between
    // LFs counts, and asking past the last line gives an empty text.
    const std::string path = dir.WriteFile("lines.txt", "a\r\nb\rc\n\nd");
    const std::vector<std::string> lines = {"a", "b", "c", "", "d", ""};
    for (std::size_t n = 0; n < lines.size(); ++n)
        EXPECT_EQ(ReadTextFileLine(path, static_cast<std::int64_t>(n)), lines[n]) << n;
    EXPECT_EQ(ReadTextFileLine(path, -1), "");
    EXPECT_EQ(ReadTextFileLine(dir / "missing", 0), "");
    EXPECT_EQ(ReadTextFileLine(dir.WriteFile("empty.txt"), 0), "");
    // Lines beyond the first MiB of a file are out of reach.
    const std::string big = dir.WriteFile("big.txt", std::string(1 << 20, 'x') + "\nlast\n");
    EXPECT_EQ(ReadTextFileLine(big, 1), "");
    // The same layout within the first MiB is read normally.
    EXPECT_EQ(ReadTextFileLine(dir.WriteFile("near.txt", std::string(1000, 'x') + "\nsecond\n"), 1), "second");
}

// Four hundred days back makes kept times easy to tell from times set by the copy itself.
std::filesystem::file_time_type OldTime() {
    return std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
}

TEST(StuffFiles, CopyFolderTreeOverwritesAndKeepsTimes) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    const std::string top = dir.WriteFile("src/top.txt", "top");
    const std::string inner = dir.WriteFile("src/sub/deeper/inner.txt", "inner");
    fs::last_write_time(top, OldTime());
    fs::last_write_time(inner, OldTime());
    dir.WriteFile("dst/top.txt", "old content of the target");

    // With false, the copy overwrites existing files, creates nested folders and keeps each file's
    // write time.
    CopyFolderTree(dir / "src", dir / "dst", false);
    EXPECT_EQ(test::ReadWholeFile(dir / "dst/top.txt"), "top");
    EXPECT_EQ(test::ReadWholeFile(dir / "dst/sub/deeper/inner.txt"), "inner");
    EXPECT_EQ(fs::last_write_time(dir / "dst/top.txt"), fs::last_write_time(top));
    EXPECT_EQ(fs::last_write_time(dir / "dst/sub/deeper/inner.txt"), fs::last_write_time(inner));

    // With true, the missing target and its parent are created, and the copies get newer times
    // than the sources.
    CopyFolderTree(dir / "src", dir / "fresh/new", true);
    EXPECT_EQ(test::ReadWholeFile(dir / "fresh/new/sub/deeper/inner.txt"), "inner");
    EXPECT_GT(fs::last_write_time(dir / "fresh/new/top.txt"), fs::last_write_time(top));
}

TEST(StuffFiles, CopyFolderTreeRefusesATargetInsideTheSource) {
    test::TempDir dir;
    dir.WriteFile("src/a.txt", "a");
    // A target inside or equal to the source and a missing source all throw filesystem_error, and
    // the refused copy leaves no folder behind.
    EXPECT_THROW(CopyFolderTree(dir / "src", dir / "src/copy", false), std::filesystem::filesystem_error);
    EXPECT_THROW(CopyFolderTree(dir / "src", dir / "src", false), std::filesystem::filesystem_error);
    EXPECT_THROW(CopyFolderTree(dir / "missing", dir / "dst", false), std::filesystem::filesystem_error);
    EXPECT_FALSE(std::filesystem::exists(dir / "src/copy"));
}

} // namespace
} // namespace qorv
