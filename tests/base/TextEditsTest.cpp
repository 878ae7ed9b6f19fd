/*
 * Checks the text-editing helpers through tables: replacing the n-th or every occurrence of a
 * text, replacing a span set by one * wildcard, 1-based searching and counting, reading a word
 * from a start position, trimming a regex error prefix, the diacritics table and URL encoding.
 * Each row goes through one call, with its inputs printed on failure.
 */
#include "base/TextEdits.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace qorv {
namespace {

// Both replace tables use this row; the wildcard call takes no N, so its rows leave N at 0.
struct ReplaceRow {
    std::string Text, Find, Replacement;
    bool CaseSensitive;
    int N;
    std::string Expected;
};

TEST(TextEdits, ReplaceNthOccurrenceTable) {
    // N counts from 1 and replaces only that match, 0 replaces all, and a negative N, an N past
    // the last match or an empty search text leaves the text as it is. Matches do not overlap: in
    // aaaaa, aa is found at 0 and 2, so the second gives aa + X + a.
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

TEST(TextEdits, ReplaceWildcardTable) {
    // The * splits Find into a left and a right part, and only the first span from the left part
    // to the next right part after it is replaced: in photo_2021_final, _*_ covers _2021_. An
    // empty left part reaches from the start, an empty right part to the end.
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

TEST(TextEdits, PosCaseAndCountOccurrences) {
    // Positions are 1-based with 0 for not found; the last argument is the 1-based place to start,
    // so searching b from 3 finds the second b at 5.
    EXPECT_EQ(PosCase("b", "abcabc", true, 1), 2u);
    EXPECT_EQ(PosCase("b", "abcabc", true, 3), 5u);
    EXPECT_EQ(PosCase("B", "abcabc", true, 1), 0u);
    EXPECT_EQ(PosCase("B", "abcabc", false, 3), 5u);
    EXPECT_EQ(PosCase("", "abc", true, 1), 0u);
    EXPECT_EQ(PosCase("c", "abc", true, 4), 0u);

    // Counting does not overlap, so aaaa holds aa twice; an empty search text counts 0.
    EXPECT_EQ(CountOccurrences("one\\two\\", "\\"), 2);
    EXPECT_EQ(CountOccurrences("ABab", "ab"), 2); // the text is lower-cased
    EXPECT_EQ(CountOccurrences("ABab", "AB"), 0); // the search text is not
    EXPECT_EQ(CountOccurrences("aaaa", "aa"), 2);
    EXPECT_EQ(CountOccurrences("abc", ""), 0);
}

TEST(TextEdits, ReadWordTable) {
    const std::string separators = " .,_-()[]{}!";
    struct Row {
        std::string Text;
        std::size_t Start;
        std::string Word;
        bool SeparatorIsLast;
    };
    // Start is 1-based; the word runs to the next separator, and SeparatorIsLast tells whether
    // that separator is the text's last character. Starting on a separator or past the end gives
    // an empty word.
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

TEST(TextEdits, StripRegexCompilePrefix) {
    // The prefix matches in any letter case and is removed wherever it stands, not only at the
    // start.
    EXPECT_EQ(StripRegexCompilePrefix("Regex compile: missing ) (pos 3)"), "missing ) (pos 3)");
    EXPECT_EQ(StripRegexCompilePrefix("REGEX COMPILE: x"), "x");
    EXPECT_EQ(StripRegexCompilePrefix("Error: Regex compile: x"), "Error: x");
    EXPECT_EQ(StripRegexCompilePrefix("no prefix here"), "no prefix here");
}

TEST(TextEdits, DiacriticsTable) {
    const auto& table = DiacriticsTable();
    EXPECT_EQ(table.size(), 158u + 158u);
    // Each accented letter maps to its base letter in the same case and script, Cyrillic to
    // Cyrillic; plain letters and ß have no entry.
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

TEST(TextEdits, UrlEncodeTable) {
    // A blank becomes +, and each byte outside letters, digits and *-._@ becomes % with two
    // upper-case hex digits, so é gives one escape per UTF-8 byte and ~ is escaped too.
    EXPECT_EQ(UrlEncode("a b&c"), "a+b%26c");
    EXPECT_EQ(UrlEncode("é"), "%C3%A9");
    EXPECT_EQ(UrlEncode("*-._@azAZ09"), "*-._@azAZ09");
    EXPECT_EQ(UrlEncode("~/=\n"), "%7E%2F%3D%0A");
}

} // namespace
} // namespace qorv
