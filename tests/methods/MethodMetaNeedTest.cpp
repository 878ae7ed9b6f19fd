/*
 * Tests MetaNeedOfMethods, which takes a list of methods and an optional name collision rule and
 * reports how much metadata a run must read: nothing, the media date, a list of named fields, or
 * everything. The expected results show that the widest need among the active methods and the rule
 * decides. They also show that conditions add nothing, and that named fields from several methods
 * are gathered into one Fields request. MediaDate together with Fields widens to Everything. Each
 * kind is judged only by the texts it expands for an item, and only by those its current settings
 * use.
 */
#include "methods/MethodMetaNeed.h"

#include "methods/List.h"
#include "methods/MethodCondition.h"
#include "methods/MethodFactory.h"
#include "methods/NameCollision.h"
#include "methods/NewName.h"
#include "methods/Replace.h"
#include "methods/Script.h"
#include "methods/Trim.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace qorv {
namespace {

// Reduces the full TMetaRequest to its Need level for checks that do not care about the field
// list.
TMetaNeed NeedOf(const std::vector<TBatchMethod*>& methods, const TNameCollisionRule* rule) {
    return MetaNeedOfMethods(methods, rule).Need;
}

TEST(MethodMetaNeed, TheWidestNeedOfTheActiveMethodsAndTheRule) {
    TBatchMethodNewName byDate;
    // Image date tags need only the media date, as the expectations below show.
    byDate.Mask = "<Img Year><Img Month><Img Day>";
    TBatchMethodNewName counted;
    // A counter tag and plain text need no metadata.
    counted.Mask = "img_<Inc Nr:000>";
    TBatchMethodReplace replace;
    replace.ReplaceText = "^file_(\\d+)";
    replace.ReplaceWith = "img_$1";
    // Plain search text with a regular expression back-reference in the replacement; neither is
    // read as a tag.
    replace.RegularExpressions = true;
    TBatchMethodTrim trim;
    TBatchMethodScript script;
    TNameCollisionRuleAppendNumber appendNumber;
    // Of these three rules, only AppendImgSubsec and NewName raise the need in the checks below.
    TNameCollisionRuleAppendImgSubsec appendSubSecond;
    TNameCollisionRuleNewName newNameRule;

    using enum TMetaNeed;
    EXPECT_EQ(NeedOf({}, nullptr), Nothing);
    EXPECT_EQ(NeedOf({&counted, &replace, &trim}, &appendNumber), Nothing);
    // Nothing combined with MediaDate gives MediaDate: the wider need wins.
    EXPECT_EQ(NeedOf({&counted, &byDate}, &appendNumber), MediaDate);
    EXPECT_EQ(NeedOf({&counted}, &appendSubSecond), MediaDate);
    EXPECT_EQ(NeedOf({&counted}, &newNameRule), Everything) << "its pattern may read any value";
    // A script is always judged Everything, which outweighs byDate's MediaDate.
    EXPECT_EQ(NeedOf({&byDate, &script}, &appendNumber), Everything);

    script.Active = false;
    // With the script inactive only byDate counts, so the need falls back from Everything to
    // MediaDate.
    EXPECT_EQ(NeedOf({&byDate, &script}, &appendNumber), MediaDate) << "an inactive method never runs";
    counted.Condition->SetActive(true);
    counted.Condition->SetPattern("draft");
    EXPECT_EQ(NeedOf({&counted}, &appendNumber), Nothing) << "a condition tests only names and folders";
    replace.ReplaceWith = "<Width>";
    // The width tag in a replacement counts as Everything, unlike the image date tags, which need
    // only MediaDate.
    EXPECT_EQ(NeedOf({&replace}, nullptr), Everything);

    // Fields named by several methods are read together.
    TBatchMethodNewName byArtist;
    byArtist.Mask = "<Artist> - <Title>";
    replace.ReplaceWith = "<Album>";
    // The tags Artist, Title and Album are requested as the lower-case fields "artist", "title"
    // and "album"; trim adds none.
    EXPECT_EQ(MetaNeedOfMethods({&byArtist, &replace, &trim}, &appendNumber),
              (TMetaRequest{Fields, {"artist", "title", "album"}}));
    // byArtist alone is Fields and byDate alone is MediaDate; their sum becomes Everything rather
    // than one request with both.
    EXPECT_EQ(NeedOf({&byArtist, &byDate}, nullptr), Everything) << "no reader reads for both at once";
}

// Every line of a List method is a pattern: plain names need nothing, and the tags of all lines count.
TEST(MethodMetaNeed, ListIsJudgedByTheTagsOfItsLines) {
    using enum TMetaNeed;
    // Each row pairs a List's lines with the expected request; the empty request is expected where
    // no line holds a tag. "a > b" is plain text, and an unclosed "<Artist" or an exiftool tag
    // widens the need to Everything.
    const struct {
        std::vector<std::string> Lines;
        TMetaRequest Request;
    } cases[] = {
        {{}, {}},
        {{"holiday", "work.pdf", "a > b"}, {}},
        {{"plain", "<Name>_<Inc Nr:000>"}, {}},
        {{"plain", "<Img Year>", "<Name>"}, {MediaDate, {}}},
        {{"<Artist>", "x", "<Title>"}, {Fields, {"artist", "title"}}},
        {{"<exiftool:Title>", "plain"}, {Everything, {}}},
        {{"<Artist", "plain"}, {Everything, {}}},
    };
    for (const auto& c : cases) {
        TBatchMethodList list;
        list.NewNames = c.Lines;
        const TMetaRequest request = MetaNeedOfMethods({&list}, nullptr);
        // Need and Fields are compared separately so a failure shows which part differs.
        EXPECT_EQ(request.Need, c.Request.Need) << testing::PrintToString(c.Lines);
        EXPECT_EQ(request.Fields, c.Request.Fields) << testing::PrintToString(c.Lines);
    }
}

// Each kind as a method list stores it: judged by the tags of the texts it expands for an item, and only of those
// its settings use.
TEST(MethodMetaNeed, EachKindIsJudgedByTheTextsItExpands) {
    using enum TMetaNeed;
    // Each row is one method in its stored JSON form and the request expected for it. Only
    // settings that are in use count. newcase with location "all" ignores a pattern holding the
    // width tag, and the tag counts only with location "pattern". A listreplace replacement
    // without a matching search text adds nothing. A charlist remove ignores a tag in its start. A
    // regex named group is no tag. A metadata timestamp asks for its field by the exact name
    // stored, and a script is always Everything.
    const struct {
        const char* Method;
        TMetaRequest Request;
    } cases[] = {
        {R"({"methodname": "add", "add": "x_"})", {}},
        {R"({"methodname": "add", "add": "<Inc Nr:00>_", "position": "<Name>"})", {}},
        {R"({"methodname": "add", "add": "<Img Year>_"})", {MediaDate, {}}},
        {R"({"methodname": "add", "add": "x", "position": "<Artist>"})", {Fields, {"artist"}}},
        {R"({"methodname": "newcase", "newcasetype": "upper", "newcaselocation": "all"})", {}},
        {R"({"methodname": "newcase", "newcasetype": "upper", "newcaselocation": "all", "pattern": "<Width>"})", {}},
        {R"({"methodname": "newcase", "newcasetype": "upper", "newcaselocation": "pattern", "pattern": "<Artist>"})",
         {Fields, {"artist"}}},
        {R"({"methodname": "remove", "start": "2", "count": "3"})", {}},
        {R"({"methodname": "remove", "start": "<Title>", "count": "3"})", {Fields, {"title"}}},
        {R"({"methodname": "remove", "start": "2", "count": "<Title>"})", {Fields, {"title"}}},
        {R"({"methodname": "remove", "removetype": "pattern", "pattern": "a/<Artist>"})", {Fields, {"artist"}}},
        {R"x({"methodname": "remove", "removetype": "pattern", "pattern": "(?<n>\\d)", "regularexpressions": true})x",
         {}},
        {R"({"methodname": "remove", "removetype": "charlist", "start": "<Width>", "charlist": "<>"})", {}},
        {R"({"methodname": "removepattern", "pattern": "-draft"})", {}},
        {R"({"methodname": "removepattern", "pattern": "_<Img Year>"})", {MediaDate, {}}},
        {R"({"methodname": "renumber", "numberposition": 1, "newnumber": 5})", {}},
        {R"({"methodname": "move", "movefrom": "1", "movecount": "3", "moveto": "6"})", {}},
        {R"({"methodname": "move", "movefrom": "1", "movecount": "3", "moveto": "<Width>"})", {Everything, {}}},
        {R"({"methodname": "move", "movefrom": "<Artist>", "movecount": "3", "moveto": "6"})", {Fields, {"artist"}}},
        {R"({"methodname": "move", "movefrom": "1", "movecount": "<Artist>", "moveto": "6"})", {Fields, {"artist"}}},
        {R"({"methodname": "listreplace", "replace": ["a", "b"], "replacewith": ["c", "d"]})", {}},
        {R"({"methodname": "listreplace", "replace": ["a"], "replacewith": ["<Album>"]})", {Fields, {"album"}}},
        {R"({"methodname": "listreplace", "replace": ["<Album>"], "replacewith": ["c"]})", {Fields, {"album"}}},
        {R"({"methodname": "listreplace", "replace": ["a"], "replacewith": ["c", "<Album>"]})", {}},
        {R"({"methodname": "swap", "separator": " - "})", {}},
        {R"({"methodname": "trim", "characters": "_"})", {}},
        {R"({"methodname": "timestamp", "applyto": "modified", "change": "relative", "hour": 1})", {}},
        {R"({"methodname": "timestamp", "applyto": "modified", "change": "image"})", {MediaDate, {}}},
        {R"({"methodname": "timestamp", "applyto": "modified", "change": "metadata",
             "metadatafield": "DateTimeOriginal"})",
         {Fields, {"DateTimeOriginal"}}},
        {R"({"methodname": "timestamp", "applyto": "modified", "change": "filenamepattern",
             "pattern": "<Year>-<Month>-<Day>"})",
         {}},
        {R"({"methodname": "timestamp", "applyto": "modified", "change": "filenamepattern",
             "pattern": "<Year>_<<exiftool:Title>>"})",
         {Everything, {}}},
        {R"({"methodname": "script", "script": "return item.newBasename;"})", {Everything, {}}},
    };
    for (const auto& c : cases) {
        const auto object = nlohmann::ordered_json::parse(c.Method);
        const std::unique_ptr<TBatchMethod> method =
            TBatchMethodFactory::CreateMethod(object["methodname"].get<std::string>());
        ASSERT_NE(method, nullptr) << c.Method;
        method->LoadFromJSON(object);
        const TMetaRequest request = MetaNeedOfMethods({method.get()}, nullptr);
        EXPECT_EQ(request.Need, c.Request.Need) << c.Method;
        EXPECT_EQ(request.Fields, c.Request.Fields) << c.Method;
    }
}

} // namespace
} // namespace qorv
