/*
 * Checks the tag catalogue in two ways: what the parser registers, and what each tag gives when
 * evaluated. The first test compares the parser's registry with two fixed tables, checking each
 * name's handler, zero-pad flag and fixed parameter count, each blank-free alias and the total
 * count. The fixture tests build items in a temporary directory, fix the run clock and item count,
 * and evaluate prepared patterns through one shared helper. Together they cover output values,
 * padding, date arithmetic, rounding, status codes, per-item caching, and the exiftool and
 * location-lookup callbacks set on an item.
 */
#include "core/Config.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "support/ScopedTimeZone.h"
#include "support/TempDir.h"
#include "tags/PreparedTags.h"
#include "tags/TagParser.h"
#include "tags/TagValues.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <vector>

namespace qorv {
namespace {

using test::TempDir;

// ---- The registry against the catalogue

struct CatalogueName {
    // Registered tag name, written with its blanks and in the letter case the registry is searched
    // with.
    const char* Name;
    // Expected value of the method's ZeroPad flag, compared as stored; the evaluation tests below
    // show it in use (for example "<Inc Nr>" at index 4 gives "05").
    bool ZeroPad;
    // Expected count of leading parameters the handler takes as its own, so they are not read as
    // modifiers; 0 for most names, 3 for "substr", 32767 for "switch".
    int FixedParams;
};

// Every name the catalogue registers, with its flags.
const CatalogueName kCatalogueNames[] = {
    {"ext", false, 0},
    {"name", false, 0},
    {"num files", true, 0},
    {"num dirs", true, 0},
    {"dir name", false, 0},
    {"folder name", false, 0},
    {"csv", false, 1},
    {"date", false, 0},
    {"time", false, 0},
    {"hour", true, 0},
    {"min", true, 0},
    {"sec", true, 0},
    {"year", true, 0},
    {"month", true, 0},
    {"day", true, 0},
    {"unixtimestamp", true, 0},
    {"num items", true, 0},
    {"inc nr", false, 0},
    {"dec nr", false, 0},
    {"inc alpha", false, 0},
    {"inc hex", false, 0},
    {"inc roman", false, 0},
    {"switch", false, 32767},
    {"id3 year", true, 0},
    {"id3 track", true, 0},
    {"id3 trackcount", true, 0},
    {"id3 disc", true, 0},
    {"id3 disccount", true, 0},
    {"audio year", true, 0},
    {"audio track", true, 0},
    {"audio trackcount", true, 0},
    {"audio disc", true, 0},
    {"audio disccount", true, 0},
    {"width", true, 0},
    {"height", true, 0},
    {"img width", true, 0},
    {"img height", true, 0},
    {"img dpi", true, 0},
    {"dpi", true, 0},
    {"img hour", true, 0},
    {"img min", true, 0},
    {"img sec", true, 0},
    {"img year", true, 0},
    {"img month", true, 0},
    {"img day", true, 0},
    {"img subsec", true, 0},
    {"img dateoriginal", false, 0},
    {"img datecreate", false, 0},
    {"img timeoriginal", false, 0},
    {"img timecreate", false, 0},
    {"gps lat", true, 0},
    {"gps lat deg", true, 0},
    {"gps lat min", true, 0},
    {"gps lat sec", true, 0},
    {"gps lat dir", false, 0},
    {"gps lng", false, 0},
    {"gps lng deg", true, 0},
    {"gps lng min", true, 0},
    {"gps lng sec", true, 0},
    {"gps lng dir", false, 0},
    {"gps alt", false, 0},
    {"gps city", false, 0},
    {"gps state", false, 0},
    {"gps state short", false, 0},
    {"gps country", false, 0},
    {"gps country short", false, 0},
    {"date created", false, 0},
    {"time created", false, 0},
    {"hour created", false, 0},
    {"min created", false, 0},
    {"sec created", false, 0},
    {"year created", false, 0},
    {"month created", false, 0},
    {"day created", false, 0},
    {"unixtimestamp created", false, 0},
    {"date modified", false, 0},
    {"time modified", false, 0},
    {"hour modified", true, 0},
    {"min modified", true, 0},
    {"sec modified", true, 0},
    {"year modified", true, 0},
    {"month modified", true, 0},
    {"day modified", true, 0},
    {"unixtimestamp modified", true, 0},
    {"file content", false, 3},
    {"file line", false, 0},
    {"rand", false, 0},
    {"rand str", false, 0},
    {"inc nrdir", false, 0},
    {"substr", false, 3},
    {"rsubstr", false, 3},
    {"word", false, 0},
    {"filesize", true, 0},
    {"filesize b", true, 0},
    {"filesize kb", true, 0},
    {"filesize mb", true, 0},
    {"filesize gb", true, 0},
    {"filesize tb", true, 0},
    {"filesize text", true, 0},
    {"video width", true, 0},
    {"video height", true, 0},
    {"video duration", false, 0},
    {"duration", false, 0},
    {"video date", false, 0},
    {"video time", false, 0},
    {"video date year", true, 0},
    {"video date month", true, 0},
    {"video date day", true, 0},
    {"video date hour", true, 0},
    {"video date min", true, 0},
    {"video date sec", true, 0},
    {"video hour", true, 0},
    {"video min", true, 0},
    {"video sec", true, 0},
    {"duration hour", true, 0},
    {"duration min", true, 0},
    {"duration sec", true, 0},
    {"exiftool", false, 1},
    {"md5", false, 0},
    {"sha1", false, 0},
    {"mediatype", false, 0},
    {"filetype", false, 0},
    {"fromname", false, 0},
    {"fromemail", false, 0},
    {"to", false, 0},
    {"toname", false, 0},
    {"toemail", false, 0},
    {"cc", false, 0},
    {"ccname", false, 0},
    {"ccemail", false, 0},
    {"bcc", false, 0},
    {"bccname", false, 0},
    {"bccemail", false, 0},
    {"metadata", false, 0},
};

// The names that also answer without their blanks, each with its blank-free form.
const std::pair<const char*, const char*> kBlankFreeForms[] = {
    {"num files", "numfiles"},     {"num dirs", "numdirs"},         {"dir name", "dirname"},
    {"folder name", "foldername"}, {"num items", "numitems"},       {"inc nr", "incnr"},
    {"dec nr", "decnr"},           {"inc alpha", "incalpha"},       {"inc hex", "inchex"},
    {"inc roman", "incroman"},     {"file content", "filecontent"}, {"file line", "fileline"},
    {"rand str", "randstr"},       {"inc nrdir", "incnrdir"},
};

// Each parser is built fresh and is expected to register the whole catalogue from its constructor.
TEST(TagCatalogueRegistry, RegistersExactlyTheCatalogueWithItsFlags) {
    const TTagParser parser;
    for (const CatalogueName& expected : kCatalogueNames) {
        SCOPED_TRACE(expected.Name);
        // FindTag is given the exact table spelling, so this loop checks existence only, not
        // case-insensitive lookup.
        const TTagMethod* method = parser.FindTag(expected.Name);
        // ASSERT stops this test at the first missing name, so the flag checks below never
        // dereference null.
        ASSERT_NE(method, nullptr);
        EXPECT_NE(method->Handler, nullptr);
        EXPECT_EQ(method->ZeroPad, expected.ZeroPad);
        EXPECT_EQ(method->FixedParams, expected.FixedParams);
    }
    // Each alias is checked both ways: a separate entry with the same handler and flags as its
    // spaced name.
    for (const auto& [name, blankFree] : kBlankFreeForms) {
        SCOPED_TRACE(blankFree);
        const TTagMethod* withBlank = parser.FindTag(name);
        const TTagMethod* method = parser.FindTag(blankFree);
        ASSERT_NE(method, nullptr);
        ASSERT_NE(withBlank, nullptr);
        // The entries must differ as objects even though every field matches, which rules out the
        // alias being a second key to the same entry.
        EXPECT_NE(method, withBlank); // each name has an entry of its own
        EXPECT_EQ(method->Handler, withBlank->Handler);
        EXPECT_EQ(method->ZeroPad, withBlank->ZeroPad);
        EXPECT_EQ(method->FixedParams, withBlank->FixedParams);
    }
    // Nothing beyond the two lists is registered.
    EXPECT_EQ(parser.TagCount(), std::size(kCatalogueNames) + std::size(kBlankFreeForms));
    // Only the listed names lose their blanks.
    EXPECT_EQ(parser.FindTag("datecreated"), nullptr);
    // Spaced names not in kBlankFreeForms must stay unregistered without blanks; the metadata test
    // relies on this, where "<datecreated>" falls through to a metadata field.
    EXPECT_EQ(parser.FindTag("imgyear"), nullptr);
    EXPECT_EQ(parser.FindTag("gpscity"), nullptr);
}

// ---- Evaluation through prepared patterns

struct TagCase {
    // Pattern text as a user would type it, including angle brackets, parameters after ':' and a
    // default after '|'.
    std::string Pattern;
    // Exact string the evaluated pattern must produce after padding, modifiers and
    // forbidden-character replacement.
    std::string Expected;
};

// Settings are process-wide; every test starts from the defaults and puts them back. The run is the test's own.
class TagCatalogueTest : public testing::Test {
protected:
    // Resets the process-wide settings before each test, because a setting left by an earlier test
    // would change padding or formatting here.
    void SetUp() override {
        Config().SetDefaults();
        // The run clock is fixed so date tags give repeatable values; "<Unixtimestamp>" below
        // expects 1709647629 for this moment read as UTC.
        context_.BatchNow = EncodeDateTime({2024, 3, 5, 14, 7, 9, 0}); // a Tuesday
        // Run item count read by "<Num Items>" and "<Dec Nr>"; at index 4, Dec Nr gives 42 - 4 =
        // 38.
        context_.RunItemCount = 42;
    }
    // Restores defaults again so a test that changed settings leaves nothing for the next fixture
    // or suite.
    void TearDown() override { Config().SetDefaults(); }

    // Parses (or fetches an already prepared) pattern and evaluates it for one item at the given
    // index within this test's run context.
    std::string Eval(const std::string& pattern, TRenInfo& item, int index = 0) {
        const TPreparedTagsPtr prepared = TPreparedTags::GetPrepared(pattern);
        // Throws instead of returning an empty string, so a pattern that fails to parse cannot be
        // confused with a tag that evaluates to nothing.
        if (!prepared) throw std::invalid_argument("pattern does not parse: " + pattern);
        return prepared->Evaluate(item, index, context_);
    }

    // A photo 'my_holiday photo-01.JPG' holding "abc", next to two more files and a subfolder, with every item
    // value a tag reads set as a loaded item would have it.
    std::unique_ptr<TRenInfo> MakePhoto() {
        // The two sibling files and the subfolder give "<Num Files>" 3 (the photo counts too) and
        // "<Num Dirs>" 1.
        dir_.WriteFile("Pics/b.txt", "x");
        dir_.WriteFile("Pics/c.txt", "y");
        dir_.MakeDir("Pics/sub");
        // The second constructor argument is true for every file item here and false for the
        // folder item in FolderItem.
        auto item = std::make_unique<TRenInfo>(dir_.WriteFile("Pics/my_holiday photo-01.JPG", "abc"), true);
        // LoadInfo runs before the fields below are set, so the hand-set values replace whatever
        // loading read.
        item->LoadInfo(context_);
        // Substr and RSubstr read this new name; Word and Name read the name on disk.
        item->NewName = "new_name.jpg";
        // Created and modified dates are set explicitly so the file-date tags do not depend on the
        // file system clock.
        item->SetNewCreated(EncodeDateTime({2023, 1, 2, 3, 4, 5, 0}));       // a Monday
        item->SetNewModified(EncodeDateTime({2023, 11, 12, 13, 14, 15, 0})); // a Sunday
        // Two CSV values: "<Csv:2>" gives the second, while 0, a non-number and no parameter all
        // give the first.
        item->CsvValues = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"c1", "c2"});
        item->IsImage = true;
        item->EditDetails().Width = 300;
        item->EditDetails().Height = 200;
        // 300 px at 300 dpi is one inch, so "<Img Width:1:cm>" gives 2.54 rounded to one decimal,
        // "2.5", and a height of 200 px gives 0.667 inch, "0.7".
        item->EditDetails().XResolution = 300;
        item->EditDetails().MediaDate = EncodeDateTime({2021, 6, 30, 8, 9, 5, 0}); // a Wednesday
        // Sub-second text is passed through as is by "<Img Subsec>".
        item->EditDetails().MediaDateSubSecond = "42";
        // Year is a string; "<Audio Year:yy>" still takes its last two digits, "19".
        item->EditDetails().Year = "2019";
        item->EditDetails().Track = 3;
        item->EditDetails().TrackCount = 12;
        item->EditDetails().Disc = 1;
        item->EditDetails().DiscCount = 2;
        return item;
    }

    // Every case is evaluated at the same index and for the same item, so status changes from one
    // case carry into the next.
    void ExpectCases(TRenInfo& item, const std::vector<TagCase>& cases, int index = 0) {
        for (const TagCase& c : cases) {
            const TPreparedTagsPtr prepared = TPreparedTags::GetPrepared(c.Pattern);
            // Stops at a pattern that fails to parse, naming it, instead of dereferencing null.
            ASSERT_NE(prepared, nullptr) << c.Pattern;
            EXPECT_EQ(prepared->Evaluate(item, index, context_), c.Expected) << c.Pattern;
        }
    }

    // Temporary directory owned by the fixture; all files the tests create live under it.
    TempDir dir_;
    // Run context given to every evaluation; tests may change BatchNow between calls.
    TRunContext context_;
};

// Evaluates one tag of each kind at index 4, then checks that none of them changed the item's
// status.
TEST_F(TagCatalogueTest, ItemAndRunTagsOfAFile) {
    auto item = MakePhoto();
    // The status is set to OK first so the final check shows that no tag here changed it.
    item->SetStatus(kStatusOk);
    ExpectCases(*item,
                {
                    // Name, path and imported values
                    {"<Ext>", "JPG"},
                    {"<Name>", "my_holiday photo-01"},
                    {"<Num Files>", "3"},
                    {"<numfiles:000>", "003"},
                    {"<Num Files:5>", "00003"}, // width 1, then zero padding to 5
                    {"<Num Dirs>", "1"},
                    {"<numdirs:00>", "01"},
                    {"<Dir Name>", "Pics"},
                    {"<dirname:x>", "Pics"},
                    {"<Folder Name:1>", "Pics"},
                    {"<foldername>", "Pics"},
                    {"<Csv>", "c1"},
                    {"<Csv:2>", "c2"},
                    {"<Csv:0>", "c1"},
                    {"<Csv:x>", "c1"},
                    {"<Csv:3>", ""},
                    // Date and time of the run
                    {"<Date>", "2024-03-05"},
                    {"<Date:dd.mm.yyyy:+1d>", "06.03.2024"},
                    {"<Date::-1y>", "2023-03-05"},
                    {"<Time>", "14-07-09"},
                    {"<Time:hh.nn>", "14.07"},
                    {"<Hour>", "14"},
                    {"<Hour:+1h+30n>", "15"},
                    {"<Min>", "07"},
                    {"<Min:n>", "7"},
                    {"<Sec>", "09"},
                    {"<Sec:+51>", "00"},
                    {"<Year>", "2024"},
                    {"<Year:yy>", "24"},
                    {"<Year:+1>", "2025"},
                    {"<Month>", "03"},
                    {"<Month:0>", "3"},
                    {"<Month:Xxxx>", "March"},
                    {"<Day>", "05"},
                    {"<Day:00:+1>", "06"},
                    {"<Day:XXX>", "TUE"},
                    {"<Unixtimestamp>", "1709647629"},
                    {"<Unixtimestamp:+1>", "1709647630"},
                    // Counters and choices (index 4 of 42 items)
                    {"<Num Items>", "42"},
                    {"<numitems:0000>", "0042"},
                    {"<Inc Nr>", "05"},
                    {"<incnr:10:10>", "050"},
                    {"<Dec Nr>", "38"},
                    {"<decnr:001>", "038"},
                    {"<Inc Alpha>", "E"},
                    {"<incalpha:a:2>", "i"},
                    {"<Inc Hex:250>", "0FE"},
                    {"<inchex>", "05"},
                    {"<Inc Roman:1999>", "MMIII"},
                    {"<incroman>", "V"},
                    {"<Switch:a:b:c>", "b"},
                    {"<Switch:upper:lower>", "upper"}, // every parameter is a value
                    {"<Rand:7:8>", "7"},
                    // Audio values
                    {"<ID3 Year>", "2019"},
                    {"<Audio Year:yy>", "19"},
                    {"<ID3 Track>", "03"},
                    {"<Audio Track>", "03"},
                    {"<ID3 Trackcount>", "12"},
                    {"<Audio Trackcount>", "12"},
                    {"<ID3 Disc>", "1"},
                    {"<Audio Disc>", "1"},
                    {"<ID3 Disccount>", "2"},
                    {"<Audio Disccount>", "2"},
                    // Pixel size and resolution
                    {"<Width>", "300"},
                    {"<Img Width:1:cm>", "2.5"},
                    {"<Video Width:00000>", "00300"},
                    {"<Height>", "200"},
                    {"<Img Height:1:inch>", "0.7"},
                    {"<Video Height>", "200"},
                    {"<Img Dpi>", "300"},
                    {"<Dpi:0000>", "0300"},
                    // Media date
                    {"<Img Hour>", "08"},
                    {"<Img Min>", "09"},
                    {"<Img Sec>", "05"},
                    {"<Img Year>", "2021"},
                    {"<Img Month:xxx>", "jun"},
                    {"<Img Day>", "30"},
                    {"<Img Day:+1d>", "01"},
                    {"<Img Subsec>", "42"},
                    {"<Video Date>", "2021-06-30"},
                    {"<Video Time>", "08-09-05"},
                    {"<Video Date Year>", "2021"},
                    {"<Video Date Month>", "06"},
                    {"<Video Date Day:Xxxx>", "Wednesday"},
                    {"<Video Date Hour:1>", "8"},
                    {"<Video Date Min>", "09"},
                    {"<Video Date Sec>", "05"},
                    // File dates
                    {"<Date Created>", "2023-01-02"},
                    {"<Time Created>", "03-04-05"},
                    {"<Hour Created>", "03"},
                    {"<Min Created>", "04"},
                    {"<Sec Created>", "05"},
                    {"<Year Created>", "2023"},
                    {"<Month Created:0>", "1"},
                    {"<Day Created:Xx>", "Mon"},
                    {"<Unixtimestamp Created>", "1672628645"},
                    {"<Date Modified:yyyymmdd>", "20231112"},
                    {"<Time Modified>", "13-14-15"},
                    {"<Hour Modified>", "13"},
                    {"<Min Modified>", "14"},
                    {"<Sec Modified>", "15"},
                    {"<Year Modified>", "2023"},
                    {"<Month Modified:-1m>", "10"},
                    {"<Day Modified:xxxx>", "sunday"},
                    {"<Unixtimestamp Modified>", "1699794855"},
                    // Pieces of the name: substr reads the new name, word the old one
                    {"<Substr:2:3>", "ew_"},
                    {"<RSubstr:1:4>", "name"},
                    {"<Substr:1:3:upper>", "new"}, // three fixed parameters
                    {"<Word:2>", "holiday"},
                    {"<Word:2:2>", "holiday photo"},
                    {"<Word:9>", "my_holiday photo-01"},
                    // Size
                    {"<Filesize>", "3"},
                    {"<Filesize B:0000>", "0003"},
                    {"<Filesize KB>", "1"},
                    {"<Filesize MB>", "1"},
                    {"<Filesize GB>", "1"},
                    {"<Filesize TB>", "1"},
                    {"<Filesize Text>", "3 b"},
                    // Other sources
                    {"<Md5>", "900150983cd24fb0d6963f7d28e17f72"},
                    {"<Sha1>", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
                    {"<Mediatype>", "image"},
                },
                4);
    // None of the tags above reported a problem, even those with parameters they ignore, such as
    // "<dirname:x>".
    EXPECT_EQ(item->Status, kStatusOk);
}

// Offsets in File Content count from 0 and lengths are byte counts; line numbers in File Line
// count from 1.
TEST_F(TagCatalogueTest, FileContentAndLines) {
    auto item = MakePhoto();
    const std::string list = dir_.WriteFile("list.txt", "first\r\nsecond\nthird");
    ExpectCases(*item, {
                           {"<File Content:0:2>", "ab"},
                           {"<filecontent:1:2>", "bc"},
                           {"<File Content:0:4>", ""}, // fewer bytes than asked for
                           {"<File Content:0:3:" + list + ">", "fir"},
                           {"<File Content:7:6:" + list + ">", "second"},
                           {"<File Line:1>", "abc"},
                           {"<File Line:2>", ""},
                           {"<fileline:0>", ""},
                           {"<File Line:2::" + list + ">", "second"},
                           {"<File Line:3::" + list + ">", "third"},
                           {"<File Line:1::" + dir_ / "missing.txt" + ">", ""},
                       });
}

// Shows that a tag's result is stored on the item under its parameter list: rewriting the file
// does not change repeated calls with the same parameters, but new parameters read the file again.
TEST_F(TagCatalogueTest, ValuesAreCachedOnTheItemPerParameterList) {
    auto item = MakePhoto();
    EXPECT_EQ(Eval("<File Content:0:3>", *item), "abc");
    EXPECT_EQ(Eval("<File Line:1>", *item), "abc");
    // Same length, new bytes; only calls whose parameter list differs from an earlier one see
    // them.
    dir_.WriteFile("Pics/my_holiday photo-01.JPG", "xyz");
    EXPECT_EQ(Eval("<File Content:0:3>", *item), "abc");
    EXPECT_EQ(Eval("<File Line:1>", *item), "abc");
    // Parameters 0:2 were not used before, so the file is read again and gives the new bytes.
    EXPECT_EQ(Eval("<File Content:0:2>", *item), "xy");
    // The extra ':x' makes a new parameter list, which alone is enough to bypass the line cached
    // for "<File Line:1>".
    EXPECT_EQ(Eval("<File Line:1:x>", *item), "xyz");
}

// Each pattern has one integer parameter that is not a number; the tag gives nothing, the literal
// text around it stays, and the item is marked invalid.
TEST_F(TagCatalogueTest, ParametersThatMustBeIntegersGiveStatus116) {
    auto item = MakePhoto();
    for (const char* pattern : {"a<File Content:x:2>b", "a<File Line:one>b", "a<Rand:x>b", "a<Rand Str:x>b"}) {
        SCOPED_TRACE(pattern);
        item->SetStatus(kStatusOk);
        // The status is reset per pattern so each one must set it on its own.
        EXPECT_EQ(Eval(pattern, *item), "ab");
        EXPECT_EQ(item->Status, kStatusInvalidTag);
    }
}

// The folder name has a dot, so the part after it is read as an extension as for a file.
TEST_F(TagCatalogueTest, FolderItem) {
    const std::string path = dir_.MakeDir("Pics/notes.old");
    dir_.WriteFile("Pics/notes.old/a.txt", "a");
    // false makes this a folder item; its size tags give -1 and "0", and Md5 gives nothing.
    TRenInfo folder(path, false);
    folder.LoadInfo(context_);
    // Same new name as the old one, so the name tags read the same text either way.
    folder.NewName = "notes.old";
    folder.SetNewCreated(EncodeDateTime({2023, 1, 2, 3, 4, 5, 0}));
    folder.SetNewModified(EncodeDateTime({2023, 11, 12, 13, 14, 15, 0}));
    ExpectCases(folder, {
                            {"<Ext>", "old"},
                            {"<Name>", "notes.old"},
                            {"<Dir Name>", "Pics"}, // the folder that holds the folder item
                            {"<Num Files>", "1"},
                            {"<Filetype>", "Folder"},
                            {"<Mediatype>", "other"},
                            {"<Filesize>", "-1"},
                            {"<Filesize KB>", "0"},
                            {"<Md5>", ""},
                            // The parts of the modification date are file values; the rest are not.
                            {"<Date Modified>", "2023-11-12"},
                            {"<Time Modified>", "13-14-15"},
                            {"<Hour Modified>", ""},
                            {"<Min Modified>", ""},
                            {"<Sec Modified>", ""},
                            {"<Year Modified>", ""},
                            {"<Month Modified>", ""},
                            {"<Day Modified>", ""},
                            {"<Hour Modified|none>", "none"},
                            {"<Unixtimestamp Modified>", "1699794855"},
                            {"<Hour Created>", "03"},
                            {"<Year Created>", "2023"},
                        });
}

// A file with no extension, no hand-set details and no metadata reader: most tags give nothing,
// but a few give a number such as 0.
TEST_F(TagCatalogueTest, ItemWithoutExtensionMediaDateOrAudioValues) {
    // Five bytes of content, read by no case here; only the name and the absence of details
    // matter.
    TRenInfo item(dir_.WriteFile("README", "hello"), true);
    item.LoadInfo(context_);
    ExpectCases(item, {
                          {"<Ext>", ""},
                          {"<Name>", "README"},
                          {"<Img Year>", ""},
                          {"<Img Year|none>", "none"},
                          {"<Img Hour>", ""},
                          {"<Img Day>", ""},
                          {"<Video Date>", ""},
                          {"<Video Time>", ""},
                          {"<Video Date Sec>", ""},
                          {"<ID3 Year>", ""},
                          {"<ID3 Year|none>", "none"},
                          {"<ID3 Track>", ""},
                          {"<Audio Trackcount>", "0"},
                          {"<Width>", ""},
                          {"<Img Width:1:cm>", ""},
                          {"<Csv>", ""},
                          {"<Img Dateoriginal>", ""},
                          {"<Video Duration>", ""},
                          {"<Duration:s>", "0"},
                          {"<Video Hour>", "00"},
                          {"<Metadata:Model>", ""},
                          {"<To:1>", ""},
                          {"<Mediatype>", "other"},
                      });
}

// Under a zone with a non-zero UTC offset, the run clock time is still converted as if it were
// UTC.
TEST_F(TagCatalogueTest, UnixTimestampTakesTheClockTimeAsUniversalTime) {
    const test::ScopedTimeZone zone("America/New_York");
    auto item = MakePhoto();
    // One day after the epoch: 24 * 3600 = 86400 seconds, with no zone offset added.
    context_.BatchNow = EncodeDate(1970, 1, 2);
    EXPECT_EQ(Eval("<Unixtimestamp>", *item), "86400");
    // The day offset is applied before conversion, so one day back reaches exactly 0.
    EXPECT_EQ(Eval("<Unixtimestamp:-1d>", *item), "0");
    // One second before the epoch gives -1, so times before 1970 give negative values.
    context_.BatchNow = EncodeDateTime({1969, 12, 31, 23, 59, 59, 0});
    EXPECT_EQ(Eval("<Unixtimestamp>", *item), "-1");
}

// Values read from the item's metadata: the tags that read named fields, and the fallback for names that are
// not registered.
TEST_F(TagCatalogueTest, MetadataFieldsAndUnregisteredNames) {
    // Values come from a reader attached to the item; tags and unregistered names look fields up
    // in it by name.
    auto item = MakePhoto();
    // A reader set by the test takes the place of anything LoadInfo attached, so only the fields
    // added below exist.
    item->Reader = std::make_unique<TMetaData>();
    // Field names are stored in lower case, while the patterns below use mixed case, so lookup
    // ignores letter case.
    const std::pair<const char*, const char*> fields[] = {
        {"duration", "3725"},
        {"datetimeoriginal", "2020:01:02 03:04:05"},
        {"datetimedigitized", "2020:02:03 04:05:06"},
        {"model", "X100"},
        {"datecreated", "from the file"},
        {"fromname", "Ann"},
        {"fromemail", "ann@example.org"},
        {"to", "\"Doe, John\" <j@example.org>, Bob"},
        {"toname", "Ann, Bob"},
        {"toemail", "a@x.org, b@x.org"},
        {"cc", "Cy"},
        {"ccname", "Cy Name"},
        {"ccemail", "cy@x.org"},
        {"bcc", "Di"},
        {"bccname", "Di Name"},
        {"bccemail", "di@x.org"},
        {"comment", "AC/DC: Live"},
    };
    // Each field is added once; the duration is a count of seconds, 3725 = 1 hour, 2 minutes and 5
    // seconds.
    for (const auto& [name, value] : fields)
        item->Reader->Values.AddValue(name, value);

    // Duration with a unit gives one number: 3725 / 60 = 62.08 gives "62" minutes and 3725 / 3600
    // = 1.03 gives "1" hour. "<To:1>" keeps the quoted name with its comma as one entry, "<To:-1>"
    // counts from the end and keeps the leading blank, and "<Comment>" shows '/' and ':' replaced
    // by '-'.
    ExpectCases(*item, {
                           // Duration
                           {"<Video Duration>", "1hr, 2min, 5sec"},
                           {"<Duration>", "1hr, 2min, 5sec"},
                           {"<Duration:h>", "1"},
                           {"<Duration:Min>", "62"},
                           {"<Duration:s>", "3725"},
                           {"<Video Hour>", "01"},
                           {"<Video Min>", "02"},
                           {"<Video Sec>", "05"},
                           {"<Duration Hour:1>", "1"},
                           {"<Duration Min>", "02"},
                           {"<Duration Sec>", "05"},
                           // Image date fields
                           {"<Img Dateoriginal>", "2020-01-02"},
                           {"<Img Dateoriginal:dd.mm.yy>", "02.01.20"},
                           {"<Img Datecreate>", "2020-02-03"},
                           {"<Img Timeoriginal>", "03-04-05"},
                           {"<Img Timecreate>", "04-05-06"},
                           {"<Img Timecreate:hh:+1h>", "05"},
                           // E-mail fields
                           {"<FromName>", "Ann"},
                           {"<FromEmail>", "ann@example.org"},
                           {"<To:1>", "Doe, John"},
                           {"<To:-1>", " Bob"},
                           {"<To:3>", ""},
                           {"<ToName:2>", " Bob"},
                           {"<ToName>", "Ann, Bob"},
                           {"<ToEmail:1>", "a@x.org"},
                           {"<Cc>", "Cy"},
                           {"<CcName>", "Cy Name"},
                           {"<CcEmail>", "cy@x.org"},
                           {"<Bcc>", "Di"},
                           {"<BccName>", "Di Name"},
                           {"<BccEmail>", "di@x.org"},
                           // The metadata tag and unregistered names
                           {"<Metadata:DateTimeOriginal:dd.mm.yyyy>", "02.01.2020"},
                           {"<Metadata:DateTimeOriginal:yyyy:+1y>", "2021"},
                           {"<Metadata:Model>", "X100"},
                           {"<Metadata>", ""},
                           {"<Model>", "X100"},
                           {"<Model:yyyy>", "X100"},
                           {"<DateTimeOriginal:yyyy>", "2020"},
                           {"<datecreated>", "from the file"},
                           {"<Comment>", "AC-DC- Live"},
                           {"<Unknownfield>", ""},
                       });
}

// Each case gets a fresh item at a path that need not exist, carrying only a duration field, so
// nothing else the item holds affects the result.
TEST_F(TagCatalogueTest, DurationUnitsRoundHalvesToEven) {
    struct DurationCase {
        const char* Seconds;
        const char* Pattern;
        const char* Expected;
    };
    // 90 s is 1.5 min and 150 s is 2.5 min, both giving 2, so halves go to the even neighbour;
    // 5400 s is 1.5 h and 9000 s is 2.5 h, both 2, while 9001 s is just above 2.5 h and gives 3.
    const DurationCase cases[] = {
        {"90", "<Duration:m>", "2"},
        {"150", "<Duration:m>", "2"},
        {"89", "<Duration:m>", "1"},
        {"5400", "<Duration:h>", "2"},
        {"9000", "<Duration:H>", "2"},
        {"9001", "<Duration:h>", "3"},
        {"59", "<Duration>", "59secs"},
        {"61", "<Duration:x>", "1min, 1sec"},
        // Beyond 24 days a count of milliseconds would no longer fit 32 bits.
        {"3000000", "<Duration>", "833hrs, 20min, 0sec"},
        {"3000000", "<Video Hour>", "833"},
    };
    for (const DurationCase& c : cases) {
        // A new item per case, so no value cached on an item from an earlier case is reused.
        TRenInfo item(dir_ / "clip.mp4", true);
        item.Reader = std::make_unique<TMetaData>();
        item.Reader->Values.AddValue("duration", c.Seconds);
        // The message names both the seconds and the pattern, because several cases share each
        // one.
        EXPECT_EQ(Eval(c.Pattern, item), c.Expected) << c.Seconds << " " << c.Pattern;
    }
}

// Exiftool takes one fixed parameter, so "upper" is read as a field name; a second parameter after
// it still acts as a modifier, upper-casing "50mm".
TEST_F(TagCatalogueTest, ExifToolValuesUseTheFixedTagName) {
    auto item = MakePhoto();
    item->SetStatus(kStatusOk);
    // These values are set by hand and ExifToolLoaded is set true, so the tag reads them without
    // starting the tool.
    item->EditDetails().ExifToolValues.AddValue("upper", "from exiftool");
    item->EditDetails().ExifToolValues.AddValue("lenstype", "50mm");
    item->EditDetails().ExifToolLoaded = true;
    ExpectCases(*item, {
                           {"<Exiftool:upper>", "from exiftool"},
                           {"<ExifTool:LensType:upper>", "50MM"},
                           {"<Exiftool:missing>", ""},
                           {"<Exiftool>", ""},
                       });
    // A missing field and a missing field name give empty text without marking the item.
    EXPECT_EQ(item->Status, kStatusOk);
}

// The callback throws to stand for a tool that cannot start; evaluation must go on past the
// failing tag.
TEST_F(TagCatalogueTest, ExifToolFailureMarksTheItemAndLeavesTheTagEmpty) {
    auto item = MakePhoto();
    item->OnExifToolNeeded = [](TRenInfo&) { throw std::runtime_error("exiftool did not start"); };
    item->SetStatus(kStatusOk);
    // The Exiftool tag gives nothing, but the literal "b" and the Name tag after it are still
    // evaluated.
    EXPECT_EQ(Eval("a<Exiftool:Model>b<Name>", *item), "abmy_holiday photo-01");
    // The status and its detail come from the exception that the callback threw.
    EXPECT_EQ(item->Status, kStatusExifToolError);
    EXPECT_EQ(item->StatusDetail, "exiftool did not start");

    // A status already set by something else stays.
    item->SetStatus(kStatusForbiddenCharacter);
    item->StatusDetail.clear();
    EXPECT_EQ(Eval("<Exiftool:Model>", *item), "");
    EXPECT_EQ(item->Status, kStatusForbiddenCharacter);
    EXPECT_EQ(item->StatusDetail, "");
}

// Latitude 33 deg 52 min 7.68 s south is -(33 + 52/60 + 7.68/3600) = -33.8688, and longitude 151
// deg 12 min 30.5 s east is 151.2085, each to four decimals. Seconds come with two decimals
// ("30.50") and the altitude 58.6 is rounded to "59".
TEST_F(TagCatalogueTest, GpsTagsOfAPosition) {
    auto item = MakePhoto();
    item->SetStatus(kStatusOk);
    item->EditDetails().HasGps = true;
    item->EditDetails().LatDegrees = 33;
    item->EditDetails().LatMinutes = 52;
    item->EditDetails().LatSeconds = 7.68;
    item->EditDetails().LatRef = "S";
    item->EditDetails().LonDegrees = 151;
    item->EditDetails().LonMinutes = 12;
    item->EditDetails().LonSeconds = 30.5;
    item->EditDetails().LonRef = "E";
    item->EditDetails().Altitude = 58.6;
    int lookups = 0;
    // The place-name tags call this callback only when a lookup is needed; setting
    // LocationLookedUp marks the lookup as done.
    item->OnLocationNeeded = [&lookups](TRenInfo& i) {
        ++lookups;
        i.EditDetails().City = "Sydney";
        i.EditDetails().State = "New South Wales";
        i.EditDetails().StateShort = "NSW";
        i.EditDetails().Country = "Australia";
        i.EditDetails().CountryShort = "AU";
        i.EditDetails().LocationLookedUp = true;
    };
    ExpectCases(*item, {
                           {"<GPS Lat>", "-33.8688"},
                           {"<GPS Lat Deg>", "33"},
                           {"<GPS Lat Deg:000>", "033"},
                           {"<GPS Lat Min>", "52"},
                           {"<GPS Lat Sec>", "7.68"},
                           {"<GPS Lat Dir>", "S"},
                           {"<GPS Lng>", "151.2085"},
                           {"<GPS Lng Deg>", "151"},
                           {"<GPS Lng Min>", "12"},
                           {"<GPS Lng Sec>", "30.50"},
                           {"<GPS Lng Dir>", "E"},
                           {"<GPS Alt>", "59"},
                           {"<GPS City>", "Sydney"},
                           {"<GPS State>", "New South Wales"},
                           {"<GPS State Short>", "NSW"},
                           {"<GPS Country>", "Australia"},
                           {"<GPS Country Short>", "AU"},
                       });
    // Five place-name tags ran, but the lookup ran once, because the flag it set is checked before
    // calling again.
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(item->Status, kStatusOk);

    // A position without an altitude has none, so a default stands in; no status is set for it.
    item->EditDetails().Altitude.reset();
    // Latitude is present, so its default is not used while the missing altitude's default is.
    ExpectCases(*item, {{"<GPS Alt|none>", "none"}, {"<GPS Alt>", ""}, {"<GPS Lat|none>", "-33.8688"}});
    EXPECT_EQ(item->Status, kStatusOk);
}

// An item without a position marks each GPS tag's item with the no-GPS status and does not call
// the location lookup.
TEST_F(TagCatalogueTest, GpsTagsWithoutAPositionGiveStatus122) {
    auto item = MakePhoto();
    int lookups = 0;
    // Counts calls only; it sets no place and does not mark the lookup as done.
    item->OnLocationNeeded = [&lookups](TRenInfo&) { ++lookups; };
    for (const char* pattern : {"<GPS Lat Deg>", "<GPS Lng Dir>", "<GPS Alt>", "<GPS City>", "<GPS Country Short>"}) {
        SCOPED_TRACE(pattern);
        // The status is reset per pattern so each tag is shown to set it itself.
        item->SetStatus(kStatusOk);
        EXPECT_NO_THROW(Eval(pattern, *item));
        EXPECT_EQ(item->Status, kStatusNoGpsInformation);
    }
    // No value (0 would be a real place), so a default stands in.
    for (const char* tag : {"GPS Lat", "GPS Lng", "GPS Lat Deg", "GPS Lat Sec", "GPS Lng Dir", "GPS Alt", "GPS City"})
        EXPECT_EQ(Eval(std::string("<") + tag + "|nogps>", *item), "nogps") << tag;
    EXPECT_EQ(lookups, 0);

    // An item already marked otherwise keeps its status.
    item->SetStatus(kStatusInvalidTag);
    Eval("<GPS City>", *item);
    EXPECT_EQ(item->Status, kStatusInvalidTag);
}

// The type name is not hard-coded, as it comes from the item's own GetFileTypeName for this
// extension.
TEST_F(TagCatalogueTest, FileTypeOfAFileComesFromItsName) {
    auto item = MakePhoto();
    const std::string type = Eval("<Filetype>", *item);
    EXPECT_FALSE(type.empty());
    EXPECT_EQ(type, item->GetFileTypeName());
}

// Each letter is matched against a to y; the length defaults to 8, a negative length also gives 8,
// and 0 gives an empty string.
TEST_F(TagCatalogueTest, RandomLettersDrawFromAToY) {
    auto item = MakePhoto();
    EXPECT_TRUE(std::regex_match(Eval("<Rand Str>", *item), std::regex("[a-y]{8}")));
    EXPECT_TRUE(std::regex_match(Eval("<randstr:3>", *item), std::regex("[a-y]{3}")));
    EXPECT_TRUE(std::regex_match(Eval("<Rand Str:-2>", *item), std::regex("[a-y]{8}")));
    EXPECT_EQ(Eval("<Rand Str:0>", *item), "");
}

// The counter starts at 1 for each folder and goes up on each call for that folder; the alias
// shares the count with the spaced name.
TEST_F(TagCatalogueTest, PerFolderCounterCountsInTheRunsTable) {
    auto item = MakePhoto();
    // An item in a different folder, never loaded; it gets its own count starting at 1.
    TRenInfo other(dir_.WriteFile("Other/x.txt", "x"), true);
    item->SetStatus(kStatusOk);
    EXPECT_EQ(Eval("<Inc Nrdir>", *item), "1");
    EXPECT_EQ(Eval("<Inc Nrdir>", other), "1");
    // The blank-free alias continues the same folder's count, giving 2.
    EXPECT_EQ(Eval("<incnrdir>", *item), "2");
    EXPECT_EQ(Eval("<Inc Nrdir>", *item), "3");
    // Counting marks nothing on the item.
    EXPECT_EQ(item->Status, kStatusOk);
}

// The details panel calls a few handlers directly on a parser of its own; they give what a pattern gives
// before padding, modifiers and the replacement of forbidden characters.
TEST_F(TagCatalogueTest, HandlersCalledDirectlyByTheDetailsPanel) {
    // The panel parser is separate from the one the prepared patterns use, so calling it shares no
    // state with them.
    auto item = MakePhoto();
    TTagParser panel;
    // Empty parameter list, passed to each handler together with index 0.
    const TTagParams none;
    // Results are raw handler output, with no padding, modifiers or replacement of forbidden
    // characters.
    EXPECT_EQ(panel.TagExt(none, 0, *item, context_), "JPG");
    EXPECT_EQ(panel.TagName(none, 0, *item, context_), "my_holiday photo-01");
    EXPECT_EQ(panel.TagDirName(none, 0, *item, context_), "Pics");
    EXPECT_EQ(panel.TagMediaType(none, 0, *item, context_), "image");
    EXPECT_EQ(panel.TagFileType(none, 0, *item, context_), item->GetFileTypeName());
    EXPECT_EQ(panel.TagDateCreated(none, 0, *item, context_), "2023-01-02");
    EXPECT_EQ(panel.TagTimeCreated(none, 0, *item, context_), "03-04-05");
    EXPECT_EQ(panel.TagDateModified(none, 0, *item, context_), "2023-11-12");
    EXPECT_EQ(panel.TagTimeModified(none, 0, *item, context_), "13-14-15");
    // Size in bytes, 3, and the same size as text, "3 b", matching the pattern results at index 4.
    EXPECT_EQ(panel.TagFileSize(none, 0, *item, context_), "3");
    EXPECT_EQ(panel.TagFileSizeText(none, 0, *item, context_), "3 b");
}

} // namespace
} // namespace qorv
