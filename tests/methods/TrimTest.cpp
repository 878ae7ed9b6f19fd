/*
 * Tests the trim method, which strips characters of a set from an item's name at its start, its
 * end, both, or everywhere, with options for letter case, inverse matching and which part of the
 * name it applies to. Each test builds a fresh method, sets its public fields, applies it to items
 * made by MakeItem, and reads back their NewName and Status. The later tests check the stored
 * forms: the exact JSON key order, what missing or mistyped keys load as, how location words are
 * parsed, and which fields the legacy string holds.
 */
#include "methods/Trim.h"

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

// Makes one item (a folder when isFile is false), applies the method to it by itself and returns
// its new name.
std::string TrimOne(TBatchMethodTrim& method, const std::string& name, bool isFile = true) {
    auto item = MakeItem(name, isFile);
    test::ApplyAlone(method, {item.get()}, true);
    return item->NewName;
}

// ---- Trimming

struct TrimCase {
    // Each field is copied into the method's field of the same name before the case runs.
    std::string Characters;
    TTrimLocation Location;
    bool CaseSensitive;
    bool InverseMatch;
    TApplyTo ApplyTo;
    std::string Name;
    std::string Expected;
};

// Worked case: "  name._ .txt" with the default set at both ends loses the leading spaces and the
// trailing "._ " of the name part, and its extension is untouched, giving "name.txt". With inverse
// match the non-digits are trimmed instead: "x12y34z" at both ends gives "12y34", and everywhere
// gives "1234".
TEST(Trim, TrimsByLocationSetCaseAndInverseMatch) {
    const std::string defaults(TBatchMethodTrim::kDefaultCharacters);
    using L = TTrimLocation;
    const TApplyTo name = TApplyTo::Name;
    const std::vector<TrimCase> cases = {
        {defaults, L::StartAndEnd, false, false, name, "  name._ .txt", "name.txt"},
        {defaults, L::StartAndEnd, false, false, name, "a - b.txt", "a - b.txt"},
        {defaults, L::Start, false, false, name, "__a__.txt", "a__.txt"},
        {defaults, L::End, false, false, name, "__a__.txt", "__a.txt"},
        {defaults, L::StartAndEnd, false, false, name, "__a__.txt", "a.txt"},
        {defaults, L::All, false, false, name, "a_b c.txt", "abc.txt"},
        // A name made only of characters of the set becomes empty, wherever it is trimmed.
        {defaults, L::StartAndEnd, false, false, name, "_-_.txt", ".txt"},
        {defaults, L::Start, false, false, name, "_-_.txt", ".txt"},
        {defaults, L::End, false, false, name, "_-_.txt", ".txt"},
        {defaults, L::All, false, false, name, "_-_.txt", ".txt"},
        {"0123456789", L::StartAndEnd, false, true, name, "x12y34z.txt", "12y34.txt"},
        {"0123456789", L::All, false, true, name, "x12y34z.txt", "1234.txt"},
        {"x", L::StartAndEnd, false, false, name, "xXaXx.txt", "a.txt"},
        {"x", L::StartAndEnd, true, false, name, "xXaXx.txt", "XaX.txt"},
        {"X", L::All, true, false, name, "xXaXx.txt", "xax.txt"},
        // A set that was never read is empty: it trims nothing, or with inverse match everything.
        {"", L::StartAndEnd, false, false, name, "_a_.txt", "_a_.txt"},
        {"", L::StartAndEnd, false, true, name, "_a_.txt", ".txt"},
        // Apply-to: the extension alone, the whole name, and a folder's whole name.
        {"_", L::StartAndEnd, false, false, TApplyTo::Extension, "_a_._txt_", "_a_.txt"},
        {"_", L::StartAndEnd, false, false, TApplyTo::NameAndExtension, "_a_.txt_", "a_.txt"},
        // Characters outside ASCII are compared whole: "é" and "è" share their first byte, yet "é" never
        // trims part of an "è".
        {"é", L::StartAndEnd, false, false, name, "éaé.txt", "a.txt"},
        {"é", L::StartAndEnd, false, false, name, "èaè.txt", "èaè.txt"},
        {"é", L::All, false, false, name, "èéè.txt", "èè.txt"},
        {"é", L::StartAndEnd, false, true, name, "aéb.txt", "é.txt"},
    };
    for (const TrimCase& c : cases) {
        // A new method for each case, so no setting carries over from the case before.
        TBatchMethodTrim method;
        method.Characters = c.Characters;
        method.Location = c.Location;
        method.CaseSensitive = c.CaseSensitive;
        method.InverseMatch = c.InverseMatch;
        method.ApplyTo = c.ApplyTo;
        // The message names the set, the location and the input, so a failing row can be found in
        // the table.
        EXPECT_EQ(TrimOne(method, c.Name), c.Expected)
            << "'" << c.Characters << "' " << TBatchMethodTrim::LocationToStr(c.Location) << " on '" << c.Name << "'";
    }
}

// A folder's name is trimmed whole, with no extension split off. The middle dot of "_a.b_" is not
// at an end, so it stays and the result is "a.b".
TEST(Trim, FolderItemsTrimTheirWholeName) {
    TBatchMethodTrim method;
    method.Characters = "_.";
    EXPECT_EQ(TrimOne(method, "_a.b_", false), "a.b");
}

// Only the item matching the active condition "trim" is changed. The status the method finds is
// kept as it was: kept stays kStatusOk, and trimmed keeps kStatusInvalidTag.
TEST(Trim, LeavesItemsTheConditionRejectsAndSetsNoStatus) {
    auto kept = MakeItem("_keep_.txt");
    auto trimmed = MakeItem("_trim_.txt");
    trimmed->SetStatus(kStatusInvalidTag);
    TBatchMethodTrim method;
    method.Characters = "_";
    method.Condition->SetPattern("trim");
    method.Condition->SetActive(true);
    test::ApplyAlone(method, {kept.get(), trimmed.get()}, false);
    EXPECT_EQ(kept->NewName, "_keep_.txt");
    EXPECT_EQ(trimmed->NewName, "trim.txt");
    EXPECT_EQ(kept->Status, kStatusOk);
    EXPECT_EQ(trimmed->Status, kStatusInvalidTag);
}

// ---- Stored forms

TEST(Trim, SavesEveryKeyInOrderAndReadsItBack) {
    TBatchMethodTrim method;
    method.Characters = "#_";
    method.Location = TTrimLocation::End;
    method.ApplyTo = TApplyTo::NameAndExtension;
    method.CaseSensitive = true;
    method.InverseMatch = true;
    // The expected text fixes the key order as well as the values, with "methodname" and "active"
    // first.
    const Json saved = method.SaveToJSON();
    EXPECT_EQ(saved.dump(), R"({"methodname":"trim","active":true,"characters":"#_","location":"end",)"
                            R"("applyto":"nameandextension","casesensitive":true,"inversematch":true})");

    TBatchMethodTrim loaded;
    loaded.LoadFromJSON(saved);
    // With ordered_json this equality also compares key order, so loading and saving again must
    // give the same object.
    EXPECT_EQ(loaded.SaveToJSON(), saved);
}

TEST(Trim, ReadsMissingOrMistypedKeysAsDefaults) {
    TBatchMethodTrim method;
    // Location and CaseSensitive are set away from their defaults first, so the asserts show that
    // loading resets them.
    method.Location = TTrimLocation::All;
    method.CaseSensitive = true;
    // A number for "characters", and a string or number where a boolean is expected, are read as
    // if the key were missing.
    method.LoadFromJSON(Json::parse(R"({"characters":5,"casesensitive":"true","inversematch":1})"));
    EXPECT_EQ(method.Characters, " .,_-");
    EXPECT_EQ(method.Location, TTrimLocation::StartAndEnd);
    EXPECT_EQ(method.ApplyTo, TApplyTo::Name);
    EXPECT_FALSE(method.CaseSensitive);
    EXPECT_FALSE(method.InverseMatch);
}

TEST(Trim, ReadsLocationWordsInAnyCaseAndRejectsOthers) {
    const std::vector<std::pair<std::string, TTrimLocation>> words = {{"Start", TTrimLocation::Start},
                                                                      {"END", TTrimLocation::End},
                                                                      {"all", TTrimLocation::All},
                                                                      {"Start_And_End", TTrimLocation::StartAndEnd},
                                                                      {"", TTrimLocation::StartAndEnd}};
    // Words are matched in any letter case, and the underscore form "Start_And_End" is accepted.
    // An empty word gives StartAndEnd.
    for (const auto& [word, location] : words)
        EXPECT_EQ(TBatchMethodTrim::StrToLocation(word), location) << word;

    TBatchMethodTrim method;
    // An unknown word in the JSON throws EBatchMethodError, with the word in the message.
    try {
        method.LoadFromJSON(Json{{"location", "middle"}});
        FAIL() << "no error";
    } catch (const EBatchMethodError& error) {
        EXPECT_STREQ(error.what(), "Location not recognized (middle)");
    }
    // LocationToStr throws for an enum value outside the four locations.
    EXPECT_THROW(TBatchMethodTrim::LocationToStr(static_cast<TTrimLocation>(4)), EBatchMethodError);
}

TEST(Trim, LegacyFormHoldsCharactersApplyToAndCaseOnly) {
    TBatchMethodTrim method;
    // These are set before loading, and the legacy string holds neither of them, so both must be
    // unchanged afterwards.
    method.Location = TTrimLocation::All;
    method.InverseMatch = true;
    method.LoadFromLegacyString(R"(methodname:"trim";characters:"xy";applyto:"Extension";casesensitive:"1";)");
    EXPECT_EQ(method.Characters, "xy");
    EXPECT_EQ(method.ApplyTo, TApplyTo::Extension);
    EXPECT_TRUE(method.CaseSensitive);
    EXPECT_EQ(method.Location, TTrimLocation::All);
    EXPECT_TRUE(method.InverseMatch);

    TNameValueList saved;
    // Only the three legacy keys are written, in this order, with apply-to in lower case.
    method.SaveToStrings(saved);
    EXPECT_EQ(saved.Pairs(), (std::vector<TNameValueList::Pair>{
                                 {"characters", "xy"}, {"applyto", "extension"}, {"casesensitive", "1"}}));

    // An empty set turns into the default one; any case value but "1" is off.
    method.LoadFromLegacyString(R"(methodname:"trim";casesensitive:"true";)");
    EXPECT_EQ(method.Characters, " .,_-");
    EXPECT_FALSE(method.CaseSensitive);
}

} // namespace
} // namespace qorv
