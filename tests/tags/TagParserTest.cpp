/*
 * Tests the tag registry of TTagParser and the evaluation of whole patterns through TPreparedTags.
 * The fixture resets the global configuration and gives one item a metadata reader with text and
 * date fields and a FileCount of 42. Expand prepares a pattern with GetPrepared and evaluates it
 * for an item at a run index. The tests cover name lookup, replacement of characters that file
 * names forbid, the order of alternatives, modifiers and padding, the status set by a failing
 * handler, counters and random values over a run's items, and date offsets across a clock change.
 */
#include "tags/TagParser.h"

#include "core/Config.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "support/ScopedTimeZone.h"
#include "tags/PreparedTags.h"
#include "tags/TagValues.h"

#include <gtest/gtest.h>

#include <set>

namespace qorv {
namespace {

using test::ScopedTimeZone;

class TagParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        Config().SetDefaults();
        item_.Reader = std::make_unique<TMetaData>();
        // The artist value holds both / and :, so it shows which characters replacement touches.
        // Model and datebad hold text that is not a date, and date-format parameters must fall
        // back to that raw text.
        item_.Reader->AddValue("artist", "AC/DC: Live");
        item_.Reader->AddValue("title", "Title");
        item_.Reader->AddValue("datetimeoriginal", "2021:05:06 10:11:12");
        item_.Reader->AddValue("createtime", "2021:05:06 10:11:12");
        item_.Reader->AddValue("model", "EOS 5D");
        item_.Reader->AddValue("datebad", "yesterday");
        // This is the number that <Num Files> prints, so <Num Files:5> gives 00042.
        item_.FileCount = 42;
    }
    void TearDown() override { Config().SetDefaults(); }

    // GetPrepared returns a null pointer for a pattern it cannot parse, and <invalid> makes that
    // case visible in the compared text. The index is the item's position in the run, which
    // counters and random values use.
    std::string Expand(const std::string& pattern, TRenInfo& item, int index = 0) {
        const TPreparedTagsPtr prepared = TPreparedTags::GetPrepared(pattern);
        return prepared ? prepared->Evaluate(item, index, context_) : "<invalid>";
    }
    std::string Expand(const std::string& pattern) { return Expand(pattern, item_); }

    TRenInfo item_{"/music/ab.mp3", true};
    TRunContext context_;
};

// The 148 entries include, for each multi-word name, a second entry with the blanks removed, which
// shares the handler and flags but is a separate record.
TEST_F(TagParserTest, RegistryHoldsEveryNameOnceWithBlankFreeForms) {
    TTagParser& parser = TagParser();
    EXPECT_EQ(parser.TagCount(), 148u);
    const TTagMethod* spaced = parser.FindTag("num files");
    const TTagMethod* compact = parser.FindTag("numfiles");
    ASSERT_TRUE(spaced && compact);
    EXPECT_NE(spaced, compact); // each name has its own entry
    EXPECT_EQ(spaced->Handler, compact->Handler);
    EXPECT_TRUE(compact->ZeroPad);
    EXPECT_EQ(parser.FindTag("datecreated"), nullptr);
    EXPECT_EQ(parser.FindTag("Name"), nullptr); // names are looked up lower-cased
    EXPECT_EQ(parser.FindTag("switch")->FixedParams, 32767);

    // A freshly built parser already holds the built-in tags. Adding my tag with its flags adds
    // two entries, the spaced and the compact form, while other tag, added with false flags, adds
    // only its spaced form. Adding either form of an existing name again throws std::logic_error.
    TTagParser own;
    const std::size_t before = own.TagCount();
    own.AddTag("my tag", nullptr, true, true, 2);
    own.AddTag("other tag", nullptr, false, false, 0);
    EXPECT_EQ(own.TagCount(), before + 3);
    ASSERT_NE(own.FindTag("mytag"), nullptr);
    EXPECT_EQ(own.FindTag("mytag")->FixedParams, 2);
    EXPECT_EQ(own.FindTag("othertag"), nullptr);
    EXPECT_THROW(own.AddTag("my tag", nullptr, false, false, 0), std::logic_error);
    EXPECT_THROW(own.AddTag("mytag", nullptr, false, false, 0), std::logic_error);
}

TEST_F(TagParserTest, ForbiddenCharactersAreReplacedInTagValuesOnly) {
    struct Row {
        const char* Replacement;
        bool Disabled;
        const char* Value;
        const char* Expected;
    };
    const Row rows[] = {
        {"-", false, "AC/DC: Live", "AC-DC- Live"},
        {"-", false, R"(<>:"/\|*?)", "---------"},
        {"", false, "AC/DC: Live", "ACDC Live"},
        {"_x", false, "a?b", "a_xb"},
        {"::", false, "a/b", "a::b"}, // the replacement itself is not replaced again
        {"-", true, "AC/DC: Live", "AC/DC: Live"},
        {"-", false, "plain", "plain"},
    };
    for (const Row& row : rows) {
        Config().ReplaceChar = row.Replacement;
        Config().ReplaceCharDisabled = row.Disabled;
        EXPECT_EQ(TTagParser::ReplaceInvalidChars(row.Value), row.Expected) << row.Value;
    }
    // The defaults restore - as the replacement, which the two pattern checks below rely on.
    Config().SetDefaults();
    EXPECT_EQ(Expand("<Artist>"), "AC-DC- Live");
    EXPECT_EQ(Expand("a/b: <Artist>"), "a/b: AC-DC- Live"); // literal text is never touched
}

TEST_F(TagParserTest, EvaluationOrderAlternativesModifiersPaddingTable) {
    // A fixed BatchNow makes the date tags give the same result on every run.
    context_.BatchNow = EncodeDateTime(DateTimeParts{2024, 5, 6, 7, 8, 9, 0});
    // In an alternative list, text after | is a literal and a name after || is another tag, and
    // the first non-empty value is used. Modifiers then act on that value, and zero padding is
    // applied last. A metadata date without parameters keeps its raw text, and its colons are then
    // replaced, giving 2021-05-06 10-11-12. A date format or offset reformats only a value that
    // reads as a date, so model and datebad come back as they are.
    const std::pair<const char*, const char*> rows[] = {
        {"<Num Files:5>", "00042"},
        {"<Num Files:000>", "042"},
        {"<Num Files:3:add:1>", "043"}, // padding comes after the modifiers
        {"<Date:5>", "5"},              // the date's first parameter is a format, never a width
        {"<Name:9:upper>", "AB"},       // no padding for the name tag
        {"<Comment|Title||Ext>", "Title"},
        {"<Comment||Ext|x>", "mp3"},
        {"<Missing||Name:upper>", "AB"}, // modifiers act on an alternative's value
        {"<Missing||Num Files:5>",
         "42"}, // the alternative gets the tag's parameters; padding needs the tag's own method
        {"<Comment:default:n/a>", "n-a"},
        {"<ID3 Artist>", "AC-DC- Live"}, // the name after the blank as metadata field
        {"<DateTimeOriginal>", "2021-05-06 10-11-12"},
        {"<DateTimeOriginal:yyyy>", "2021"},
        {"<DateTimeOriginal:dd.mm.yyyy:+1d>", "07.05.2021"},
        {"<CreateTime:hh>", "10"},
        {"<CreateTime:x>", "x"},
        {"<Model:yyyy>", "EOS 5D"},
        {"<DateBad:yyyy>", "yesterday"},
        {"<Metadata:DateTimeOriginal:dd.mm.yyyy>", "06.05.2021"},
    };
    for (const auto& [pattern, expected] : rows)
        EXPECT_EQ(Expand(pattern), expected) << pattern;
    // Status stays 0 across all rows, so neither fallbacks nor unreadable dates count as a tag
    // error.
    EXPECT_EQ(item_.Status, 0);
}

// Without parameters the raw text is returned. An empty first parameter already reformats the
// value, giving 2021-05-06, and a single blank gives 10-11-12. A missing field gives empty text
// even when a format is passed.
TEST_F(TagParserTest, MetaValueReformatsDatesOnlyWithParameters) {
    TTagParser& parser = TagParser();
    EXPECT_EQ(parser.MetaValue(item_, "datetimeoriginal", {}), "2021:05:06 10:11:12");
    EXPECT_EQ(parser.MetaValue(item_, "datetimeoriginal", {""}), "2021-05-06");
    EXPECT_EQ(parser.MetaValue(item_, "createtime", {" "}), "10-11-12");
    EXPECT_EQ(parser.MetaValue(item_, "model", {"yyyy"}), "EOS 5D");
    EXPECT_EQ(parser.MetaValue(item_, "nothing", {"yyyy"}), "");
}

// The parameter x makes the Inc Nr handler throw. The tag then adds empty text, the literal text
// around it is kept, and the item's Status becomes kStatusInvalidTag. The folder counter fails the
// same way, and later tags such as <Name> are still evaluated.
TEST_F(TagParserTest, AHandlerThatRaisesGivesStatus116AndNothing) {
    EXPECT_EQ(Expand("a<Inc Nr:x>b"), "ab");
    EXPECT_EQ(item_.Status, kStatusInvalidTag);

    TRenInfo other("/x/y.txt", true);
    EXPECT_EQ(Expand("<Inc Nrdir:x>-<Name>", other), "-y");
    EXPECT_EQ(other.Status, kStatusInvalidTag);
}

// With skipping turned on, RunItemCount is 4, the number of checked items, so DecNr starts at 4.
// The unchecked third item shows the same value as the next checked item and does not advance
// either counter.
TEST_F(TagParserTest, CountersOverARunWithAnUncheckedItem) {
    Config().IncNrSkipUnchecked = true;
    TRenInfoList items;
    for (int i = 0; i < 5; ++i)
        items.push_back(std::make_unique<TRenInfo>("/p/f" + std::to_string(i), true));
    items[2]->Checked = false;
    context_.RunItems = &items;
    context_.RunItemCount = 4;
    std::vector<std::string> inc, dec;
    for (int i = 0; i < 5; ++i) {
        inc.push_back(Expand("<Inc Nr>", *items[i], i));
        dec.push_back(Expand("<DecNr>", *items[i], i));
    }
    EXPECT_EQ(inc, (std::vector<std::string>{"1", "2", "3", "3", "4"}));
    EXPECT_EQ(dec, (std::vector<std::string>{"4", "3", "2", "2", "1"}));
}

// The run context keeps drawn values in UsedRandomValues, so three draws at indexes 0 to 2 cover
// all of 1 to 3. Once the range is used up, the fourth draw repeats one of them and the set stays
// at three.
TEST_F(TagParserTest, RandomNumbersOverFourItemsGoThroughTheRunsList) {
    std::set<std::string> firstThree;
    for (int i = 0; i < 3; ++i)
        firstThree.insert(Expand("<Rand:1:3>", item_, i));
    EXPECT_EQ(firstThree, (std::set<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(firstThree.count(Expand("<Rand:1:3>", item_, 3)));
    EXPECT_EQ(context_.UsedRandomValues.size(), 3u);
}

TEST_F(TagParserTest, RunDateTagsAcrossADaylightSavingChange) {
    ScopedTimeZone zone("Europe/Berlin"); // 2024-03-31 02:00 becomes 03:00
    // BatchNow is 23:30 local time on the evening before clocks move forward.
    context_.BatchNow = EncodeDateTime(DateTimeParts{2024, 3, 30, 23, 30, 0, 0});
    // +1h+30n adds 90 minutes, from 23:30 to 01:00. An offset without a letter counts in the tag's
    // own unit: +1 moves the day from 30 to 31, the month from Mar to Apr and the year from 24 to
    // 25.
    const std::pair<const char*, const char*> rows[] = {
        {"<Date:yyyy-mm-dd hh.nn:+1d>", "2024-03-31 23.30"}, // a day keeps the clock time
        {"<Hour:+3h>", "03"},                                // three elapsed hours: 22:30 UTC + 3h is 03:30 CEST
        {"<Hour:+1h+30n>", "01"},
        {"<Day:00:+1>", "31"},
        {"<Day:Xxxx:+1d>", "Sunday"},
        {"<Month:Xx:+1>", "Apr"},
        {"<Year:yy:+1>", "25"},
    };
    for (const auto& [pattern, expected] : rows)
        EXPECT_EQ(Expand(pattern), expected) << pattern;
}

} // namespace
} // namespace qorv
