/*
 * Tests the remove-pattern method, which deletes matching text from names. A pattern is plain
 * text, "*" wildcards, or a regular expression, and it ignores case unless CaseSensitive is set.
 * The tests also cover tags expanded per item, the statuses for an invalid expression and for
 * unbalanced tag brackets, the apply-to part for files and folders, and the JSON and legacy forms.
 * ExpectRemovals runs one fresh method on one item for each case.
 */
#include "methods/RemovePattern.h"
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

struct RemoveCase {
    std::string Pattern;
    bool RegularExpressions = false;
    bool CaseSensitive = false;
    std::string Name, Expected;
};

// Apply-to is NameAndExtension so the whole name is searched, and each case must also leave the
// status OK.
void ExpectRemovals(const std::vector<RemoveCase>& cases) {
    for (const RemoveCase& c : cases) {
        SCOPED_TRACE("'" + c.Pattern + "' on '" + c.Name + "'");
        TBatchMethodRemovePattern method;
        method.Pattern = c.Pattern;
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

TEST(RemovePatternMethod, PlainTexts) {
    // Plain text is removed at every occurrence, so "copy of copy" loses both "copy". "/" and a
    // backslash split the pattern into pieces that are each removed, the empty piece in "a//b"
    // removes nothing, and an empty pattern leaves the name alone.
    ExpectRemovals({
        {"copy", false, false, "copy of copy", " of "},
        {"COPY", false, false, "copy of copy", " of "},
        {"COPY", false, true, "copy of copy", "copy of copy"},
        {"(1)/(2)", false, false, "a(1)b(2)", "ab"},
        {"(1)\\(2)", false, false, "a(1)b(2)", "ab"},
        {"a//b", false, false, "xaybz", "xyz"},
        {"", false, false, "abc", "abc"},
    });
}

TEST(RemovePatternMethod, WildcardRemovesTheFirstStretchOnly) {
    // "[*]" spans from a "[" to the next "]", and only the first stretch goes, leaving "[d]".
    ExpectRemovals({
        {"[*]", false, false, "a[b]c[d]", "ac[d]"},
        // Every piece is used as a wildcard once one holds "*".
        {"[*]/(*)", false, false, "a[b](c)d", "ad"},
        {"[*]/x", false, false, "a[b]x", "ax"},
    });
}

TEST(RemovePatternMethod, RegularExpressions) {
    ExpectRemovals({
        {"\\d+", true, false, "a1b22", "ab"},
        {" *\\(\\d+\\)", true, false, "file (2)", "file"},
        {"[A-Z]", true, true, "aBcD", "ac"},
        {"[A-Z]", true, false, "aBcD", ""},
        // Not cut at "/" when it is an expression.
        {"a/b", true, false, "xa/by", "xy"},
    });
}

TEST(RemovePatternMethod, TagsExpandPerItemAndAnEmptyExpansionIsSkipped) {
    // Each item's "removetext" value becomes its own expression: "[0-9]" removes the "1" and "c"
    // removes a letter. The third item has no value, so its empty expansion removes nothing and
    // its status stays OK.
    Items items({"ab1.txt", "cd2.txt", "ef3.txt"});
    items[0].Reader = std::make_unique<TMetaData>();
    items[0].Reader->Values.AddValue("removetext", "[0-9]");
    items[1].Reader = std::make_unique<TMetaData>();
    items[1].Reader->Values.AddValue("removetext", "c");
    TBatchMethodRemovePattern method;
    method.Pattern = "<removetext>";
    method.RegularExpressions = true;
    method.Apply(items.Refs, true, items.Context);
    EXPECT_EQ(items[0].NewName, "ab.txt");
    EXPECT_EQ(items[1].NewName, "d2.txt");
    EXPECT_EQ(items[2].NewName, "ef3.txt");
    for (TRenInfo* item : items.Refs)
        EXPECT_EQ(item->Status, kStatusOk);
}

TEST(RemovePatternMethod, AnInvalidExpressionGivesEveryMatchingItem117) {
    Items items({"a(b", "c(d", "e(f"});
    TBatchMethodRemovePattern method;
    method.Pattern = "(";
    method.RegularExpressions = true;
    method.Condition->SetPattern("e");
    method.Condition->SetMatchType(TConditionMatchType::StartsWith);
    // NotMatching with StartsWith "e" keeps "e(f" out, so only the first two items get the
    // invalid-regex status.
    method.Condition->NotMatching = true;
    method.Condition->SetActive(true);
    method.Apply(items.Refs, true, items.Context);
    for (int i : {0, 1}) {
        EXPECT_EQ(items[i].Status, kStatusInvalidRegex);
        EXPECT_FALSE(items[i].StatusDetail.empty());
        // The detail must not start with kRegexCompileErrorPrefix.
        EXPECT_NE(items[i].StatusDetail.rfind(kRegexCompileErrorPrefix, 0), 0u) << items[i].StatusDetail;
        EXPECT_EQ(items[i].NewName, i == 0 ? "a(b" : "c(d");
    }
    EXPECT_EQ(items[2].Status, kStatusOk);
}

TEST(RemovePatternMethod, UnbalancedBracketsGive116ToItemsWithoutErrors) {
    for (const auto& [pattern, regularExpressions] :
         {std::pair{"(?<=a)b", true}, std::pair{"a/<b", false}, std::pair{"x>", false}}) {
        SCOPED_TRACE(pattern);
        Items items({"ab", "ab"});
        items[1].SetStatus(kStatusAlreadyExists);
        TBatchMethodRemovePattern method;
        method.Pattern = pattern;
        method.RegularExpressions = regularExpressions;
        method.Apply(items.Refs, true, items.Context);
        EXPECT_EQ(items[0].Status, kStatusInvalidTag);
        EXPECT_EQ(items[0].NewName, "ab");
        EXPECT_EQ(items[1].Status, kStatusAlreadyExists);
    }
}

TEST(RemovePatternMethod, ApplyToAndFolders) {
    Items items({"copy.copy", "copy.copy/"});
    TBatchMethodRemovePattern method;
    method.Pattern = "copy";
    method.ApplyTo = TApplyTo::Extension;
    method.Apply(items.Refs, true, items.Context);
    // The file loses only its extension text and keeps the dot. The folder "copy.copy/" loses both
    // "copy", so only "." remains.
    EXPECT_EQ(items[0].NewName, "copy.");
    EXPECT_EQ(items[1].NewName, ".");
}

// ---- Stored forms

TEST(RemovePatternMethod, JsonKeysInOrderAndRoundTrip) {
    TBatchMethodRemovePattern method;
    method.Pattern = "a/b";
    method.CaseSensitive = true;
    method.ApplyTo = TApplyTo::NameAndExtension;
    const Json saved = method.SaveToJSON();
    EXPECT_EQ(saved.dump(), "{\"methodname\":\"removepattern\",\"active\":true,\"pattern\":\"a/b\","
                            "\"casesensitive\":true,\"regularexpressions\":false,\"applyto\":\"nameandextension\"}");
    // As a method-list file reads it back: the stored text, then a method made from its "methodname".
    const Json stored = Json::parse(saved.dump(2));
    // CreateMethod builds the method from its stored name, and loading and saving again must give
    // the same JSON.
    const auto reloaded = TBatchMethodFactory::CreateMethod(stored["methodname"].get<std::string>());
    ASSERT_NE(reloaded, nullptr);
    reloaded->LoadFromJSON(stored);
    EXPECT_EQ(reloaded->SaveToJSON(), saved);

    TBatchMethodRemovePattern loaded;
    // Wrong JSON types fall back to defaults, so the string "1" does not turn regular expressions
    // on.
    loaded.LoadFromJSON(Json::parse(R"({"pattern": 3, "regularexpressions": "1"})"));
    EXPECT_EQ(loaded.Pattern, "");
    EXPECT_FALSE(loaded.CaseSensitive);
    EXPECT_FALSE(loaded.RegularExpressions);
    EXPECT_EQ(loaded.ApplyTo, TApplyTo::Name);
}

TEST(RemovePatternMethod, LegacyFormRoundTrip) {
    TBatchMethodRemovePattern method;
    method.Pattern = "x;y";
    method.RegularExpressions = true;
    method.ApplyTo = TApplyTo::Extension;
    TNameValueList list;
    method.SaveToStrings(list);
    // Four pairs in fixed order, with booleans as "0" or "1" and apply-to as a lowercase word.
    ASSERT_EQ(list.Count(), 4u);
    EXPECT_EQ(list.Pairs()[0], (TNameValueList::Pair{"pattern", "x;y"}));
    EXPECT_EQ(list.Pairs()[1], (TNameValueList::Pair{"casesensitive", "0"}));
    EXPECT_EQ(list.Pairs()[2], (TNameValueList::Pair{"regularexpressions", "1"}));
    EXPECT_EQ(list.Pairs()[3], (TNameValueList::Pair{"applyto", "extension"}));
    TBatchMethodRemovePattern loaded;
    loaded.LoadFromStrings(list);
    EXPECT_EQ(loaded.SaveToJSON(), method.SaveToJSON());

    loaded.LoadFromLegacyString(R"(methodname:"removepattern";pattern:"a$?$59$:$b";casesensitive:"1";)");
    // The stored pattern must load as "a;b", and keys left out take their defaults.
    EXPECT_EQ(loaded.Pattern, "a;b");
    EXPECT_TRUE(loaded.CaseSensitive);
    EXPECT_FALSE(loaded.RegularExpressions);
    EXPECT_EQ(loaded.ApplyTo, TApplyTo::Name);
}

} // namespace
} // namespace qorv
