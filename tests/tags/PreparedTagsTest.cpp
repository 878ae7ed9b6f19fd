#include "tags/PreparedTags.h"

#include "core/Config.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "metadata/MetaData.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qorv {
namespace {

struct PatternCase {
    std::string Pattern;
    std::string Expected;
};

// ---- Balance and validity

TEST(PreparedTagsParse, BalanceDecidesValidity) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},         {"plain", true},           {"a<b", false},     {"a>b", false},
        {"x>y<Name", true}, {"(?<year>\\d{4})", true}, {"(?<=a)b", false}, // a "<" made literal still counts
        {"<a><b>", true},   {"<<a>>", true},
    };
    for (const auto& [pattern, balanced] : cases) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(TPreparedTags::TagsBalanced(pattern), balanced);
        EXPECT_EQ(TPreparedTags::GetPrepared(pattern) != nullptr, balanced);
    }
    EXPECT_THROW(TPreparedTags("a<b"), EInvalidTagsException);
    try {
        TPreparedTags("a>b");
    } catch (const EInvalidTagsException& e) {
        EXPECT_STREQ(e.what(), "Invalid tags");
    }

    TRenInfo item("/p/photo.jpg", true);
    TRunContext context;
    EXPECT_EQ(TPreparedTags::ReplaceTags("a>b", item, 0, context), "a>b"); // no "<": not even parsed
    EXPECT_EQ(TPreparedTags::ReplaceTags("a<b", item, 0, context), "");
    EXPECT_EQ(item.Status, 0); // an invalid pattern sets no status here
}

// ---- Prepared form

TEST(PreparedTagsParse, DumpsThePreparedForm) {
    const std::vector<PatternCase> cases = {
        // Without "<" the text stays whole, control characters included.
        {"", "''"},
        {"it's a\x01 b", R"('it\'s a\x01 b')"},
        // With tags every control byte disappears.
        {"a\x01<zz>\tb", "'a' <zz?> 'b'"},
        {"x>y<Name", "'x' 'y' <name>"},
        {"IMG_<Img Year><Img Month>_<Inc Nr:001>", "'IMG_' <img year> <img month> '_' <inc nr '001'>"},
        // Outside a tag the colon, the bar and the quote are text; tags do not nest.
        {"a:b|\"c<zz>", R"('a:b|"c' <zz?>)"},
        {"<a<b>>", "<a?> <b?>"},
        // Regular-expression groups stay literal, unless "?<" ends the pattern or follows a tag's text.
        {"(?<year>\\d{4})", R"('(?<year>\\d{4})')"},
        {"a?<zz>b", "'a?<zz>b'"},
        {">a?<", "'a?' <?>"},
        {"<zz?<x>>", "<zz?\?> <x?>"}, // the name "zz?", valued from metadata
        // Names: lower-cased, the registry entry of the whole name or of the part after the blank, else metadata.
        {"<NAME><My Img Year><ID3 Artist><Field X>", "<name> <my img year@img year> <id3 artist?> <field x?>"},
        // Alternatives come before the parameters.
        {"<zz|b:2>", "<zz? '2' |'b'>"},
        {"<zz:2|b>", "<zz? '2|b'>"},
        {"<Name|\"a|b\">", "<name |'a|b'>"},
        {"<Name||Ext>", "<name |<ext>>"},
        {"<Name|||Ext>", "<name |<ext>>"},
        {"<Name||My Ext|x||Missing Field|>", "<name |<my ext@ext> |'x' |<missing field?> |''>"},
        {"<zz|\"b:c\">", "<zz? 'c\"' |'b'>"}, // quoting an alternative does not protect a colon
        // Parameters, quoting and modifiers.
        {"<zz:\"a:b\":\"x\"\"y\":x\"y\":\"xy\"z:\"open>", R"(<zz? 'a:b' 'x"y' 'x"y"' 'xy' 'open'>)"},
        {"<Name:upper>", "<name :upper>"},
        {"<Name:Upper>", "<name :upper>"},
        {"<Name:\"upper\">", "<name 'upper'>"},
        {"<Name:1upper>", "<name '1upper'>"},
        {"<Name:substr:1:3:UPPER:append:\"upper\">", "<name :substr('1','3') :upper :append('upper')>"},
        {"<Name|x:3:add:1>", "<name '3' |'x' :add('1')>"},
        // Fixed parameters are the tag's own even when they spell a modifier word.
        {"<Csv:upper:lower>", "<csv 'upper' :lower>"},
        {"<zz:upper:lower>", "<zz? :upper :lower>"},
        // Delimiters.
        {"<a><-:_><b><-><c>", "<a?> ~'_' <b?> ~'_' <c?>"},
        {"<-><a><Delimiter:\"x:y\"><-:><DELIMITER>", "~' - ' <a?> ~'x:y' ~'x:y' ~'x:y'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Pattern);
        const TPreparedTagsPtr prepared = TPreparedTags::GetPrepared(c.Pattern);
        ASSERT_NE(prepared, nullptr);
        EXPECT_EQ(prepared->Dump(), c.Expected);
    }
}

TEST(PreparedTagsParse, HasTagsOnlyForATagOutsideLiteralText) {
    for (const auto& [pattern, hasTags] : std::vector<std::pair<std::string, bool>>{
             {"abc", false}, {"(?<y>\\d)", false}, {"a?<zz>", false}, {"<zz>", true}, {">x<", true}}) {
        const TPreparedTagsPtr prepared = TPreparedTags::GetPrepared(pattern);
        ASSERT_NE(prepared, nullptr) << pattern;
        EXPECT_EQ(prepared->HasTags, hasTags) << pattern;
    }
}

TEST(PreparedTagsParse, ModifierWords) {
    const std::vector<std::string> words = {"",         "substr",    "rsubstr", "remove",  "replace", "lower",
                                            "upper",    "word",      "append",  "prepend", "pad",     "add",
                                            "subtract", "trim",      "prefix",  "suffix",  "insert",  "default",
                                            "alt",      "titlecase", "divide",  "multiply"};
    for (std::size_t kind = 1; kind < words.size(); ++kind)
        EXPECT_EQ(TPreparedTags::GetModifierKind(words[kind]), static_cast<TTagModifier>(kind)) << words[kind];
    for (const auto& [text, kind] :
         std::vector<std::pair<std::string, TTagModifier>>{{"UPPER", TTagModifier::Upper},
                                                           {"TitleCase", TTagModifier::TitleCase},
                                                           {"", TTagModifier::None},
                                                           {"1upper", TTagModifier::None},
                                                           {"0", TTagModifier::None},
                                                           {"uppers", TTagModifier::None},
                                                           {"\"upper\"", TTagModifier::None},
                                                           {" upper", TTagModifier::None},
                                                           {"none", TTagModifier::None}})
        EXPECT_EQ(TPreparedTags::GetModifierKind(text), kind) << text;
}

// ---- Cache

TEST(PreparedTagsCacheTest, PatternsAreSharedByExactText) {
    const TPreparedTagsPtr lower = TPreparedTags::GetPrepared("a");
    const TPreparedTagsPtr upper = TPreparedTags::GetPrepared("A");
    ASSERT_NE(lower, nullptr);
    EXPECT_NE(lower, upper);
    EXPECT_EQ(TPreparedTags::GetPrepared("a"), lower);

    const std::size_t count = PreparedTagsCache().Count();
    EXPECT_EQ(TPreparedTags::GetPrepared("a<b"), nullptr);
    EXPECT_EQ(PreparedTagsCache().Count(), count); // a failed parse stores nothing

    // A holder keeps its pattern when the cache is emptied; the next request parses afresh.
    const TPreparedTagsPtr held = TPreparedTags::GetPrepared("<Name>!");
    PreparedTagsCache().FreeAll();
    EXPECT_EQ(PreparedTagsCache().Count(), 0u);
    TRenInfo item("/p/photo.jpg", true);
    TRunContext context;
    EXPECT_EQ(held->Evaluate(item, 0, context), "photo!");
    EXPECT_NE(TPreparedTags::GetPrepared("<Name>!"), held);
}

// ---- Evaluation

class PreparedTagsEvaluate : public testing::Test {
protected:
    // An item named "photo.jpg" whose metadata gives the tags a and c values and leaves b empty.
    PreparedTagsEvaluate() : item_("/pics/photo.jpg", true) {
        item_.Reader = std::make_unique<TMetaData>();
        item_.Reader->Values.AddValue("a", "a");
        item_.Reader->Values.AddValue("c", "c");
    }

    std::string Evaluate(const std::string& pattern) {
        const TPreparedTagsPtr prepared = TPreparedTags::GetPrepared(pattern);
        return prepared ? prepared->Evaluate(item_, 0, context_) : "<invalid>";
    }

    TRenInfo item_;
    TRunContext context_;
};

TEST_F(PreparedTagsEvaluate, PatternsGiveTheirText) {
    const std::vector<PatternCase> cases = {
        {"(?<year>\\d{4})", "(?<year>\\d{4})"},
        {"x>y<a", "xya"},
        {"a\x01<a>\x02"
         "b",
         "aab"},
        {"[<Name>]", "[photo]"},
        // Delimiters stand only between two non-empty pieces.
        {"<a><delimiter:_><b><c>", "a_c"},
        {"<a><-:_><b><-><c>", "a_c"},
        {"<-><a><c>", "a - c"},
        {"<a><-:_><c><delimiter:><a>", "a_c_a"},
        {"<a><delimiter:><c>", "a - c"},
        {"<b><-:_><a>", "a"},
        {"<a><-:_>", "a"},
        {"<a><-:_><b>", "a"},
        {"x<-:_><a>", "x_a"},
        // Alternatives.
        {"<b|\"x|y\">", "x-y"}, // the bar survives parsing, then goes like any forbidden character
        {"<b||Name>", "photo"},
        {"<b|||Name>", "photo"},
        {"<b|none>", "none"},
        {"<Missing||Name:upper>", "PHOTO"},
        {"<Name|none>", "photo"},
        // A quoted modifier word is a parameter.
        {"<Name:upper>", "PHOTO"},
        {"<Name:\"upper\">", "photo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Pattern);
        EXPECT_EQ(Evaluate(c.Pattern), c.Expected);
        EXPECT_EQ(TPreparedTags::ReplaceTags(c.Pattern, item_, 0, context_), c.Expected);
    }
    EXPECT_EQ(item_.Status, 0);

    Config().ReplaceCharDisabled = true;
    EXPECT_EQ(Evaluate("<b|\"x|y\">"), "x|y");
    Config().ReplaceCharDisabled = false;

    // Without "<" ReplaceTags hands the text back untouched, control characters included.
    EXPECT_EQ(TPreparedTags::ReplaceTags("a\x01:b", item_, 0, context_), "a\x01:b");
}

// A value that makes a whole path part "." or ".." would choose a folder above the one the pattern names: the
// dots that came from values are replaced, as a "/" in a value is. Dots the user wrote stay, and a value's dots
// beside other characters are no path part of their own.
TEST_F(PreparedTagsEvaluate, ValuesNeverMakeAPathPartOfDots) {
    item_.Reader->Values.AddValue("d", ".");
    item_.Reader->Values.AddValue("dd", "..");
    item_.Reader->Values.AddValue("up", "../..");
    const std::vector<PatternCase> cases = {
        {"out/<dd>/<dd>", "out/--/--"},
        {"<dd>", "--"},
        {"<d>", "-"},
        {"<up>/x", "..-../x"}, // the "/" is replaced first: no part of dots is left
        {"out/<d>/x", "out/-/x"},
        {"<d><d>/x", "--/x"},
        {".<d>/x", ".-/x"}, // the user's dot and the value's make ".."
        {"<dd|x>/<b|x>", "--/x"},
        {"<dd:upper>", "--"},
        {"../<dd>/./x", "../--/./x"},
        {"..<b>/x", "../x"}, // an empty value leaves the user's dots alone
        {"<dd>.mp3", "...mp3"},
        {"<dd>x/<d> ", "..x/. "},
        {"<a>/<dd>/<a>", "a/--/a"},
        {"<a><-:/><dd>", "a/--"},
        {"<Name>", "photo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Pattern);
        EXPECT_EQ(Evaluate(c.Pattern), c.Expected);
    }
    // The replacement as set; where it is off or empty, "_": no value leads out, nor leaves an empty part.
    Config().ReplaceChar = "+";
    EXPECT_EQ(Evaluate("x/<dd>"), "x/++");
    Config().ReplaceChar = "";
    EXPECT_EQ(Evaluate("<dd>/x"), "__/x");
    Config().ReplaceCharDisabled = true;
    EXPECT_EQ(Evaluate("x/<up>"), "x/__/__");
    Config().SetDefaults();
    EXPECT_EQ(item_.Status, 0);
}

// A replacement that holds a dot ("." writes 10:30 as 10.30) makes dots of a value's "/" and ":" too, and must
// neither leave a part of dots as it is nor make one: the part is judged as written, and "_" stands in for the
// value's dots, as where the replacement is off.
TEST_F(PreparedTagsEvaluate, AReplacementWithADotMakesNoPathPartOfDots) {
    struct TDotReplacementCase {
        const char* Replacement;
        const char* Value;
        const char* Expected; // of "out/<v>/x"
    };
    // clang-format off
    const TDotReplacementCase cases[] = {
        {".", "..", "out/__/x"},
        {".", "//", "out/__/x"},
        {".", "/.", "out/__/x"},
        {".", "./", "out/__/x"},
        {".", ":.", "out/__/x"},
        {".", "\\\\", "out/__/x"},
        {".", "\\", "out/_/x"},
        {".", ".", "out/_/x"},
        {".", "/", "out/_/x"},
        {".", "10:30", "out/10.30/x"}, // what the replacement is for
        {".", "a/..", "out/a.../x"},
        {".", "../..", "out/...../x"},
        {"..", ".", "out/_/x"},        // not turned into ".."
        {"..", ":", "out/__/x"},
        {"..", "..", "out/__/x"},
        {"..", "a:b", "out/a..b/x"},
        {"x.", ".", "out/_/x"},
        {"x.", "/", "out/x./x"},
        {"-", "/", "out/-/x"},
        {"-", ":.", "out/-./x"},
    };
    // clang-format on
    int key = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("replacement '") + c.Replacement + "', value '" + c.Value + "'");
        Config().ReplaceChar = c.Replacement;
        const std::string name = "v" + std::to_string(key++);
        item_.Reader->Values.AddValue(name, c.Value);
        EXPECT_EQ(Evaluate("out/<" + name + ">/x"), c.Expected);
    }
    // The user's own dot beside a value's.
    Config().ReplaceChar = ".";
    item_.Reader->Values.AddValue("colon", ":");
    EXPECT_EQ(Evaluate("out/.<colon>/x"), "out/._/x");
    EXPECT_EQ(Evaluate("../<colon>"), "../_");
    Config().SetDefaults();
    EXPECT_EQ(item_.Status, 0);
}

TEST_F(PreparedTagsEvaluate, ARaisingTagGivesStatus116AndTheRestStays) {
    EXPECT_EQ(Evaluate("A<Inc Nr:x>B<Name>"), "ABphoto");
    EXPECT_EQ(item_.Status, kStatusInvalidTag);

    // The delimiter waits over the tag that gave nothing.
    item_.Status = 0;
    EXPECT_EQ(Evaluate("<a><-:_><Inc Nr:x><c>"), "a_c");
    EXPECT_EQ(item_.Status, kStatusInvalidTag);
}

} // namespace
} // namespace qorv
