/*
 * Checks the modifiers that act on a tag's value, first one at a time through the parser's
 * ApplyModifier and then chained inside whole patterns through TPreparedTags::ReplaceTags. The
 * fixture resets the global configuration before and after each test. It gives one item a metadata
 * reader with two fields, title and fallback, which the alt modifier and the pattern rows read.
 * Each table row pairs a modifier kind, an input value and its arguments with the exact expected
 * text, so each row pins down one rule: character positions, text used as a start, out-of-range
 * counts, wrapping 64-bit arithmetic, or the width cap.
 */
#include "core/Config.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "tags/PreparedTags.h"
#include "tags/TagParser.h"

#include <gtest/gtest.h>

namespace qorv {
namespace {

using Mod = TTagModifier;

class TagModifiersTest : public ::testing::Test {
protected:
    // Config is process-wide state, so it is reset first; otherwise a setting left by another
    // test, such as the replacement character, would change these results.
    void SetUp() override {
        Config().SetDefaults();
        // Only title (photo) and fallback (from fallback) exist, so any other field, such as
        // comment in the pattern rows, reads as empty.
        item_.Reader = std::make_unique<TMetaData>();
        item_.Reader->AddValue("title", "photo");
        item_.Reader->AddValue("fallback", "from fallback");
    }
    void TearDown() override { Config().SetDefaults(); }

    // Uses the shared parser with run index 0 and the fixture's context, so a modifier that looks
    // up another field (alt) reads it from item_.
    std::string Apply(Mod kind, const std::string& value, const TTagParams& arguments) {
        return TagParser().ApplyModifier(kind, value, arguments, item_, 0, context_);
    }

    TRenInfo item_{"/a/photo.jpg", true};
    TRunContext context_;
};

// Arguments are the colon-separated parameters as the parser hands them over, and Expected is
// compared as a whole string.
struct ModifierRow {
    Mod Kind;
    const char* Value;
    TTagParams Arguments;
    const char* Expected;
};

// Positions count from 1 in characters, and a start given as text means just after that text.
// Substr 2,3 on abcdef gives bcd, while Remove b removes from after b to the end, leaving ab. A
// count of 0, a start past the end, or text that is not found leaves Remove's value unchanged. Add
// reads both sides as integers, so 007 plus 5 gives 12, and a value that is not a number is
// returned as it is.
TEST_F(TagModifiersTest, EveryModifierOnAValue) {
    const ModifierRow rows[] = {
        {Mod::Substr, "abcdef", {"2", "3"}, "bcd"},
        {Mod::Substr, "abcdef", {"1", "3", "c"}, "def"},
        {Mod::Substr, "abcdef", {}, ""},
        {Mod::RSubstr, "abcdef", {"1", "3"}, "def"},
        {Mod::RSubstr, "abcdef", {"2", "3"}, "cde"},
        {Mod::Remove, "abcdef", {"2", "3"}, "aef"},
        {Mod::Remove, "abcdef", {"b"}, "ab"},
        {Mod::Remove, "abcdef", {}, ""},
        {Mod::Remove, "abcdef", {"4", "99"}, "abc"},
        {Mod::Remove, "abcdef", {"7"}, "abcdef"},
        {Mod::Remove, "abcdef", {"zz"}, "abcdef"},
        {Mod::Remove, "abcdef", {"2", "0"}, "abcdef"},
        {Mod::Remove, "aébc", {"2", "2"}, "ac"},
        {Mod::Replace, "banana", {"A", "x"}, "bxnxnx"},
        {Mod::Replace, "banana", {"an"}, "ba"},
        {Mod::Replace, "banana", {"", "x"}, "banana"},
        {Mod::Lower, "ABCDEF", {}, "abcdef"},
        {Mod::Upper, "abcdef", {"2", "2"}, "aBCdef"},
        {Mod::Upper, "abcdef", {"c"}, "abcDEF"},
        {Mod::Upper, "abcdef", {"zz"}, "ABCDEF"}, // a start not found counts as 1
        {Mod::Upper, "abcdef", {"3", "0"}, "abCDEF"},
        {Mod::Upper, "éab", {"1", "1"}, "Éab"},
        {Mod::Upper, "straße", {}, "STRAßE"},
        {Mod::TitleCase, "war and peace", {}, "War and Peace"},
        {Mod::TitleCase, "war and peace", {"5"}, "war And Peace"},
        {Mod::Word, "my_holiday photo-01", {"2", "2"}, "holiday photo"},
        {Mod::Word, "my_holiday photo-01", {}, "my"},
        {Mod::Append, "photo", {"_x"}, "photo_x"},
        {Mod::Append, "photo", {}, "photo"},
        {Mod::Prepend, "photo", {"x_"}, "x_photo"},
        {Mod::Pad, "abc", {"6"}, "000abc"},
        {Mod::Pad, "abc", {"6", "_"}, "___abc"},
        {Mod::Pad, "abc", {"2"}, "abc"},
        {Mod::Pad, "abc", {"xxxxx"}, "00abc"},
        {Mod::Pad, "a", {"05"}, "0a"},
        {Mod::Pad, "a", {"3a"}, "a"},
        {Mod::Pad, "", {"3"}, ""},
        {Mod::Pad, "a", {}, "a"},
        {Mod::Pad, "ab", {""}, "ab"},
        {Mod::Add, "007", {"5"}, "12"},
        {Mod::Add, "a7", {"5"}, "a7"},
        {Mod::Add, "7", {"x"}, "7"},
        {Mod::Add, "7", {}, "7"},
        {Mod::Add, "9223372036854775807", {"1"}, "-9223372036854775808"},  // wraps around
        {Mod::Add, "99999999999999999999", {"1"}, "99999999999999999999"}, // not a 64-bit number
        {Mod::Subtract, "-9223372036854775808", {"1"}, "9223372036854775807"},
        {Mod::Subtract, "10", {"-2147483648"}, "2147483658"},
        {Mod::Multiply, "3", {"-4"}, "-12"},
        {Mod::Multiply, "9223372036854775807", {"2"}, "-2"},
        {Mod::Divide, "10", {"0"}, "10"},
        {Mod::Divide, "-7", {"4"}, "-1"},
        {Mod::Divide, "-9223372036854775808", {"-1"}, "-9223372036854775808"}, // the one quotient that wraps
        {Mod::Add, "5", {"2147483648"}, "5"},                                  // the operand is a 32-bit number, else 0
        {Mod::Trim, " \t a b \n", {}, "a b"},
        {Mod::Trim, " \t\n", {}, ""},
        {Mod::Prefix, "img_001", {"IMG_"}, "img_001"},
        {Mod::Prefix, "001", {"IMG_"}, "IMG_001"},
        {Mod::Prefix, "001", {}, "001"},
        {Mod::Suffix, "a.JPG", {".jpg"}, "a.JPG"},
        {Mod::Suffix, "a", {".jpg"}, "a.jpg"},
        {Mod::Insert, "abcdef", {"-", "3"}, "ab-cdef"},
        {Mod::Insert, "abcdef", {"-", "7"}, "abcdef-"},
        {Mod::Insert, "abcdef", {"-", "zz"}, "-abcdef"},
        {Mod::Insert, "abcdef", {"-"}, "-abcdef"},
        {Mod::Insert, "abcdef", {"-", "c"}, "abc-def"},
        {Mod::Default, "abc", {"none"}, "abc"},
        {Mod::Alt, "abc", {"title"}, "abc"},
    };
    // The kind is printed as its enum number so that a failing row can be found in the table.
    for (const ModifierRow& row : rows)
        EXPECT_EQ(Apply(row.Kind, row.Value, row.Arguments), row.Expected)
            << "kind " << static_cast<int>(row.Kind) << " on '" << row.Value << "'";
}

// The width is capped at 4096 characters, whether it comes from a huge number or from a
// letters-only argument 10000 characters long.
TEST_F(TagModifiersTest, PaddingWidthIsCapped) {
    EXPECT_EQ(Apply(Mod::Pad, "a", {"2000000000"}).size(), 4096u);
    EXPECT_EQ(Apply(Mod::Pad, "a", {std::string(10000, 'x')}).size(), 4096u);
}

// Default and Alt replace an empty value, while every other modifier listed below returns empty
// text unchanged.
TEST_F(TagModifiersTest, OnlyDefaultAndAltActOnAnEmptyValue) {
    EXPECT_EQ(Apply(Mod::Default, "", {"none"}), "none");
    EXPECT_EQ(Apply(Mod::Default, "", {}), "");
    EXPECT_EQ(Apply(Mod::Alt, "", {"title"}), "photo");
    EXPECT_EQ(Apply(Mod::Alt, "", {"title", "upper"}), "PHOTO");
    // Arguments after the field name form a modifier chain on the looked-up value: title is photo,
    // and remove from 3 keeps ph.
    EXPECT_EQ(Apply(Mod::Alt, "", {"title", "remove", "3"}), "ph");
    EXPECT_EQ(Apply(Mod::Alt, "", {"missing"}), "");
    EXPECT_EQ(Apply(Mod::Alt, "", {"a<b"}), ""); // cannot be prepared: empty, status untouched
    // Status is checked once, after all the alt calls, so none of them sets it, including the
    // missing field.
    EXPECT_EQ(item_.Status, 0);
    for (Mod kind : {Mod::Append, Mod::Prepend, Mod::Pad, Mod::Prefix, Mod::Suffix, Mod::Insert, Mod::Add, Mod::Upper})
        EXPECT_EQ(Apply(kind, "", {"x"}), "") << static_cast<int>(kind);
}

// Modifiers run left to right, so upper then append keeps _x in lower case, and append then upper
// raises it. The Upper row shows that modifier names match regardless of case. Comment is empty,
// so only default changes it and append leaves it empty.
TEST_F(TagModifiersTest, ModifiersChainInPatterns) {
    const std::pair<const char*, const char*> rows[] = {
        {"<Title:upper:append:_x>", "PHOTO_x"},
        {"<Title:append:_x:upper>", "PHOTO_X"},
        {"<Title:Upper>", "PHOTO"},
        {"<Title:substr:1:3:upper>", "PHO"},
        {"<Comment:default:none>", "none"},
        {"<Comment:append:x>", ""},
        {"<Comment:alt:fallback:upper>", "FROM FALLBACK"},
        {"<Title:replace:o:\"a:b\">", "pha-bta-b"}, // the value's ":" becomes the replacement character
    };
    // ReplaceTags prepares and evaluates the pattern in one call, against the same item and
    // context that Apply uses.
    for (const auto& [pattern, expected] : rows)
        EXPECT_EQ(TPreparedTags::ReplaceTags(pattern, item_, 0, context_), expected) << pattern;
}

} // namespace
} // namespace qorv
