#include "core/Config.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "tags/PreparedTags.h"
#include "tags/TagParser.h"

#include <gtest/gtest.h>

namespace qorv {
namespace {

using M = TTagModifier;

class TagModifiersTest : public ::testing::Test {
protected:
    void SetUp() override {
        Config().SetDefaults();
        item_.Reader = std::make_unique<TMetaData>();
        item_.Reader->AddValue("title", "photo");
        item_.Reader->AddValue("fallback", "from fallback");
    }
    void TearDown() override { Config().SetDefaults(); }

    std::string Apply(M kind, const std::string& value, const TTagParams& arguments) {
        return TagParser().ApplyModifier(kind, value, arguments, item_, 0, context_);
    }

    TRenInfo item_{"/a/photo.jpg", true};
    TRunContext context_;
};

struct ModifierRow {
    M Kind;
    const char* Value;
    TTagParams Arguments;
    const char* Expected;
};

TEST_F(TagModifiersTest, EveryModifierOnAValue) {
    const ModifierRow rows[] = {
        {M::Substr, "abcdef", {"2", "3"}, "bcd"},
        {M::Substr, "abcdef", {"1", "3", "c"}, "def"},
        {M::Substr, "abcdef", {}, ""},
        {M::RSubstr, "abcdef", {"1", "3"}, "def"},
        {M::RSubstr, "abcdef", {"2", "3"}, "cde"},
        {M::Remove, "abcdef", {"2", "3"}, "aef"},
        {M::Remove, "abcdef", {"b"}, "ab"},
        {M::Remove, "abcdef", {}, ""},
        {M::Remove, "abcdef", {"4", "99"}, "abc"},
        {M::Remove, "abcdef", {"7"}, "abcdef"},
        {M::Remove, "abcdef", {"zz"}, "abcdef"},
        {M::Remove, "abcdef", {"2", "0"}, "abcdef"},
        {M::Remove, "aébc", {"2", "2"}, "ac"},
        {M::Replace, "banana", {"A", "x"}, "bxnxnx"},
        {M::Replace, "banana", {"an"}, "ba"},
        {M::Replace, "banana", {"", "x"}, "banana"},
        {M::Lower, "ABCDEF", {}, "abcdef"},
        {M::Upper, "abcdef", {"2", "2"}, "aBCdef"},
        {M::Upper, "abcdef", {"c"}, "abcDEF"},
        {M::Upper, "abcdef", {"zz"}, "ABCDEF"}, // a start not found counts as 1
        {M::Upper, "abcdef", {"3", "0"}, "abCDEF"},
        {M::Upper, "éab", {"1", "1"}, "Éab"},
        {M::Upper, "straße", {}, "STRAßE"},
        {M::TitleCase, "war and peace", {}, "War and Peace"},
        {M::TitleCase, "war and peace", {"5"}, "war And Peace"},
        {M::Word, "my_holiday photo-01", {"2", "2"}, "holiday photo"},
        {M::Word, "my_holiday photo-01", {}, "my"},
        {M::Append, "photo", {"_x"}, "photo_x"},
        {M::Append, "photo", {}, "photo"},
        {M::Prepend, "photo", {"x_"}, "x_photo"},
        {M::Pad, "abc", {"6"}, "000abc"},
        {M::Pad, "abc", {"6", "_"}, "___abc"},
        {M::Pad, "abc", {"2"}, "abc"},
        {M::Pad, "abc", {"xxxxx"}, "00abc"},
        {M::Pad, "a", {"05"}, "0a"},
        {M::Pad, "a", {"3a"}, "a"},
        {M::Pad, "", {"3"}, ""},
        {M::Pad, "a", {}, "a"},
        {M::Pad, "ab", {""}, "ab"},
        {M::Add, "007", {"5"}, "12"},
        {M::Add, "a7", {"5"}, "a7"},
        {M::Add, "7", {"x"}, "7"},
        {M::Add, "7", {}, "7"},
        {M::Add, "9223372036854775807", {"1"}, "-9223372036854775808"},  // wraps around
        {M::Add, "99999999999999999999", {"1"}, "99999999999999999999"}, // not a 64-bit number
        {M::Subtract, "-9223372036854775808", {"1"}, "9223372036854775807"},
        {M::Subtract, "10", {"-2147483648"}, "2147483658"},
        {M::Multiply, "3", {"-4"}, "-12"},
        {M::Multiply, "9223372036854775807", {"2"}, "-2"},
        {M::Divide, "10", {"0"}, "10"},
        {M::Divide, "-7", {"4"}, "-1"},
        {M::Divide, "-9223372036854775808", {"-1"}, "-9223372036854775808"}, // the one quotient that wraps
        {M::Add, "5", {"2147483648"}, "5"},                                  // the operand is a 32-bit number, else 0
        {M::Trim, " \t a b \n", {}, "a b"},
        {M::Trim, " \t\n", {}, ""},
        {M::Prefix, "img_001", {"IMG_"}, "img_001"},
        {M::Prefix, "001", {"IMG_"}, "IMG_001"},
        {M::Prefix, "001", {}, "001"},
        {M::Suffix, "a.JPG", {".jpg"}, "a.JPG"},
        {M::Suffix, "a", {".jpg"}, "a.jpg"},
        {M::Insert, "abcdef", {"-", "3"}, "ab-cdef"},
        {M::Insert, "abcdef", {"-", "7"}, "abcdef-"},
        {M::Insert, "abcdef", {"-", "zz"}, "-abcdef"},
        {M::Insert, "abcdef", {"-"}, "-abcdef"},
        {M::Insert, "abcdef", {"-", "c"}, "abc-def"},
        {M::Default, "abc", {"none"}, "abc"},
        {M::Alt, "abc", {"title"}, "abc"},
    };
    for (const ModifierRow& row : rows)
        EXPECT_EQ(Apply(row.Kind, row.Value, row.Arguments), row.Expected)
            << "kind " << static_cast<int>(row.Kind) << " on '" << row.Value << "'";
}

TEST_F(TagModifiersTest, PaddingWidthIsCapped) {
    EXPECT_EQ(Apply(M::Pad, "a", {"2000000000"}).size(), 4096u);
    EXPECT_EQ(Apply(M::Pad, "a", {std::string(10000, 'x')}).size(), 4096u);
}

TEST_F(TagModifiersTest, OnlyDefaultAndAltActOnAnEmptyValue) {
    EXPECT_EQ(Apply(M::Default, "", {"none"}), "none");
    EXPECT_EQ(Apply(M::Default, "", {}), "");
    EXPECT_EQ(Apply(M::Alt, "", {"title"}), "photo");
    EXPECT_EQ(Apply(M::Alt, "", {"title", "upper"}), "PHOTO");
    EXPECT_EQ(Apply(M::Alt, "", {"title", "remove", "3"}), "ph");
    EXPECT_EQ(Apply(M::Alt, "", {"missing"}), "");
    EXPECT_EQ(Apply(M::Alt, "", {"a<b"}), ""); // cannot be prepared: empty, status untouched
    EXPECT_EQ(item_.Status, 0);
    for (M kind : {M::Append, M::Prepend, M::Pad, M::Prefix, M::Suffix, M::Insert, M::Add, M::Upper})
        EXPECT_EQ(Apply(kind, "", {"x"}), "") << static_cast<int>(kind);
}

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
    for (const auto& [pattern, expected] : rows)
        EXPECT_EQ(TPreparedTags::ReplaceTags(pattern, item_, 0, context_), expected) << pattern;
}

} // namespace
} // namespace qorv
