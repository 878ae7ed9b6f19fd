/*
 * Tests of the list-replace method, which applies find and replacement lines in pairs to each
 * item's new name. The tests cover plain, wildcard and regular-expression modes, tag expansion in
 * replacements, and which status each item gets when an expression or its angle brackets are bad.
 * They also cover the condition that limits which items are changed. The rest check the stored
 * forms: the JSON object, the factory reload by its "methodname", lenient reading of odd values,
 * and the legacy name-value strings.
 */
#include "methods/ListReplace.h"
#include "support/MethodItems.h"

#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/List.h"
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
using Lines = std::vector<std::string>;

using test::Items;

// One row for ExpectPairs: find and replacement lines paired by position, the two mode flags, the
// item's old name and the whole new name expected after Apply.
struct PairsCase {
    Lines Finds, Withs;
    bool RegularExpressions = false;
    bool CaseSensitive = false;
    std::string Name, Expected;
};

// Each row runs on a fresh method and a single item. ApplyTo is set to NameAndExtension so the
// extension is searched too, as in "a.JPG.b". Every row must also leave the item at kStatusOk.
void ExpectPairs(const std::vector<PairsCase>& cases) {
    for (const PairsCase& c : cases) {
        // The find lines are joined into one text so a failing row can be found in the output.
        SCOPED_TRACE(c.Name + " with " + StringListText(c.Finds));
        TBatchMethodListReplace method;
        method.ReplaceList = c.Finds;
        method.ReplaceWithList = c.Withs;
        method.RegularExpressions = c.RegularExpressions;
        method.CaseSensitive = c.CaseSensitive;
        method.ApplyTo = TApplyTo::NameAndExtension;
        Items items({c.Name});
        method.Apply(items.Refs, true, items.Context);
        EXPECT_EQ(items[0].NewName, c.Expected);
        EXPECT_EQ(items[0].Status, kStatusOk);
    }
}

// ---- Applying

TEST(ListReplaceMethod, PairsApplyInOrder) {
    // Worked rows: "ab" with a→b then b→c becomes "bb" and then "cc", so each pair works on the
    // result of the pair before it. With finds {"", "a"} and withs {"z", "y"}, the empty find is
    // dropped, yet "y" still pairs with "a" by position.
    ExpectPairs({
        {{"a", "b"}, {"b", "c"}, false, false, "ab", "cc"},
        // Missing replacements are empty.
        {{"a", "b"}, {"x"}, false, false, "abab", "xx"},
        // Empty find lines are skipped.
        {{"", "a"}, {"z", "y"}, false, false, "aa", "yy"},
        {{"JPG"}, {"jpg"}, false, false, "a.JPG.b", "a.jpg.b"},
        {{"JPG"}, {"jpg"}, false, true, "a.Jpg.b", "a.Jpg.b"},
    });
}

TEST(ListReplaceMethod, WildcardLines) {
    // For "a*c\\d*f" the line becomes the finds "a*c" and "d*f", both replaced by "X". So "abc"
    // and "def" in "xabcdefx" give "xXXx".
    ExpectPairs({
        {{"a*c"}, {"X"}, false, false, "xabcx", "xXx"},
        // One line cut at "\" into two finds with the same replacement.
        {{"a*c\\d*f"}, {"X"}, false, false, "xabcdefx", "xXXx"},
        // In wildcard mode a find without "*" changes nothing.
        {{"a*c", "q"}, {"X", "Q"}, false, false, "qabc", "qX"},
        // The line after a cut line is cut as well.
        {{"a*b\\c*d", "e*f\\g*h"}, {"X", "Y"}, false, false, "abcdefgh", "XXYY"},
        // A line without "*" is not cut, even with "\" in it.
        {{"a*b", "c\\d"}, {"X", "Y"}, false, false, "abc\\d", "Xc\\d"},
    });
}

TEST(ListReplaceMethod, RegularExpressions) {
    // Both "\\1" and "$1" refer to the first group. Without CaseSensitive, "jpg" also matches
    // "JPG".
    ExpectPairs({
        {{"(\\d+)"}, {"[\\1]"}, true, false, "a12b3", "a[12]b[3]"},
        {{"(\\d+)"}, {"[$1]"}, true, false, "a12b3", "a[12]b[3]"},
        {{"jpg"}, {"png"}, true, false, "a.JPG", "a.png"},
        {{"jpg"}, {"png"}, true, true, "a.JPG", "a.JPG"},
        {{"a", "b"}, {"b", "c"}, true, false, "ab", "cc"},
    });
}

TEST(ListReplaceMethod, TagsExpandPerItem) {
    TBatchMethodListReplace method;
    // "<Name>" in a replacement is expanded from each item's own old name, so "a-b.txt" gets
    // "[a-b]" where "-" stood. The second pair leaves both names unchanged.
    method.ReplaceList = {"-", "<Missing>"};
    method.ReplaceWithList = {"[<Name>]", "never"};
    Items items({"a-b.txt", "c-d.txt"});
    method.Apply(items.Refs, true, items.Context);
    EXPECT_EQ(items[0].NewName, "a[a-b]b.txt");
    EXPECT_EQ(items[1].NewName, "c[c-d]d.txt");
}

TEST(ListReplaceMethod, AnInvalidExpressionGives117AndTheOtherLinesStillApply) {
    TBatchMethodListReplace method;
    // The "(" line cannot compile. Every item gets kStatusInvalidRegex and a detail text that must
    // not begin with kRegexCompileErrorPrefix. Meanwhile "b"→"B" is still applied to both names.
    method.ReplaceList = {"(", "b"};
    method.ReplaceWithList = {"", "B"};
    method.RegularExpressions = true;
    Items items({"abc", "xbx"});
    method.Apply(items.Refs, true, items.Context);
    for (TRenInfo* item : items.Refs) {
        EXPECT_EQ(item->Status, kStatusInvalidRegex);
        EXPECT_FALSE(item->StatusDetail.empty());
        EXPECT_NE(item->StatusDetail.rfind(kRegexCompileErrorPrefix, 0), 0u) << item->StatusDetail;
    }
    EXPECT_EQ(items[0].NewName, "aBc");
    EXPECT_EQ(items[1].NewName, "xBx");
}

TEST(ListReplaceMethod, UnbalancedBracketsGive116ToItemsWithoutErrors) {
    struct Row {
        Lines Finds, Withs;
        bool RegularExpressions;
    };
    // In the last row, regex mode treats the "<" of a lookbehind as an unbalanced tag bracket.
    const Row rows[] = {
        {{"a"}, {"<Name"}, false},
        {{"a"}, {"x", "<y"}, false}, // a replacement line without a find still counts
        {{"(?<=a)b"}, {""}, true},
    };
    for (const Row& row : rows) {
        TBatchMethodListReplace method;
        method.ReplaceList = row.Finds;
        method.ReplaceWithList = row.Withs;
        method.RegularExpressions = row.RegularExpressions;
        Items items({"ab", "ab", "ab"});
        // The second item already has an error and keeps it. The third has its status zeroed
        // directly and still receives kStatusInvalidTag.
        items[1].SetStatus(kStatusAlreadyExists);
        items[2].Status = 0;
        method.Apply(items.Refs, true, items.Context);
        EXPECT_EQ(items[0].Status, kStatusInvalidTag);
        EXPECT_EQ(items[1].Status, kStatusAlreadyExists);
        EXPECT_EQ(items[2].Status, kStatusInvalidTag);
        // No pair is applied once the brackets are found unbalanced, so the first item keeps "ab".
        EXPECT_EQ(items[0].NewName, "ab");
    }
}

TEST(ListReplaceMethod, AnUnbalancedPlainFindIsOnlySkipped) {
    // In plain mode the "<a" find is skipped without any status. Only b→y runs, so "<ab" becomes
    // "<ay" and the item stays at kStatusOk.
    ExpectPairs({{{"<a", "b"}, {"x", "y"}, false, false, "<ab", "<ay"}});
}

TEST(ListReplaceMethod, TheConditionLimitsTheItems) {
    TBatchMethodListReplace method;
    method.ReplaceList = {"a"};
    method.ReplaceWithList = {"x"};
    // With the default Contains test on the name, only "ab" passes. "aa" keeps its name even
    // though it holds the find text.
    method.Condition->SetPattern("b");
    method.Condition->SetActive(true);
    Items items({"ab", "aa"});
    method.Apply(items.Refs, true, items.Context);
    EXPECT_EQ(items[0].NewName, "xb");
    EXPECT_EQ(items[1].NewName, "aa");
}

// ---- Stored forms

TEST(ListReplaceMethod, JsonArraysAndRoundTrip) {
    TBatchMethodListReplace method;
    method.ReplaceList = {"a", "b*"};
    method.ReplaceWithList = {"x"};
    method.CaseSensitive = true;
    method.RegularExpressions = true;
    method.ApplyTo = TApplyTo::Extension;
    const Json saved = method.SaveToJSON();
    // Keys are written in a fixed order, and both lists are stored as JSON arrays even when their
    // lengths differ.
    EXPECT_EQ(saved.dump(), "{\"methodname\":\"listreplace\",\"active\":true,\"replace\":[\"a\",\"b*\"],"
                            "\"replacewith\":[\"x\"],\"casesensitive\":true,\"regularexpressions\":true,"
                            "\"applyto\":\"extension\"}");
    // As a method-list file reads it back: the stored text, then a method made from its "methodname".
    const Json stored = Json::parse(saved.dump(2));
    // The factory makes a method from the stored word "listreplace". The reloaded method must save
    // exactly what was saved.
    const auto reloaded = TBatchMethodFactory::CreateMethod(stored["methodname"].get<std::string>());
    ASSERT_NE(reloaded, nullptr);
    reloaded->LoadFromJSON(stored);
    EXPECT_EQ(reloaded->SaveToJSON(), saved);

    TBatchMethodListReplace loaded;
    // Loading is lenient: the number 5 in the array is read as "5", and "casesensitive" given as 1
    // rather than a boolean reads as false. Missing keys give an empty replacement list, no
    // regular expressions and ApplyTo Name.
    loaded.LoadFromJSON(Json::parse(R"({"replace": ["q", 5], "casesensitive": 1})"));
    EXPECT_EQ(loaded.ReplaceList, (Lines{"q", "5"}));
    EXPECT_TRUE(loaded.ReplaceWithList.empty());
    EXPECT_FALSE(loaded.CaseSensitive);
    EXPECT_FALSE(loaded.RegularExpressions);
    EXPECT_EQ(loaded.ApplyTo, TApplyTo::Name);
}

TEST(ListReplaceMethod, AListStoredAsAStringCannotBeRead) {
    TBatchMethodListReplace method;
    // A list given as a string, or as an object, throws EBatchMethodError instead of being read.
    EXPECT_THROW(method.LoadFromJSON(Json::parse(R"({"replace": "a"})")), EBatchMethodError);
    EXPECT_THROW(method.LoadFromJSON(Json::parse(R"({"replace": [], "replacewith": {}})")), EBatchMethodError);
}

TEST(ListReplaceMethod, LegacyFormRoundTrip) {
    TBatchMethodListReplace method;
    method.ReplaceList = {"a", "b"};
    method.ReplaceWithList = {"x", ""};
    method.RegularExpressions = true;
    method.ApplyTo = TApplyTo::NameAndExtension;
    TNameValueList list;
    method.SaveToStrings(list);
    // In the legacy form, each line is followed by escape sequences for its line break. An empty
    // replacement line still appears, as the second entry here.
    EXPECT_EQ(list.Value("replace"), "a$?$13$:$$?$10$:$b$?$13$:$$?$10$:$");
    EXPECT_EQ(list.Value("casesensitive"), "0");
    EXPECT_EQ(list.Value("regularexpressions"), "1");
    TBatchMethodListReplace loaded;
    loaded.LoadFromStrings(list);
    EXPECT_EQ(loaded.SaveToJSON(), method.SaveToJSON());

    // Legacy loading resets keys that are absent, so ReplaceWithList ends up empty. A single
    // escape between "a" and "b" also splits them into two lines. "yes" is not read as true for
    // casesensitive.
    loaded.LoadFromLegacyString(R"(methodname:"listreplace";replace:"a$?$10$:$b";casesensitive:"yes";)");
    EXPECT_EQ(loaded.ReplaceList, (Lines{"a", "b"}));
    EXPECT_TRUE(loaded.ReplaceWithList.empty());
    EXPECT_FALSE(loaded.CaseSensitive);
}

} // namespace
} // namespace qorv
