/*
 * Tests for the Add method: where the text lands for number, text and expression positions counted
 * from either end, and which part of a name it touches. They also cover how tags in the position
 * and the text expand per item, and how bad patterns mark items instead of ending the run. Each
 * test builds items with test::Items, sets the method's fields, calls Apply on their references
 * and context, and reads each item's NewName and Status. The stored-form tests check that the
 * settings survive JSON, a name-value list and the legacy string.
 */
#include "methods/Add.h"
#include "support/MethodItems.h"

#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/Remove.h"
#include "platform/Regex.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace qorv {
namespace {

using Json = nlohmann::ordered_json;

using test::Items;

// Letter case is ignored in expression matches as in texts, so "b" matches "B". A plain number
// still counts characters even when expressions are on.
TEST(AddPosition, NumbersTextsAndExpressions) {
    struct Case {
        std::string Name, Position;
        bool Backwards, RegularExpressions;
        std::string Expected;
    };
    const Case cases[] = {
        // From the start: before the n-th character; 0 adds nothing; past the end appends.
        {"abc", "1", false, false, "Xabc"},
        {"abc", "2", false, false, "aXbc"},
        {"abc", "4", false, false, "abcX"},
        {"abc", "10", false, false, "abcX"},
        {"abc", "0", false, false, "abc"},
        {"éab", "2", false, false, "éXab"}, // characters, not bytes
        // From the end: n characters follow the text.
        {"abc", "0", true, false, "abcX"},
        {"abc", "1", true, false, "abXc"},
        {"abc", "3", true, false, "Xabc"},
        {"abc", "4", true, false, "abc"},
        {"abc", "5", true, false, "Xabc"},
        {"abcé", "1", true, false, "abcXé"},
        // Texts: right after the first occurrence, letter case ignored; not found adds nothing.
        {"abc", "b", false, false, "abXc"},
        {"abc", "B", false, false, "abXc"},
        {"abc", "z", false, false, "abc"},
        {"a1b1", "'1'", false, false, "a1Xb1"}, // quoted digits are a text
        {"éb", "é", false, false, "éXb"},
        {"a_b_c", "_", true, false, "a_bX_c"}, // from the end: before the last occurrence
        // Expressions: right after the first match; no match puts the text first.
        {"img12x", "\\d+", false, true, "img12Xx"},
        {"abc", "\\d+", false, true, "Xabc"},
        {"é1z", "\\d", false, true, "é1Xz"},
        {"ABC", "b", false, true, "ABXC"},
        {"img12x", "\\d+", true, true, "img12Xx"}, // counting from the end has no effect
        {"abc", "2", false, true, "aXbc"},
        {"éab", "2", false, true, "éXab"}, // a number counts characters with expressions too
    };
    // Each case runs on a single item, with "X" as the text and NameAndExtension as the part, so
    // the extension counts toward positions. Every case, the ones that find nothing included, must
    // end with kStatusOk.
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.Name + "' at '" + c.Position + "'" + (c.Backwards ? " backwards" : "") +
                     (c.RegularExpressions ? " regex" : ""));
        Items items({c.Name});
        TBatchMethodAdd method;
        method.Position = c.Position;
        method.AddText = "X";
        method.Backwards = c.Backwards;
        method.RegularExpressions = c.RegularExpressions;
        method.ApplyTo = TApplyTo::NameAndExtension;
        method.Apply(items.Refs, true, items.Context);
        EXPECT_EQ(items[0].NewName, c.Expected);
        EXPECT_EQ(items[0].Status, kStatusOk) << items[0].StatusDetail;
    }
}

// The part chosen sets the range positions count in. With Name, 10 runs past "photo" and lands
// before ".jpg". A trailing slash marks a folder, whose whole name is the Name part, and the slash
// is gone from the result.
TEST(AddPosition, ApplyToPartAndWholeFolderNames) {
    struct Case {
        std::string Name;
        TApplyTo ApplyTo;
        std::string Position, Text, Expected;
    };
    const Case cases[] = {
        {"photo.jpg", TApplyTo::Extension, "4", "-old", "photo.jpg-old"},
        {"photo.jpg", TApplyTo::Name, "10", "-old", "photo-old.jpg"},
        {"photo.jpg", TApplyTo::NameAndExtension, "10", "-old", "photo.jpg-old"},
        {"my.dir/", TApplyTo::Name, "10", "-old", "my.dir-old"},
        {"photo.jpg", TApplyTo::Name, "1", "", "photo.jpg"}, // nothing to add
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name + " " + TBatchMethod::ApplyToName(c.ApplyTo));
        Items items({c.Name});
        TBatchMethodAdd method;
        method.Position = c.Position;
        method.AddText = c.Text;
        method.ApplyTo = c.ApplyTo;
        method.Apply(items.Refs, true, items.Context);
        EXPECT_EQ(items[0].NewName, c.Expected);
    }
}

// Tags expand for each item before the position is searched. "<Ext>" becomes "12" for the first
// item and "jpg" for the second, the text goes after the first occurrence, and <Inc Nr:1> counts 1
// then 2 across the items.
TEST(AddPosition, TagsExpandPerItem) {
    Items items({"a12b.12", "x_jpg_y.jpg"});
    TBatchMethodAdd method;
    method.Position = "<Ext>"; // a tag's digits are searched as a text
    method.AddText = "-<Ext>-<Inc Nr:1>";
    method.Apply(items.Refs, true, items.Context);
    EXPECT_EQ(items[0].NewName, "a12-12-1b.12");
    EXPECT_EQ(items[1].NewName, "x_jpg-jpg-2_y.jpg");
}

// An unclosed tag in either field fails only the item still marked ok, which gets
// kStatusInvalidTag and keeps its name. The second item keeps its earlier status, and Apply
// returns normally.
TEST(AddPosition, UnpreparablePatternsGiveInvalidTagToItemsWithoutError) {
    for (const auto& [position, text] : {std::pair{"<Name", "X"}, std::pair{"1", "<Name"}}) {
        SCOPED_TRACE(std::string(position) + " / " + text);
        Items items({"abc.txt", "def.txt"});
        items[1].SetStatus(kStatusForbiddenCharacter);
        TBatchMethodAdd method;
        method.Position = position;
        method.AddText = text;
        method.Apply(items.Refs, true, items.Context);
        EXPECT_EQ(items[0].Status, kStatusInvalidTag);
        EXPECT_EQ(items[0].NewName, "abc.txt");
        EXPECT_EQ(items[1].Status, kStatusForbiddenCharacter);
    }
}

// Add and Remove read a position as an expression the same way: one that does not compile fails each item with
// a message of its own (not the expression engine's) and leaves its name, and the run goes on.
TEST(PositionExpressions, AnInvalidExpressionFailsEachItemAndTheRunGoesOn) {
    // Both builders return the method through its base pointer so one loop can run either. "("
    // cannot compile as an expression.
    const auto add = [] {
        auto method = std::make_unique<TBatchMethodAdd>();
        method->Position = "(";
        method->AddText = "X";
        method->RegularExpressions = true;
        return std::unique_ptr<TBatchMethod>(std::move(method));
    };
    const auto remove = [] {
        auto method = std::make_unique<TBatchMethodRemove>();
        method->Start = "(";
        method->Count = "1";
        method->RegularExpressions = true;
        return std::unique_ptr<TBatchMethod>(std::move(method));
    };
    const std::pair<const char*, std::function<std::unique_ptr<TBatchMethod>()>> methods[] = {{"add", add},
                                                                                            {"remove", remove}};
    for (const auto& [label, make] : methods) {
        SCOPED_TRACE(label);
        Items items({"abc.txt", "def.txt"});
        // make() gives a fresh method on each pass, so the add run leaves nothing behind for the
        // remove run.
        make()->Apply(items.Refs, true, items.Context);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(items[i].Status, kStatusInvalidRegex);
            EXPECT_FALSE(items[i].StatusDetail.empty());
            EXPECT_EQ(items[i].StatusDetail.find(kRegexCompileErrorPrefix), std::string::npos)
                << items[i].StatusDetail;
            EXPECT_EQ(items[i].NewName, i == 0 ? "abc.txt" : "def.txt");
        }
    }
}

// ---- Stored forms

TEST(AddStored, JsonRoundTripKeepsEveryFieldInOrder) {
    // Every field is set away from its default so that the round trip catches any field that is
    // lost or reset.
    TBatchMethodAdd method;
    method.Description = "suffix";
    method.Position = "<Name>";
    method.AddText = "_<Inc Nr:01>";
    method.Backwards = true;
    method.ApplyTo = TApplyTo::NameAndExtension;
    method.RegularExpressions = true;

    const Json saved = method.SaveToJSON();
    // ordered_json keeps keys in the order SaveToJSON wrote them: the common keys first, then the
    // Add fields.
    std::vector<std::string> keys;
    for (const auto& entry : saved.items())
        keys.push_back(entry.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"methodname", "description", "active", "position", "add", "backwards",
                                              "applyto", "regularexpressions"}));
    EXPECT_EQ(saved["methodname"], "add");
    EXPECT_EQ(saved["applyto"], "nameandextension");

    TBatchMethodAdd loaded;
    // Loading from the reparsed dump text, not the object itself, checks that the saved form
    // survives serialising to text.
    loaded.LoadFromJSON(Json::parse(saved.dump()));
    EXPECT_EQ(loaded.SaveToJSON(), saved);
}

TEST(AddStored, MissingAndMistypedKeysGiveDefaults) {
    TBatchMethodAdd method;
    // A number for "add" and a string for "backwards" fall back to defaults, and upper-case "NAME"
    // still yields Name.
    method.LoadFromJSON(Json::parse(R"({"methodname": "add", "add": 7, "backwards": "true", "applyto": "NAME"})"));
    EXPECT_EQ(method.Position, "1"); // an empty position means the start
    EXPECT_EQ(method.AddText, "");
    EXPECT_FALSE(method.Backwards);
    EXPECT_EQ(method.ApplyTo, TApplyTo::Name);
    EXPECT_FALSE(method.RegularExpressions);
}

TEST(AddStored, LegacyFormRoundTrips) {
    TBatchMethodAdd method;
    method.Position = "3";
    method.AddText = "x;\"y\"";
    method.Backwards = true;
    method.ApplyTo = TApplyTo::Extension;
    TNameValueList list;
    // The list holds only the Add fields, with booleans written as "1" and "0" and the text kept
    // as it is. No method name or description is written.
    method.SaveToStrings(list);
    EXPECT_EQ(list.Pairs(), (std::vector<TNameValueList::Pair>{{"position", "3"},
                                                               {"add", "x;\"y\""},
                                                               {"backwards", "1"},
                                                               {"applyto", "extension"},
                                                               {"regularexpressions", "0"}}));
    TBatchMethodAdd loaded;
    loaded.LoadFromStrings(list);
    // Comparing the JSON of both methods checks that every field came back through the list.
    EXPECT_EQ(loaded.SaveToJSON(), method.SaveToJSON());

    // Keys missing from the legacy string reset to defaults, so the position, direction and part
    // loaded just before do not linger. The escaped run inside the add value comes back as ";".
    loaded.LoadFromLegacyString(R"(methoddescription:"old";add:"a$?$59$:$b";regularexpressions:"yes";)");
    EXPECT_EQ(loaded.Description, "old");
    EXPECT_EQ(loaded.Position, "1");
    EXPECT_EQ(loaded.AddText, "a;b");
    EXPECT_FALSE(loaded.Backwards);
    EXPECT_EQ(loaded.ApplyTo, TApplyTo::Name);
    EXPECT_FALSE(loaded.RegularExpressions); // true only for "1"
}

} // namespace
} // namespace qorv
