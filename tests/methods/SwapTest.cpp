/*
 * Tests the swap rename method, which exchanges the text before and after a chosen occurrence of a
 * separator. SwapText is checked directly against a table of strings. Apply is checked through
 * test::ApplyAlone on items from MakeItem: which part of the name is edited, which items are
 * skipped by status or condition, and how out-of-range settings are normalised. The last tests
 * round-trip the settings through the JSON form and the legacy name:value string form, and check
 * how bad stored occurrence numbers are read.
 */
#include "methods/Swap.h"

#include "core/Lang.h"
#include "core/RenInfo.h"
#include "support/MethodItems.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qorv {
namespace {

using Json = nlohmann::ordered_json;

using test::MakeItem;

// ---- Swapping

struct SwapCase {
    // Copied onto a fresh method for each case; Expected is what SwapText must return for Text.
    std::string Separator;
    std::int32_t Occurrence;
    std::string Text;
    std::string Expected;
};

TEST(Swap, SwapsAroundTheChosenOccurrence) {
    // Worked example: with "-" and occurrence 2, "a-b-c" splits at the second dash into "a-b" and
    // "c", giving "c-a-b". When the occurrence is not found, the text comes back unchanged. For
    // "--" on "a---b", the first match is at index 1, with "a" before it and "-b" after it, so the
    // result is "-b--a". A second match would have to start after that first match, at index 3,
    // and none does.
    const std::vector<SwapCase> cases = {
        {" - ", 1, "Artist - Title", "Title - Artist"},
        {"-", 1, "a-b-c", "b-c-a"}, // the first separator
        {"-", 2, "a-b-c", "c-a-b"}, // the last one
        {"-", 3, "a-b-c", "a-b-c"}, // fewer occurrences than asked for
        {"-", 1, "-abc", "abc-"},
        {"-", 1, "abc-", "-abc"},
        {"X", 1, "axb", "axb"}, // letter case counts
        {"--", 1, "a---b", "-b--a"},
        {"--", 2, "a---b", "a---b"}, // occurrences do not overlap
        {"·", 1, "é·ü", "ü·é"},      // separators of several bytes
        {"-", 0, "a-b-c", "b-c-a"},  // not yet read: the first
        {"", 1, "a-b", "a-b"},       //
    };
    // Each case gets a new method, so no setting carries over from the previous case.
    for (const SwapCase& c : cases) {
        TBatchMethodSwap method;
        method.Separator = c.Separator;
        method.Occurrence = c.Occurrence;
        EXPECT_EQ(method.SwapText(c.Text), c.Expected)
            << "'" << c.Separator << "' #" << c.Occurrence << " on '" << c.Text << "'";
    }
}

TEST(Swap, EditsThePartApplyToSelects) {
    // Each tuple holds the part to edit, whether the item is a file, the starting name and the
    // expected NewName. With NameAndExtension, the extension joins the swapped text, so "a -
    // b.mp3" becomes "b.mp3 - a". A folder has its whole name swapped even with Name, so ".c"
    // moves with "b".
    const std::vector<std::tuple<TApplyTo, bool, std::string, std::string>> cases = {
        {TApplyTo::Name, true, "Artist - Title.mp3", "Title - Artist.mp3"},
        {TApplyTo::NameAndExtension, true, "a - b.mp3", "b.mp3 - a"},
        {TApplyTo::Extension, true, "x.a - b", "x.b - a"},
        {TApplyTo::Name, false, "a - b.c", "b.c - a"}, // a folder: its whole name
    };
    for (const auto& [applyTo, isFile, name, expected] : cases) {
        auto item = MakeItem(name, isFile);
        TBatchMethodSwap method;
        method.Separator = " - ";
        method.ApplyTo = applyTo;
        test::ApplyAlone(method, {item.get()}, false);
        EXPECT_EQ(item->NewName, expected) << name;
    }
}

TEST(Swap, SwapsOnlyItemsThatAreOkAndPassTheCondition) {
    auto ok = MakeItem("a-b.txt");
    auto failed = MakeItem("c-d.txt");
    failed->SetStatus(kStatusInvalidTag);
    auto qualified = MakeItem("e-f.txt");
    qualified->SetStatus(kStatusCollisionRuleApplied);
    auto rejected = MakeItem("g-h.doc");
    TBatchMethodSwap method;
    method.Separator = "-";
    // The condition tests the extension, so "g-h.doc" fails the pattern "txt" while the three .txt
    // items pass it.
    method.Condition->Field = TConditionField::Ext;
    method.Condition->SetPattern("txt");
    method.Condition->SetActive(true);
    test::ApplyAlone(method, {ok.get(), failed.get(), qualified.get(), rejected.get()}, true);
    EXPECT_EQ(ok->NewName, "b-a.txt");
    // Any status other than OK blocks the swap even when the condition passes, including
    // kStatusCollisionRuleApplied, not just failure statuses.
    EXPECT_EQ(failed->NewName, "c-d.txt");
    EXPECT_EQ(qualified->NewName, "e-f.txt");
    EXPECT_EQ(rejected->NewName, "g-h.doc");
    // A swapped item keeps status OK.
    EXPECT_EQ(ok->Status, kStatusOk);
}

TEST(Swap, ApplyTakesAnOccurrenceBelowOneAsOneAndAnEmptySeparatorAsNothing) {
    auto item = MakeItem("a-b-c.txt");
    TBatchMethodSwap method;
    method.Separator = "-";
    // Apply rewrites -4 on the method itself to 1, so the first dash is used and "a-b-c.txt"
    // becomes "b-c-a.txt".
    method.Occurrence = -4;
    test::ApplyAlone(method, {item.get()}, false);
    EXPECT_EQ(method.Occurrence, 1);
    EXPECT_EQ(item->NewName, "b-c-a.txt");

    // A default method has an empty separator and occurrence 0. Applying it leaves the name from
    // the previous apply as it was, and, unlike the -4 case, its Occurrence is left at 0.
    TBatchMethodSwap empty;
    test::ApplyAlone(empty, {item.get()}, false);
    EXPECT_EQ(item->NewName, "b-c-a.txt");
    EXPECT_EQ(empty.Occurrence, 0);
}

// ---- Stored forms

TEST(Swap, SavesEveryKeyInOrderAndReadsItBack) {
    TBatchMethodSwap method;
    method.Separator = " - ";
    method.ApplyTo = TApplyTo::Extension;
    method.Occurrence = 10;
    // ordered_json keeps insertion order, so comparing the dump also checks the key order:
    // methodname and active first, then the three settings.
    const Json saved = method.SaveToJSON();
    EXPECT_EQ(saved.dump(),
              R"({"methodname":"swap","active":true,"separator":" - ","applyto":"extension","occurrence":10})");
    TBatchMethodSwap loaded;
    loaded.LoadFromJSON(saved);
    // Saving the loaded copy must give back the same object.
    EXPECT_EQ(loaded.SaveToJSON(), saved);
}

TEST(Swap, ReadsAnOccurrenceOutsideOneToTenAsOne) {
    // Only numbers from 1 to 10 are kept. 0, 11, -3, the string "5" and a missing key all load as
    // 1, while the float 4.0 loads as 4. Absent keys leave Separator empty and ApplyTo as Name.
    const std::vector<std::pair<Json, std::int32_t>> cases = {
        {Json{{"occurrence", 0}}, 1},  {Json{{"occurrence", 11}}, 1},
        {Json{{"occurrence", -3}}, 1}, {Json{{"occurrence", "5"}}, 1},
        {Json::object(), 1},           {Json{{"occurrence", 10}}, 10},
        {Json{{"occurrence", 4}}, 4},  {Json{{"occurrence", 4.0}}, 4},
    };
    for (const auto& [object, expected] : cases) {
        TBatchMethodSwap method;
        method.LoadFromJSON(object);
        EXPECT_EQ(method.Occurrence, expected) << object.dump();
        EXPECT_EQ(method.Separator, "");
        EXPECT_EQ(method.ApplyTo, TApplyTo::Name);
    }
}

TEST(Swap, LegacyFormRoundTripsAndReadsBadNumbersAsOne) {
    TBatchMethodSwap method;
    method.LoadFromLegacyString(R"(methodname:"swap";separator:"_";applyto:"nameandextension";occurrence:"7";)");
    EXPECT_EQ(method.Separator, "_");
    EXPECT_EQ(method.ApplyTo, TApplyTo::NameAndExtension);
    EXPECT_EQ(method.Occurrence, 7);

    TNameValueList saved;
    // SaveToStrings writes only the three settings, in this order, without methodname.
    method.SaveToStrings(saved);
    EXPECT_EQ(saved.Pairs(), (std::vector<TNameValueList::Pair>{
                                 {"separator", "_"}, {"applyto", "nameandextension"}, {"occurrence", "7"}}));

    // Any text that is not a whole number from 1 to 10 reads as 1. "3x" shows that trailing
    // characters are not ignored.
    for (const char* stored : {"abc", "11", "0", "-2", "3x"}) {
        // Only separator and occurrence are given, and they are loaded into the method that
        // already holds the values read above.
        method.LoadFromLegacyString(std::string(R"(separator:"_";occurrence:")") + stored + "\";");
        EXPECT_EQ(method.Occurrence, 1) << stored;
    }
}

} // namespace
} // namespace qorv
