#include "base/NaturalOrder.h"

#include "support/RandomNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qorv {
namespace {

int Sign(int value) {
    return (value > 0) - (value < 0);
}

struct CompareRow {
    std::string A, B;
    int Expected; // sign of NaturalCompare(A, B)
};

TEST(NaturalOrder, OrdersTableRowsBothWays) {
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
    for (const auto& row : rows) {
        EXPECT_EQ(Sign(NaturalCompare(row.A, row.B)), row.Expected) << row.A << " vs " << row.B;
        EXPECT_EQ(Sign(NaturalCompare(row.B, row.A)), -row.Expected) << row.B << " vs " << row.A;
    }
}

TEST(NaturalOrder, CaseVariantsSortAsOneConsistentSequence) {
    std::vector<std::string> names = {"File10", "x10", "file9", "X10", "File9", "x9", "file10", "X9"};
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return NaturalCompare(a, b) < 0; });
    EXPECT_EQ(names, (std::vector<std::string>{"file9", "file10", "File9", "File10", "x9", "x10", "X9", "X10"}));
}

// Random names over a small alphabet that mixes letter case, a byte above the letters, bytes around the digits
// and digit runs of every kind must never meet a pair or triple that breaks the order.
TEST(NaturalOrder, IsAStrictWeakOrderOverRandomNames) {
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
    std::vector<std::string> names = {"x9", "x10", "X10", "X9", "a01", "a1", "A1", "file10", "File9", ""};
    test::AddRandomNames(names, 90, pieces, 20240607, 4);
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
TEST(NaturalOrder, SortKeysOrderAsTheComparisonDoes) {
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
    std::vector<std::string> keys;
    for (const std::string& name : names) {
        keys.emplace_back();
        AppendNaturalSortKey(name, keys.back());
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = 0; j < names.size(); ++j)
            ASSERT_EQ(Sign(keys[i].compare(keys[j])), Sign(NaturalCompare(names[i], names[j])))
                << names[i] << " / " << names[j];
}

// Short digit runs between letters make the longest keys (letters folded to upper case, then their case); a key
// is appended after what the text already holds.
TEST(NaturalOrder, LongestKeysAreWrittenWhole) {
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

    key = "p";
    AppendNaturalSortKey("1", key);
    EXPECT_EQ(key, (std::string{'p', '0', '\0', 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST(NaturalOrder, StringsComparesListEntries) {
    const std::vector<std::string> list = {"b10", "b9"};
    EXPECT_GT(NaturalCompareStrings(list, 0, 1), 0);
    EXPECT_EQ(NaturalCompareStrings(list, 1, 1), 0);
}

} // namespace
} // namespace qorv
