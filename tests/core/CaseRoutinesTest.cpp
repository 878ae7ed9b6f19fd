/*
 * Checks the case routines against tables of input and expected text. It covers whole-text changes
 * to lower, upper, inverse and title case, title case with its exception words and its
 * configurable word separators, and changes to the first letter of a text or of each word. Every
 * test resets the shared configuration before and after, because the title-case test replaces the
 * exception set and the separator set.
 */
#include "core/CaseRoutines.h"

#include "core/Config.h"

#include <gtest/gtest.h>

namespace qorv {
namespace {

class CaseRoutinesTest : public ::testing::Test {
protected:
    // Config() is shared state, so resetting it in both SetUp and TearDown keeps one test's
    // exceptions or separators out of the others, whatever order they run in.
    void SetUp() override { Config().SetDefaults(); }
    void TearDown() override { Config().SetDefaults(); }
};

struct CaseRowCaseRoutines {
    const char* Text;
    TNewCaseType Type;
    const char* Expected;
};

TEST_F(CaseRoutinesTest, ChangeCase) {
    const CaseRowCaseRoutines rows[] = {
        {"Élan Vital", TNewCaseType::Lower, "élan vital"},
        {"straße ÿ", TNewCaseType::Upper, "STRAßE Ÿ"}, // simple mapping: "ß" stays
        {"ΑΒΓ", TNewCaseType::Lower, "αβγ"},
        {"aBc", TNewCaseType::Inverse, "AbC"},
        {"Ünï-9", TNewCaseType::Inverse, "üNÏ-9"},
        {"ı", TNewCaseType::Inverse, "ı"}, // its upper case "I" is shorter: unchanged
        {"war and peace", TNewCaseType::Title, "War and Peace"},
        {"", TNewCaseType::Upper, ""},
        {"abc", static_cast<TNewCaseType>(9), "abc"},
    };
    // A value outside the enum, 9 in the last row, is expected to leave the text unchanged; a
    // failure prints the input text of its row.
    for (const CaseRowCaseRoutines& row : rows)
        EXPECT_EQ(ChangeCase(row.Text, row.Type), row.Expected) << row.Text;
}

TEST_F(CaseRoutinesTest, TitleCaseUpperCasesWordStartsAndKeepsExceptions) {
    const std::pair<const char*, const char*> rows[] = {
        {"the lord of the rings", "The Lord of the Rings"},
        {"HELLO world", "HELLO World"}, // nothing is lower-cased
        {"x of", "X of"},               // the last word runs to the end: still an exception
        {"x of.", "X Of."},             // the separator that ends it is the last byte
        {"élan vital", "élan Vital"},   // only a to z change
        {"a-b_c d", "A-B_C D"},
        {"one  two", "One  Two"},
        {"of mice", "Of Mice"}, // the first word always
    };
    for (const auto& [text, expected] : rows)
        EXPECT_EQ(TitleCase(text), expected) << text;

    // Replacing the exception set drops the defaults, so "and" is now capitalised while "mice"
    // stays lower case.
    Config().TitleCaseExceptions = {"mice"};
    EXPECT_EQ(TitleCase("of mice and men"), "Of mice And Men");
    // With only the space as a separator, "a-b" is one word, so only its first letter changes.
    Config().SetWordSeparators(" ");
    EXPECT_EQ(TitleCase("a-b c"), "A-b C");
}

TEST_F(CaseRoutinesTest, FirstLetters) {
    EXPECT_EQ(ChangeFirstLetter("élan", TNewCaseType::Upper), "Élan");
    EXPECT_EQ(ChangeFirstLetter("ABC", TNewCaseType::Lower), "aBC");
    EXPECT_EQ(ChangeFirstLetter("", TNewCaseType::Upper), "");
    EXPECT_EQ(ChangeWordFirstLetters("a-b_c d", TNewCaseType::Upper), "A-B_C D");
    EXPECT_EQ(ChangeWordFirstLetters("éa ób", TNewCaseType::Upper), "Éa Ób");
    EXPECT_EQ(ChangeWordFirstLetters("AB CD", TNewCaseType::Lower), "aB cD");
    // The view holds five bytes with a NUL in the middle; the expected "Ab" means nothing after
    // the NUL reaches the result.
    EXPECT_EQ(ChangeWordFirstLetters(std::string_view("ab\0cd", 5), TNewCaseType::Upper), "Ab");
}

} // namespace
} // namespace qorv
