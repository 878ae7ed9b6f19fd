/*
 * Tests for the move method, which takes a stretch of characters out of a name and puts it back at
 * a target position. RunMove builds a method from one MoveCase, applies it to a single item and
 * returns the new name, and ExpectMoves runs a table of cases through it. Later tests set fields
 * on the method directly to cover the part of the name it works on, the status items get when the
 * method can't be prepared, and the JSON, key=value and legacy string forms it saves and loads.
 */
#include "methods/Move.h"
#include "support/MethodItems.h"

#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/MethodFactory.h"
#include "platform/Regex.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qorv {
namespace {

using Json = nlohmann::ordered_json;

using test::Items;

// One table row: the start, count and target texts, the three flags, then the name given and the
// name expected.
struct MoveCase {
    std::string From, Count, To;
    bool Relative = false;
    bool Backwards = false;
    bool RegularExpressions = false;
    std::string Name, Expected;
};

std::string RunMove(const MoveCase& c) {
    TBatchMethodMove method;
    // Whole name plus extension, so the positions in the tables count across the dot.
    method.ApplyTo = TApplyTo::NameAndExtension;
    method.MoveFrom = c.From;
    method.MoveCount = c.Count;
    method.MoveTo = c.To;
    method.Relative = c.Relative;
    method.Backwards = c.Backwards;
    method.RegularExpressions = c.RegularExpressions;
    Items items({c.Name});
    method.Apply(items.Refs, true, items.Context);
    // Each table row is also expected to leave its item at kStatusOk, including the rows that
    // leave the name unchanged.
    EXPECT_EQ(items[0].Status, kStatusOk);
    return items[0].NewName;
}

void ExpectMoves(const std::vector<MoveCase>& cases) {
    for (const MoveCase& c : cases) {
        // Names the row in any failure message, since every row runs inside one test.
        SCOPED_TRACE("from " + c.From + " count " + c.Count + " to " + c.To + " on " + c.Name);
        EXPECT_EQ(RunMove(c), c.Expected);
    }
}

// ---- Moving

TEST(MoveMethod, ForwardTargetsAroundTheStretch) {
    // Stretch "ab" of "abcdef": the expected names show that target 1 leaves it in place, 2 puts
    // it after "c", 3 and 4 both give "cdabef", and 5 or more put it at the end.
    ExpectMoves({
        {"1", "2", "1", false, false, false, "abcdef", "abcdef"},
        {"1", "2", "2", false, false, false, "abcdef", "cabdef"},
        {"1", "2", "3", false, false, false, "abcdef", "cdabef"},
        {"1", "2", "4", false, false, false, "abcdef", "cdabef"},
        {"1", "2", "5", false, false, false, "abcdef", "cdefab"},
        {"1", "2", "6", false, false, false, "abcdef", "cdefab"},
        {"1", "2", "7", false, false, false, "abcdef", "cdefab"},
        {"4", "2", "2", false, false, false, "abcdef", "adebcf"},
        {"4", "2", "1", false, false, false, "abcdef", "deabcf"},
        // A count running past the end moves the rest of the name.
        {"5", "9", "1", false, false, false, "abcdef", "efabcd"},
        // Characters, not bytes.
        {"1", "1", "3", false, false, false,
         "\xC3\xA9"
         "abcd",
         "ab\xC3\xA9"
         "cd"},
        // Texts: the stretch starts after "_", the target after "-".
        {"_", "2", "-", false, false, false, "ab_cd-efgh", "ab_-ecdfgh"},
    });
}

// With Relative the target counts on from the stretch: "b" taken from "abcdef" at 2 with target 3
// ends up after "cd", giving "acdbef".
TEST(MoveMethod, RelativeTargetCountsFromTheStretch) {
    ExpectMoves({{"2", "1", "3", true, false, false, "abcdef", "acdbef"}});
}

// With Backwards the stretch and the target count from the end: stretch "f" with target 3 goes
// before "de", giving "abcfde", and target 2 leaves the name as it was.
TEST(MoveMethod, BackwardsCountsFromTheEnd) {
    ExpectMoves({
        {"1", "1", "3", false, true, false, "abcdef", "abcfde"},
        {"1", "1", "6", false, true, false, "abcdef", "fabcde"},
        {"1", "1", "2", false, true, false, "abcdef", "abcdef"},
        {"1", "2", "4", false, true, false, "abcdef", "aefbcd"},
        // A target beyond the start of the name puts the stretch first.
        {"1", "1", "9", false, true, false, "abcdef", "fabcde"},
        // A text count reaches back from the start it was found for: "cd" up to the "_".
        {"1", "_", "5", false, true, false, "ab_cd", "cdab_"},
    });
}

// Row by row: a zero start, count or target, a start past the end, and a start text that isn't
// found all leave the name unchanged.
TEST(MoveMethod, PositionsOutsideTheNameLeaveItUnchanged) {
    ExpectMoves({
        {"0", "2", "3", false, false, false, "abcdef", "abcdef"},
        {"1", "0", "3", false, false, false, "abcdef", "abcdef"},
        {"1", "2", "0", false, false, false, "abcdef", "abcdef"},
        {"9", "2", "1", false, false, false, "abcdef", "abcdef"},
        {"x", "2", "1", false, false, false, "abcdef", "abcdef"}, // text not found
        {"2", "6", "1", false, true, false, "abcdef", "abcdef"},  // stretch would start before the name
        {"1", "2", "1", false, true, true, "abcdef", "abcdef"},   // the same with regular expressions
    });
}

// The first row's stretch starts after the match "-", so "def" moves to the front. In "éa1b" the
// count "\d" ends the stretch before the digit, so "éa" moves to the end and the result is "1béa".
TEST(MoveMethod, RegularExpressionsCountWholeCharacters) {
    ExpectMoves({
        {"-", "3", "1", false, false, true, "abc-def", "defabc-"},
        // Numbers count characters as without expressions: "é" takes two bytes and moves whole.
        {"1", "2", "4", false, false, true, "café_X.txt", "féca_X.txt"},
        {"1", "2", "9", false, false, true, "éab", "béa"},
        // A match's position and a count up to a match are characters too.
        {"f", "1", "1", false, false, true, "café_X.txt", "écaf_X.txt"},
        {"é", "2", "1", false, false, true, "aébcd", "bcaéd"},
        {"1", "\\d", "9", false, false, true, "éa1b", "1béa"},
        // Relative is not used with regular expressions: the target counts from 1.
        {"3", "1", "2", true, false, true, "abcdef", "acbdef"},
    });
}

// Counts of 2147483647, the largest 32-bit int, in each position and in both directions are
// expected to leave the text unchanged. An empty text stays empty.
TEST(MoveMethod, MoveTextWithExtremeCounts) {
    TBatchMethodMove method;
    EXPECT_EQ(method.MoveText("abcdef", 2, 2147483647, 2147483647), "abcdef");
    EXPECT_EQ(method.MoveText("abcdef", 2147483647, 1, 2147483647), "abcdef");
    method.Backwards = true;
    EXPECT_EQ(method.MoveText("abcdef", 2147483647, 1, 2147483647), "abcdef");
    EXPECT_EQ(method.MoveText("", 1, 1, 1), "");
}

TEST(MoveMethod, ApplyToSelectsThePart) {
    Items items({"abc.def", "folder.xy/"});
    TBatchMethodMove method;
    method.MoveFrom = "1";
    method.MoveCount = "1";
    method.MoveTo = "9";
    // Only the extension is edited: "def" has its "e" moved to the end. The expected values show
    // "folder.xy/" worked on as "folder.xy", with the trailing "/" absent from NewName.
    method.ApplyTo = TApplyTo::Extension;
    method.Apply(items.Refs, false, items.Context);
    EXPECT_EQ(items[0].NewName, "abc.efd");
    EXPECT_EQ(items[1].NewName, "older.xyf");
}

// The count "<1" can't be prepared. Each item the condition admits then gets kStatusInvalidTag
// over whatever status it had, and its name is not changed.
TEST(MoveMethod, AnUnpreparablePatternGivesEveryMatchingItem116) {
    Items items({"abc", "def", "ghi"});
    items[1].SetStatus(kStatusAlreadyExists);
    items[2].SetStatus(kStatusOk);
    TBatchMethodMove method;
    method.MoveFrom = "1";
    method.MoveCount = "<1";
    method.MoveTo = "2";
    // With NotMatching this condition admits every item whose new name isn't "ghi", so only the
    // third item is left out.
    method.Condition->SetPattern("ghi");
    method.Condition->Field = TConditionField::NewName;
    method.Condition->SetMatchType(TConditionMatchType::Equals);
    method.Condition->SetActive(true);
    method.Condition->NotMatching = true;
    method.Apply(items.Refs, true, items.Context);
    EXPECT_EQ(items[0].Status, kStatusInvalidTag);
    EXPECT_EQ(items[1].Status, kStatusInvalidTag); // whatever it was before
    EXPECT_EQ(items[2].Status, kStatusOk); // the condition keeps it out
    EXPECT_EQ(items[0].NewName, "abc");
}

// The unbalanced "(" fails to compile. Each item gets kStatusInvalidRegex and a non-empty detail,
// while every name stays as it was.
TEST(MoveMethod, AnInvalidExpressionGivesEachItem117AndKeepsItsName) {
    Items items({"abc", "def"});
    TBatchMethodMove method;
    method.MoveFrom = "(";
    method.MoveCount = "1";
    method.MoveTo = "2";
    method.RegularExpressions = true;
    method.Apply(items.Refs, true, items.Context);
    for (TRenInfo* item : items.Refs) {
        EXPECT_EQ(item->Status, kStatusInvalidRegex);
        EXPECT_FALSE(item->StatusDetail.empty());
        // The detail may not begin with kRegexCompileErrorPrefix: rfind from position 0 returns 0
        // only for a prefix match.
        EXPECT_NE(item->StatusDetail.rfind(kRegexCompileErrorPrefix, 0), 0u) << item->StatusDetail;
    }
    EXPECT_EQ(items[0].NewName, "abc");
    EXPECT_EQ(items[1].NewName, "def");
}

// Tags are filled in from the item, and the value is then used as text to find.
TEST(MoveMethod, TagValuesAreSearchedAsText) {
    // The item's old name is "1"; as a tag value it is a text to find, not the number 1.
    Items items({"1"});
    items[0].NewName = "ab1cd1ef";
    TBatchMethodMove method;
    method.MoveFrom = "<Name>";
    method.MoveCount = "2";
    method.MoveTo = "1";
    method.Apply(items.Refs, true, items.Context);
    // "<Name>" gives "1". It is found first after "ab", so the stretch "cd" starts there and moves
    // to position 1: "ab1cd1ef" becomes "cdab11ef".
    EXPECT_EQ(items[0].NewName, "cdab11ef");
}

// ---- Stored forms

TEST(MoveMethod, JsonKeysInOrderAndRoundTrip) {
    TBatchMethodMove method;
    method.MoveFrom = "_";
    method.MoveCount = "3";
    method.MoveTo = "<Name>";
    method.Relative = true;
    method.Backwards = true;
    method.ApplyTo = TApplyTo::Extension;
    method.RegularExpressions = true;
    // Every field is set away from its default so the dump below checks each key's name, value and
    // position in the order they are saved.
    const Json saved = method.SaveToJSON();
    EXPECT_EQ(saved.dump(), "{\"methodname\":\"move\",\"active\":true,\"movefrom\":\"_\",\"movecount\":\"3\","
                            "\"moveto\":\"<Name>\",\"relative\":true,\"backwards\":true,\"applyto\":\"extension\","
                            "\"regularexpressions\":true}");
    // As a method-list file reads it back: the stored text, then a method made from its "methodname".
    const Json stored = Json::parse(saved.dump(2));
    const auto reloaded = TBatchMethodFactory::CreateMethod(stored["methodname"].get<std::string>());
    ASSERT_NE(reloaded, nullptr);
    reloaded->LoadFromJSON(stored);
    EXPECT_EQ(reloaded->SaveToJSON(), saved);
}

TEST(MoveMethod, JsonDefaultsAndEmptyPositions) {
    TBatchMethodMove method;
    // "movecount" is a number, "relative" is the string "true" and "applyto" is in capitals.
    method.LoadFromJSON(Json::parse(R"({"movefrom": "", "movecount": 5, "relative": "true", "applyto": "NAME"})"));
    // Empty, missing or not a text: each position reads as "1", as in the key=value form.
    EXPECT_EQ(method.MoveFrom, "1");
    EXPECT_EQ(method.MoveCount, "1");
    EXPECT_EQ(method.MoveTo, "1");
    // A "true" given as a string reads as false, while "NAME" is accepted as Name, so the applyto
    // value is matched without regard to case.
    EXPECT_FALSE(method.Relative);
    EXPECT_FALSE(method.Backwards);
    EXPECT_FALSE(method.RegularExpressions);
    EXPECT_EQ(method.ApplyTo, TApplyTo::Name);
    EXPECT_EQ(method.SaveToJSON().dump(),
              "{\"methodname\":\"move\",\"active\":true,\"movefrom\":\"1\",\"movecount\":\"1\",\"moveto\":\"1\","
              "\"relative\":false,\"backwards\":false,\"applyto\":\"name\",\"regularexpressions\":false}");
    // A trailing space makes "applyto" unknown, and loading then throws EBatchMethodError.
    EXPECT_THROW(method.LoadFromJSON(Json::parse(R"({"applyto": "name "})")), EBatchMethodError);
}

// Going from the object made by the factory, as a stored list would be, the missing count and
// target default to "1", so "b" at position 2 goes first.
TEST(MoveMethod, ListThatLeavesPositionsOutMovesFromTheFirstCharacter) {
    // Count and target left out are "1": the second character goes first.
    const auto method = TBatchMethodFactory::CreateMethod("move");
    method->LoadFromJSON(Json::parse(R"({"methodname": "move", "movefrom": "2", "moveto": "1"})"));
    Items items({"abcdef.txt"});
    method->Apply(items.Refs, true, items.Context);
    EXPECT_EQ(items[0].NewName, "bacdef.txt");
    EXPECT_EQ(items[0].Status, kStatusOk);
}

TEST(MoveMethod, LegacyFormRoundTrip) {
    TBatchMethodMove method;
    // The ";" and the quotes check that key=value values keep characters the legacy form uses as
    // syntax.
    method.MoveFrom = "a;b";
    method.MoveCount = "2";
    method.MoveTo = "'4'";
    method.Backwards = true;
    method.ApplyTo = TApplyTo::NameAndExtension;
    TNameValueList list;
    method.SaveToStrings(list);
    // The key=value form stores flags as "0"/"1" and applyto in lower case.
    EXPECT_EQ(list.Value("relative"), "0");
    EXPECT_EQ(list.Value("backwards"), "1");
    EXPECT_EQ(list.Value("applyto"), "nameandextension");

    TBatchMethodMove loaded;
    loaded.LoadFromStrings(list);
    // The two methods are compared through their JSON, which covers every field at once.
    EXPECT_EQ(loaded.SaveToJSON(), method.SaveToJSON());

    // Loading replaces every earlier value: positions left out return to "1", backwards:"true"
    // reads as false and regularexpressions:"1" as true.
    loaded.LoadFromLegacyString(R"(methodname:"move";backwards:"true";regularexpressions:"1";)");
    EXPECT_EQ(loaded.MoveFrom, "1");
    EXPECT_EQ(loaded.MoveCount, "1");
    EXPECT_EQ(loaded.MoveTo, "1");
    EXPECT_FALSE(loaded.Backwards);
    EXPECT_TRUE(loaded.RegularExpressions);
}

} // namespace
} // namespace qorv
