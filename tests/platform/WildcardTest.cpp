/*
 * Tests MatchesMask(name, mask), which reports whether a file name fits a wildcard mask. The cases
 * cover a star for any run of characters and a question mark for exactly one UTF-8 character. They
 * also cover letter case ignored character by character in every script, bracket sets with ranges
 * and "!" negation, and an unclosed bracket matched literally. Bytes that are not UTF-8 still
 * match as single characters, and stars must not cause exponential backtracking.
 */
#include "platform/Wildcard.h"

#include <gtest/gtest.h>

#include <string>

namespace qorv {
namespace {

// One row of a table: the name, the mask, and whether MatchesMask must accept the pair.
struct MaskCase {
    const char* Name;
    const char* Mask;
    bool Matches;
};

// The failure message prints the name and mask, so a failing row can be found in a long table.
void ExpectCases(std::initializer_list<MaskCase> cases) {
    for (const MaskCase& c : cases)
        EXPECT_EQ(MatchesMask(c.Name, c.Mask), c.Matches) << "name '" << c.Name << "' mask '" << c.Mask << "'";
}

TEST(WildcardTest, StarsAndQuestionMarks) {
    // "*.*" needs a dot somewhere, while "*." needs the name to end in one. Repeated stars act as
    // one, so in "a**?" the "?" takes the final "c" of "abc".
    ExpectCases({
        {"photo.jpg", "*", true},
        {"", "*", true},
        {"", "", true},
        {"a", "", false},
        {"photo.jpg", "*.jpg", true},
        {"photo.jpeg", "*.jpg", false},
        {"photo.jpg", "photo*", true},
        {"photo", "photo*", true},
        {"README.", "*.*", true},
        {"README", "*.*", false},
        {"ÄRGER", "*.*", false},
        {"ÄRGER.txt", "*.*", true},
        {"README.", "*.", true},
        {"a.txt", "*.", false},
        {"abc", "a*c", true},
        {"ac", "a*c", true},
        {"abcb", "a*c", false},
        {"abcbc", "a*c", true},
        {"abc", "?bc", true},
        {"bc", "?bc", false},
        {"abc", "a?", false},
        {"abc", "a**?", true},
        {"mississippi", "*sip*", true},
        {"mississippi", "m*iss*ppi", true},
        {"mississippi", "m*iss*ppx", false},
    });
}

TEST(WildcardTest, QuestionMarkTakesOneWholeCharacter) {
    // "é" is two bytes in UTF-8 and each Japanese character is three, yet each counts as one
    // character for "?".
    ExpectCases({
        {"é", "?", true},
        {"aéb", "a?b", true},
        {"aéb", "a??b", false},
        {"日本.txt", "??.txt", true},
    });
}

TEST(WildcardTest, LetterCaseIgnoredInAllScripts) {
    // Case is compared character by character, so "ß" is not expanded to "SS" and "Straße" misses
    // "STRASSE".
    ExpectCases({
        {"PHOTO.JPG", "*.jpg", true},
        {"photo.jpg", "*.JPG", true},
        {"ÉTÉ.txt", "été.*", true},
        {"Ωμέγα", "ωΜΈΓΑ", true},
        {"Straße", "STRASSE", false},
    });
}

TEST(WildcardTest, BracketSetsRangesAndNegation) {
    // A "-" first or last in a set is literal, "[]" matches nothing, and "[!]" matches any single
    // character. A lone "]" outside a set is literal, and "[à-ü]" compares code points rather than
    // bytes.
    ExpectCases({
        {"b1", "b[0-9]", true},  {"bx", "b[0-9]", false}, {"b5", "b[135]", true},
        {"b4", "b[135]", false}, {"b4", "b[!135]", true}, {"b5", "b[!135]", false},
        {"Q", "[a-z]", true},    {"q", "[A-Z]", true},    {"é", "[É]", true},
        {"-", "[a-]", true},     {"-", "[-a]", true},     {"b", "[a-]", false},
        {"m", "[z-a]", false}, // a reversed range holds nothing
        {"x", "[]", false},      {"x", "[!]", true},      {"ab", "[!a]b", false},
        {"b]", "b]", true},      {"é", "[à-ü]", true},    {"photo1.JPG", "photo[0-9].[jJ][pP]g", true},
    });
}

TEST(WildcardTest, UnclosedBracketIsLiteral) {
    ExpectCases({
        {"[a", "[a", true},
        {"a", "[a", false},
        {"x[ab", "x[a*", true},
        {"[!x", "[!x", true},
    });
}

TEST(WildcardTest, BytesThatAreNotUtf8StillMatch) {
    // The literal is split so that "b" is not read as part of the \xff hex escape.
    const std::string name = "a\xff"
                             "b";
    // \xff is not valid UTF-8, yet "?" consumes it as one character.
    EXPECT_TRUE(MatchesMask(name, "a?b"));
    EXPECT_TRUE(MatchesMask(name, "a\xff*"));
    EXPECT_FALSE(MatchesMask(name, "a\xfe*"));
}

// Many stars before a tail that never matches used to cost exponential time in naive matchers; the greedy
// matcher finishes this at once (a hang here would be the fault).
TEST(WildcardTest, ManyStarsDoNotBacktrackExponentially) {
    const std::string name(200, 'a');
    // Two hundred "a"s and twenty stars with a "b" tail: a backtracking matcher would try a huge
    // number of splits before failing.
    EXPECT_FALSE(MatchesMask(name, "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"));
    EXPECT_TRUE(MatchesMask(name + "b", "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"));
}

} // namespace
} // namespace qorv
