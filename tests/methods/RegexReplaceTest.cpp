/*
 * Tests the two regex replace helpers and the converter for backslash group references.
 * RegexReplaceOccurrence takes a 1-based occurrence with 0 for all, and RegexReplaceNthMatch takes
 * a 0-based ordinal. Both return the text unchanged when the number is out of range, and both
 * expand $-references only when substitution is on.
 */
#include "methods/RegexReplace.h"

#include <gtest/gtest.h>

#include <utility>

namespace qorv {
namespace {

struct ReplaceCaseRegexReplace {
    const char* Expression;
    const char* Text;
    const char* Replacement;
    bool UseSubstitution;
    int Which; // occurrence (1-based, 0 all) or 0-based ordinal
    const char* Expected;
};

TEST(RegexReplace, ReplaceOccurrence) {
    const ReplaceCaseRegexReplace cases[] = {
        {"ab", "ab-ab-ab", "X", false, 2, "ab-X-ab"},
        {"ab", "ab-ab-ab", "X", false, 0, "X-X-X"},
        {"ab", "ab-ab-ab", "X", false, 4, "ab-ab-ab"},
        {"ab", "ab-ab-ab", "X", false, -1, "ab-ab-ab"},
        {"zz", "ab-ab-ab", "X", false, 0, "ab-ab-ab"},
        {"(\\d+)-(\\d+)", "a 12-34", "$2-$1", true, 0, "a 34-12"},
        {"(\\d+)-(\\d+)", "a 12-34", "$2-$1", false, 0, "a $2-$1"},
        {"\\d", "a1b2c3", "<$0>", true, 3, "a1b2c<3>"},
        // After an empty match the walk moves one character on.
        {"\\d*", "12a", "X", false, 0, "XXaX"},
        {"x*", "éa", "-", false, 0, "-é-a-"},
        // An expansion that is a lone "$" from another template puts in nothing; "$" itself stays.
        {"a", "cab", "\\$", true, 0, "cb"},
        {"a", "cab", "$", true, 0, "c$b"},
        {"(a)", "cab", "\\U$1x", true, 0, "cAXb"},
    };
    for (const ReplaceCaseRegexReplace& c : cases) {
        SCOPED_TRACE(std::string(c.Expression) + " on " + c.Text + " with " + c.Replacement);
        RegExpr regex(c.Expression);
        EXPECT_EQ(RegexReplaceOccurrence(regex, c.Text, c.Replacement, c.UseSubstitution, c.Which), c.Expected);
    }
}

TEST(RegexReplace, ReplaceNthMatch) {
    const ReplaceCaseRegexReplace cases[] = {
        {"(\\d+)", "a1b22c333", "X", true, 0, "aXb22c333"},
        {"(\\d+)", "a1b22c333", "[$1]", true, 1, "a1b[22]c333"},
        {"(\\d+)", "a1b22c333", "X", true, 3, "a1b22c333"},
        {"(\\d+)", "a1b22c333", "X", true, -1, "a1b22c333"},
        {"(-?\\d+)", "t-5", "-4", true, 0, "t-4"},
        // No rule for a lone "$" here.
        {"a", "cab", "\\$", true, 0, "c$b"},
    };
    for (const ReplaceCaseRegexReplace& c : cases) {
        SCOPED_TRACE(std::string(c.Expression) + " on " + c.Text);
        RegExpr regex(c.Expression);
        EXPECT_EQ(RegexReplaceNthMatch(regex, c.Text, c.Replacement, c.Which, c.UseSubstitution), c.Expected);
    }
}

TEST(RegexReplace, InvalidExpressionRaisesOnUse) {
    // Building the RegExpr from "(" does not throw; the error comes only when it is used.
    RegExpr regex("(");
    EXPECT_THROW(RegexReplaceOccurrence(regex, "abc", "x", true, 0), ERegExprError);
    EXPECT_THROW(RegexReplaceNthMatch(regex, "abc", "x", 0, true), ERegExprError);
}

TEST(RegexReplace, ConvertGroupRefs) {
    const std::pair<const char*, const char*> rows[] = {
        {"\\2-\\1", "$2-$1"}, {"$1", "$1"},  {"\\n\\\\", "\\n\\\\"},         {"\\\\1", "\\$1"},
        {"x\\", "x\\"},       {"\\0", "$0"}, {"\\1-\\2\\n\\", "$1-$2\\n\\"}, {"$0\\\\9", "$0\\$9"},
    };
    for (const auto& [input, expected] : rows)
        EXPECT_EQ(ConvertGroupRefs(input), expected) << input;
}

} // namespace
} // namespace qorv
