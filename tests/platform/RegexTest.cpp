/*
 * Tests RegExpr from building an expression to reading its matches and expanding replacement
 * templates. Most cases go through ExpectReplacements, which replaces every match in an input and
 * compares the whole result, so one table row checks matching, modifiers and template expansion at
 * once. A RegExpr keeps its last match between calls; ExecNext, MatchPos, Match and Substitute
 * read that state. After SetExpression or a modifier setter, the next search uses the new
 * expression or modifier. A bad or empty expression raises ERegExprError, from Compile or from the
 * first search that needs it.
 */
#include "platform/Regex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qorv {
namespace {

// One replace-all with substitution on: modifiers empty means the defaults (r, s, g on; i, m, x off).
struct ReplaceCaseRegex {
    std::string expression;
    // Passed to SetModifierStr only when non-empty; every letter after a "-" is turned off, so
    // "-g" clears g and leaves the other defaults.
    std::string modifiers;
    std::string input;
    std::string replacement;
    std::string expected;
};

// A fresh RegExpr per case, so no row inherits modifiers or a compiled expression from another;
// true turns template substitution on.
std::string ReplaceAllRegex(const ReplaceCaseRegex& c) {
    RegExpr regex(c.expression);
    if (!c.modifiers.empty()) regex.SetModifierStr(c.modifiers);
    return regex.Replace(c.input, c.replacement, true);
}

void ExpectReplacements(const std::vector<ReplaceCaseRegex>& cases) {
    for (const ReplaceCaseRegex& c : cases) {
        // All rows run in one loop, so the trace names the failing row's four inputs; EXPECT_EQ
        // alone would not.
        SCOPED_TRACE("expression '" + c.expression + "' modifiers '" + c.modifiers + "' input '" + c.input +
                     "' template '" + c.replacement + "'");
        EXPECT_EQ(ReplaceAllRegex(c), c.expected);
    }
}

TEST(RegexSubstitute, GroupReferences) {
    // Trace of the two-digit rule: with two groups "$12" reads as group 1 then the text "2",
    // giving "a2", while "$02" names group 2; with twelve groups "$12" is group 12. For braces,
    // "${00001}" has five digits and names group 1, while "${000001}" has six and gives nothing.
    ExpectReplacements({
        {"(\\w+)-(\\w+)", "", "ab-cd", "$2-$1", "cd-ab"},
        {"(\\w+)-(\\w+)", "", "ab-cd", "[$&|$0]", "[ab-cd|ab-cd]"},
        {"(\\w+)-(\\w+)", "", "ab-cd", "${2}9${1}", "cd9ab"},
        {"(?<first>\\w+)-(?P<second>\\w+)", "", "ab-cd", "${second}.${first}", "cd.ab"},
        // Missing and unset groups give empty text.
        {"(\\w+)-(\\w+)", "", "ab-cd", "<$7|${9}|${nope}|${00012}>", "<|||>"},
        // Group numbers of more than five digits are not even converted.
        {"(\\w+)-(\\w+)", "", "ab-cd", "<${99999}|${00001}|${000001}|${99999999999999999999}>", "<|ab||>"},
        {"(a)|(b)", "", "b", "[$1|$2]", "[|b]"},
        // "$nn" takes two digits only when the expression has that many groups.
        {"(a)(b)", "", "ab", "$12|$21|$02", "a2|b1|b"},
        {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)", "", "abcdefghijkl", "$12$1", "la"},
        // Every other "$" is text.
        {"b", "", "abc", "$", "a$c"},
        {"b", "", "abc", "$x${${}${a-b}${1", "a$x${${}${a-b}${1c"},
    });
}

TEST(RegexSubstitute, Escapes) {
    // "\x41" gives "A", and "\x{...}" takes any code point up to U+10FFFF that is not a surrogate,
    // written as UTF-8. A backslash before any other character gives that character alone, so
    // "\\$1" is the text "$1" and "\\é" is "é"; a backslash at the very end stays.
    ExpectReplacements({
        {"b", "", "abc", "\\n\\t\\r\\f\\a\\e",
         "a\n\t\r\f\a\x1b"
         "c"},
        {"b", "", "abc", "\\x41\\x{e9}\\x{1F600}", "aAé😀c"},
        // Digits that do not make a character leave the "x" as text.
        {"b", "", "abc", "\\xZ1|\\x{110000}|\\x{D800}|\\x{}|\\x{41", "axZ1|x{110000}|x{D800}|x{}|x{41c"},
        {"(b)", "", "abc", "\\$1\\\\\\q\\é", "a$1\\qéc"},
        {"b", "", "abc", "x\\", "ax\\c"},
    });
}

TEST(RegexSubstitute, CaseEscapesCoverEveryScript) {
    // Trace of "\Uab\lCD": \U raises "a" and "b", \l lowers only "C", and "D" is raised again by
    // the \U still in force, giving "ABcD". The byte 0xff is copied unchanged and does not end the
    // \U mode.
    ExpectReplacements({
        {"(\\w+) (\\w+)", "", "hello world", "\\u$1 \\U$2", "Hello WORLD"},
        {"(.+)", "", "ÉCOLE", "\\L$1", "école"},
        {"(.+)", "", "жук", "\\u$1", "Жук"},
        {"(.+)", "", "αβγ", "\\U$1", "ΑΒΓ"},
        {"(.+)", "", "Straße", "\\U$1", "STRAßE"},
        // One-character modes end after that character, also inside an all-text mode.
        {"x", "", "x", "\\Uab\\lCD", "ABcD"},
        {"x", "", "x", "\\LAB\\uxyz", "abXyz"},
        {"(a)(b)", "", "ab", "\\u$1$2", "Ab"},
        // An empty group does not use up a one-character mode.
        {"(a?)(b)", "", "b", "\\u$1$2", "B"},
        {"x", "", "x", "\\Ux\xffy", "X\xffY"},
    });
}

TEST(RegexSubstitute, WithoutSubstitutionTheReplacementIsLiteral) {
    // With the flag false, "$1" and "\n" are copied as text.
    RegExpr regex("(b)");
    EXPECT_EQ(regex.Replace("abc", "$1\\n", false), "a$1\\nc");
}

TEST(RegexModifiers, OptionsAndInlineGroupsInAnyCase) {
    // Inline letters work in either case, so "(?I)" acts as "(?i)". With g off, "a+" stops after
    // one "a", so each of the three letters is replaced on its own.
    ExpectReplacements({
        {"abc", "", "ABC", "X", "ABC"},
        {"abc", "i", "ABC", "X", "X"},
        {"(?i)abc", "", "ABC", "X", "X"},
        {"(?I)abc", "", "ABC", "X", "X"},
        {"(?i)a(?-i)bc", "", "ABC Abc", "X", "ABC X"},
        {"(?I:a)bc", "", "ABC Abc", "X", "ABC X"},
        // g off makes quantifiers lazy; inline g is PCRE2's U turned round.
        {"a+", "", "aaa", "X", "X"},
        {"a+", "-g", "aaa", "X", "XXX"},
        {"(?-g)a+", "", "aaa", "X", "XXX"},
        {"(?-G)a+", "", "aaa", "X", "XXX"},
        {"(?g)a+", "-g", "aaa", "X", "X"},
        {"(?iG)A+", "-g", "aaa", "X", "X"},
        {"a.b", "", "a\nb", "X", "X"},
        {"a.b", "-s", "a\nb", "X", "a\nb"},
        {"(?-s)a.b", "", "a\nb", "X", "a\nb"},
        {"(?S)a.b", "-s", "a\nb", "X", "X"},
        {"^b", "", "a\nb", "X", "a\nb"},
        {"^b", "m", "a\nb", "X", "a\nX"},
        {"(?M)^b", "", "a\nb", "X", "a\nX"},
        {"a b # comment", "x", "ab", "X", "X"},
        {"(?X)a b", "", "ab", "X", "X"},
        {"(?x: a b )c", "", "abc", "X", "X"},
        // r is accepted and means nothing.
        {"(?r)ab", "r", "ab", "X", "X"},
        {"(?Ri)AB", "", "ab", "X", "X"},
        {"(?r:a)b", "", "ab", "X", "X"},
        {"(?-r)ab", "-r", "ab", "X", "X"},
        // "(?R)" stays recursion.
        {"\\((?:[^()]|(?R))*\\)", "", "f(a(b)c)", "X", "fX"},
    });
}

TEST(RegexModifiers, RewritesOnlySyntaxPositions) {
    // In "[]({,2}]" the first "]" is a member, so the class holds six characters and each of
    // "]({,2}" becomes X, leaving "0". In "[(?g)]", "g" is a member but "U" is not.
    ExpectReplacements({
        // Inside a class the letters are members, not modifiers.
        {"[(?I)]x", "", "Ix ix", "X", "X ix"},
        {"[(?g)]", "", "Ug-", "X", "UX-"},
        {"[[:digit:](?I)]", "", "Ii", "X", "Xi"},
        {"[]({,2}]", "", "]({,2}0", "X", "XXXXXX0"},
        {"[a]b{,1}(?I)c", "", "abC", "X", "X"},
        // After a backslash, in \Q...\E and in comments nothing is rewritten.
        {"a\\{,2}", "", "a{,2}", "X", "X"},
        {"\\Q(?I){,2}\\E", "", "(?I){,2}", "X", "X"},
        {"a(?#[)b{,2}c", "", "ac", "X", "X"},
        {"(?x)a # [\n(?I)b", "", "aB", "X", "X"},
        // x ends with the group that switched it on, so "#" is plain text after it.
        {"(?x: a )#b{,1}c", "", "a#bc", "X", "X"},
    });
}

TEST(RegexModifiers, ModifierStringAndAccessors) {
    // A default RegExpr has i, m and x off and s and g on.
    RegExpr regex;
    EXPECT_FALSE(regex.ModifierI());
    EXPECT_TRUE(regex.ModifierS());
    EXPECT_TRUE(regex.ModifierG());
    EXPECT_FALSE(regex.ModifierM());
    EXPECT_FALSE(regex.ModifierX());
    regex.SetModifierStr("IM-gS");
    EXPECT_TRUE(regex.ModifierI());
    EXPECT_TRUE(regex.ModifierM());
    EXPECT_FALSE(regex.ModifierG());
    EXPECT_FALSE(regex.ModifierS());
    // "q" is no modifier letter, so the whole string is rejected.
    EXPECT_THROW(regex.SetModifierStr("x-q"), ERegExprError);
    EXPECT_FALSE(regex.ModifierX()); // nothing of a rejected string applies
}

TEST(RegexModifiers, ChangingAModifierRecompiles) {
    RegExpr regex("abc");
    EXPECT_FALSE(regex.Exec("ABC"));
    regex.SetModifierI(true);
    EXPECT_TRUE(regex.Exec("ABC"));
    regex.SetExpression("b");
    EXPECT_TRUE(regex.Exec("ABC"));
    // MatchPos is 1-based: "b" is the second character of "ABC", so 2; case-insensitivity set
    // before SetExpression still holds for the new expression.
    EXPECT_EQ(regex.MatchPos(0), 2);
}

TEST(RegexMatch, DollarMatchesOnlyAtTheVeryEndUnlessMultiline) {
    // Without m, "$" matches only at the very end, not before a final newline; with m it also
    // matches before "\r\n".
    ExpectReplacements({
        {"c$", "", "abc\n", "X", "abc\n"},
        {"c$", "", "abc", "X", "abX"},
        {"c$", "m", "abc\nabc", "X", "abX\nabX"},
        {"(?m)c$", "", "abc\nabc", "X", "abX\nabX"},
        {"c$", "m", "abc\r\nd", "X", "abX\r\nd"},
    });
}

TEST(RegexMatch, EmptyMinimumInBraces) {
    // An empty minimum means zero: "a{,2}" matches zero to two "a".
    ExpectReplacements({
        {"ba{,2}c", "", "bc bac baac baaac", "X", "X X X baaac"},
        {"a{,}", "", "a{,}", "X", "X"},
        {"(?i)A{,1}b", "", "ab", "X", "X"},
    });
}

// After an empty match the next search starts one character further, so the same spot is not
// matched twice; one character is a whole UTF-8 sequence or a single bad byte.
TEST(RegexMatch, EmptyMatchesStepOneCharacterFurther) {
    ExpectReplacements({
        {"\\d*", "", "12a", "X", "XXaX"},
        {"x*", "", "abc", "-", "-a-b-c-"},
        {"x*", "", "", "-", "-"},
        {"x*", "", "é\xff", "-", "-é-\xff-"},
        {"\\b", "", "ab cd", "|", "|ab| |cd|"},
    });

    RegExpr regex("\\d*");
    std::vector<std::pair<long, long>> found;
    for (bool more = regex.Exec("12a"); more; more = regex.ExecNext())
        found.emplace_back(regex.MatchPos(0), regex.MatchLen(0));
    // Trace on "12a": "12" at 1 with length 2, an empty match at 3 before "a", and another at 4 at
    // the end, as in "XXaX" above.
    EXPECT_EQ(found, (std::vector<std::pair<long, long>>{{1, 2}, {3, 0}, {4, 0}}));
    // Once the matches are used up, ExecNext keeps giving false.
    EXPECT_FALSE(regex.ExecNext());
}

TEST(RegexMatch, InvalidUtf8SubjectsMatchAroundTheBadBytes) {
    ExpectReplacements({
        {"b", "",
         "\xff"
         "b\xfe",
         "X", "\xffX\xfe"},
        {".", "",
         "a\xff"
         "b",
         "X", "X\xffX"},
        {"(?i)é", "", "\xc3\xc3\x89\xc3", "X", "\xc3X\xc3"},
    });
    RegExpr regex("b");
    ASSERT_TRUE(regex.Exec("é\xff"
                           "b"));
    // Positions count bytes, 1-based: "é" takes two bytes and 0xff one, so "b" sits at byte 4.
    EXPECT_EQ(regex.MatchPos(0), 4);
    EXPECT_EQ(regex.MatchLen(0), 1);
}

TEST(RegexMatch, LetterClassesAreAsciiOnlyButCaseIsUnicode) {
    // \w, \d, \W and [[:alpha:]] cover ASCII only, while case-insensitive matching folds Cyrillic
    // and accented letters.
    ExpectReplacements({
        {"\\w+", "", "éa_1ж", "X", "éXж"},
        {"\\d", "", "٣3", "X", "٣X"},
        {"[[:alpha:]]+", "", "éab", "X", "éX"},
        {"\\W", "", "aé", "X", "aX"},
        {"жук", "i", "ЖУК", "X", "X"},
        {"école", "i", "ÉCOLE", "X", "X"},
    });
}

TEST(RegexMatch, GroupsPositionsAndOffsets) {
    RegExpr regex("(a)|(b)");
    // Before any search, counts and positions are -1.
    EXPECT_EQ(regex.SubExprMatchCount(), -1);
    EXPECT_EQ(regex.MatchPos(0), -1);
    ASSERT_TRUE(regex.Exec("xb"));
    // SubExprMatchCount gives the highest group that took part: 2 here, although group 1 did not
    // match.
    EXPECT_EQ(regex.SubExprMatchCount(), 2);
    EXPECT_EQ(regex.MatchPos(0), 2);
    // A group that did not take part gives position and length -1 and empty text; a group number
    // out of range gives -1.
    EXPECT_EQ(regex.MatchPos(1), -1);
    EXPECT_EQ(regex.MatchLen(1), -1);
    EXPECT_EQ(regex.Match(1), "");
    EXPECT_EQ(regex.Match(2), "b");
    EXPECT_EQ(regex.MatchPos(3), -1);
    EXPECT_EQ(regex.MatchPos(-1), -1);
    EXPECT_FALSE(regex.Exec("xyz"));
    // A failed search clears the previous match.
    EXPECT_EQ(regex.SubExprMatchCount(), -1);
    EXPECT_EQ(regex.Match(0), "");

    regex.SetExpression("(a)(b)?");
    ASSERT_TRUE(regex.Exec("ac"));
    // The unmatched optional group 2 does not count, so 1.
    EXPECT_EQ(regex.SubExprMatchCount(), 1);

    regex.SetExpression("a|$");
    regex.Exec("aXa");
    // ExecPos starts at a 1-based position: from 2 in "aXa" the next "a" is at 3.
    EXPECT_TRUE(regex.ExecPos(2));
    EXPECT_EQ(regex.MatchPos(0), 3);
    // Position 4 is just past the end, where "$" matches empty; 5 is beyond it and fails, while 0
    // searches from the start.
    EXPECT_TRUE(regex.ExecPos(4));
    EXPECT_EQ(regex.MatchPos(0), 4);
    EXPECT_EQ(regex.MatchLen(0), 0);
    EXPECT_FALSE(regex.ExecPos(5));
    EXPECT_TRUE(regex.ExecPos(0));
    EXPECT_EQ(regex.MatchPos(0), 1);
}

TEST(RegexMatch, GroupNamesAndCount) {
    RegExpr regex("(?<year>\\d{4})-(\\d\\d)(?:x)");
    // Only capturing groups count, named or not; "(?:x)" does not.
    EXPECT_EQ(regex.GroupCount(), 2);
    EXPECT_EQ(regex.GroupNumber("year"), 1);
    EXPECT_EQ(regex.GroupNumber("month"), -1);
}

TEST(RegexMatch, SubstituteWithoutAMatchKeepsOnlyTheText) {
    RegExpr regex("(a)");
    EXPECT_FALSE(regex.Exec("b"));
    // Without a match group references give empty text, but escapes are still expanded.
    EXPECT_EQ(regex.Substitute("[$1]\\t"), "[]\t");
}

TEST(RegexMatch, RunawayBacktrackingCountsAsNoMatch) {
    RegExpr regex("(a|aa)+$");
    // The engine gives up on this exponential search and reports no match instead of raising; the
    // same object matches normally afterwards.
    EXPECT_FALSE(regex.Exec(std::string(60, 'a') + "b"));
    EXPECT_TRUE(regex.Exec("aaaa"));
}

// Compile errors point into the expression as written, 1-based, through the rewrites.
TEST(RegexCompileError, MessageHasPrefixAndOneBasedPosition) {
    const struct {
        std::string expression;
        std::string expected;
    } cases[] = {
        {"a(", "Regex compile: missing closing parenthesis (pos 3)"},
        {"(?I)a{,2})", "Regex compile: unmatched closing parenthesis (pos 10)"},
        {"(?r)x)", "Regex compile: unmatched closing parenthesis (pos 6)"},
        {"a**", "Regex compile: quantifier does not follow a repeatable item (pos 3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        RegExpr regex(c.expression);
        try {
            regex.Compile();
            ADD_FAILURE() << "compiled";
        } catch (const ERegExprError& error) {
            EXPECT_EQ(std::string(error.what()), c.expected);
        }
        // A failed compile is not kept as compiled: the next search raises again.
        EXPECT_THROW(regex.Exec("a"), ERegExprError);
    }
}

TEST(RegexCompileError, EmptyExpressionRaises) {
    RegExpr regex;
    try {
        regex.Exec("abc");
        ADD_FAILURE() << "no error";
    } catch (const ERegExprError& error) {
        EXPECT_EQ(std::string(error.what()), "Regex compile: empty expression");
    }
    // ExecRegExpr compiles and searches in one call, with the same error for an empty expression.
    EXPECT_THROW(ExecRegExpr("", "abc"), ERegExprError);
    EXPECT_TRUE(ExecRegExpr("b+", "abbc"));
}

// An expression used over a whole list is compiled to machine code after its first searches; every answer
// must stay what the interpreter gives, also where the machine code's own stack runs out on a long subject.
TEST(RegexReuse, ManySearchesGiveTheInterpretersAnswers) {
    std::vector<std::string> subjects;
    for (int i = 0; i < 300; ++i)
        subjects.push_back("file_" + std::to_string(i * 7919 % 100000) + (i % 3 ? ".txt" : ".JPG") +
                           (i % 5 ? "" : "\xff"));
    subjects.push_back(std::string(200000, 'a') + "c"); // deep backtracking through (a|b)*
    for (const char* expression : {"^file_(\\d+)", "(?i)\\.jpg$", "(a|b)*c", "\\d{2,3}(?=\\.)"}) {
        RegExpr reused(expression);
        for (const std::string& subject : subjects) {
            // A new RegExpr per subject does a single search, so its answers are the reference the
            // reused object must equal.
            RegExpr fresh(expression);
            ASSERT_EQ(reused.Exec(subject), fresh.Exec(subject)) << expression << " on " << subject.substr(0, 40);
            EXPECT_EQ(reused.MatchPos(0), fresh.MatchPos(0));
            EXPECT_EQ(reused.MatchLen(0), fresh.MatchLen(0));
            EXPECT_EQ(reused.Replace(subject, "<$0>", true), fresh.Replace(subject, "<$0>", true));
        }
    }
}

// A template is read once per expression: what "$12" and "${name}" refer to depends on the expression, so a
// new expression or a new template must be read anew.
TEST(RegexReuse, TemplatesFollowTheExpressionAndTheTemplate) {
    RegExpr regex("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)");
    // With twelve groups "$12" is group 12; after SetExpression("(x)") it reads as group 1 then
    // "2", giving "x2".
    EXPECT_EQ(regex.Replace("abcdefghijkl", "$12", true), "l");
    regex.SetExpression("(x)");
    EXPECT_EQ(regex.Replace("x", "$12", true), "x2");
    regex.SetExpression("(?<n>y)");
    EXPECT_EQ(regex.Replace("y", "[${n}]", true), "[y]");
    regex.SetExpression("(?<m>y)");
    // The new expression has no group "n", so it gives empty text.
    EXPECT_EQ(regex.Replace("y", "[${n}]", true), "[]");
    EXPECT_EQ(regex.Replace("yy", "\\u${m}\\L$0Z", true), "YyzYyz");
    std::string out = "kept:";
    ASSERT_TRUE(regex.Exec("y"));
    // SubstituteInto appends to what the string already holds.
    regex.SubstituteInto("<$&>", out);
    EXPECT_EQ(out, "kept:<y>");
}

} // namespace
} // namespace qorv
