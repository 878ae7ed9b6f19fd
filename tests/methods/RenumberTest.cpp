/*
 * Tests the renumber method. It takes the number at NumberPosition in the apply-to part of a name
 * and either shifts it by NumberDifference (relative) or replaces it with a counter that starts at
 * NewNumber and steps by Skip for each item (absolute), then pads it with zeros as ZeroPad and
 * NumberLength direct. Tests cover signs, padding widths, folders, conditions and 64-bit overflow,
 * which fails only its own item, as well as the stored words and the JSON and key=value forms with
 * the defaults they read.
 */
#include "methods/Renumber.h"
#include "support/MethodItems.h"

#include "core/Lang.h"
#include "core/RenInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qorv {
namespace {

using Json = nlohmann::ordered_json;

using test::Items;

// A method as a stored one with the given settings, the others at their defaults when read.
void MakeRelative(TBatchMethodRenumber& method, int difference, int position = 1) {
    // Loading an empty object first resets every setting to the values a read fills in for missing
    // keys. These differ from a fresh method's zeros: position 1, length 3.
    method.LoadFromJSON(Json::object());
    method.Change = TRenumberChange::Relative;
    method.NumberDifference = difference;
    method.NumberPosition = position;
}

// Defaults of 1, Auto, 3, not negative and Name let most cases give only a name, a difference and
// the result.
struct RelativeCase {
    const char* Name;
    int Difference;
    const char* Expected;
    int Position = 1;
    TZeroPadMode ZeroPad = TZeroPadMode::Auto;
    int Length = 3;
    bool Negative = false;
    TApplyTo ApplyTo = TApplyTo::Name;
};

TEST(Renumber, Relative) {
    // Auto keeps the width the number had: "0042" minus 50 is -8, written "-0008". "99" plus 1
    // grows to "100". Position 2 picks the "2" in "v2"; positions 3 and 0 find no number, so the
    // name stays. With NegativeNumbers a "-" before the digits is a sign, so "-5" plus 1 is "-4",
    // and "-05" plus 10 is 5, which drops the sign and keeps two digits. Manual pads the digits
    // after any sign: -5 at length 3 is "-005".
    const RelativeCase cases[] = {
        {"IMG_0042.jpg", 1, "IMG_0043.jpg"},
        {"IMG_0042.jpg", -50, "IMG_-0008.jpg"},
        {"IMG_0042 v2.jpg", 10, "IMG_0042 v12.jpg", 2},
        {"IMG_0042 v2.jpg", 10, "IMG_0042 v2.jpg", 3},
        {"IMG_0042 v2.jpg", 10, "IMG_0042 v2.jpg", 0},
        {"no digits.jpg", 1, "no digits.jpg"},
        {"99.jpg", 1, "100.jpg"},
        {"temp-5.txt", 1, "temp-4.txt", 1, TZeroPadMode::Auto, 3, true},
        {"temp-5.txt", 1, "temp-6.txt"},
        {"temp-05.txt", 10, "temp05.txt", 1, TZeroPadMode::Auto, 3, true},
        {"007.txt", 1, "8.txt", 1, TZeroPadMode::Manual, 0},
        {"a7.txt", 1, "a00008.txt", 1, TZeroPadMode::Manual, 5},
        {"a7.txt", -12, "a-005.txt", 1, TZeroPadMode::Manual, 3},
        {"007.txt", 1, "008.txt", 1, TZeroPadMode::No, 1}, // "no" renumbers like "auto"
        {"file.001", 1, "file.002", 1, TZeroPadMode::Auto, 3, false, TApplyTo::Extension},
        {"file1.002", 1, "file2.002"},
        {"file1.002", 1, "file1.003", 2, TZeroPadMode::Auto, 3, false, TApplyTo::NameAndExtension},
    };
    for (const RelativeCase& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " difference " + std::to_string(c.Difference));
        TBatchMethodRenumber method;
        MakeRelative(method, c.Difference, c.Position);
        method.ZeroPad = c.ZeroPad;
        method.NumberLength = c.Length;
        method.NegativeNumbers = c.Negative;
        method.ApplyTo = c.ApplyTo;
        Items items({c.Name});
        method.Apply(items.Refs, false, items.Context);
        EXPECT_EQ(items.Owned[0]->NewName, c.Expected);
        EXPECT_EQ(items.Owned[0]->Status, kStatusOk);
    }
}

// The item is built as a folder, and its whole name is searched, so the "5" after the dot is the
// second number and becomes "6".
TEST(Renumber, FolderIsSearchedInItsWholeName) {
    TBatchMethodRenumber method;
    MakeRelative(method, 1, 2);
    Items folders({"disc 1.5"}, false);
    method.Apply(folders.Refs, false, folders.Context);
    EXPECT_EQ(folders.NewNames(), std::vector<std::string>{"disc 1.6"});
}

TEST(Renumber, ManualPaddingStopsAt255Digits) {
    // Lengths of 255, 256 and two billion all give 255 digits, 254 zeros and the 7, so a huge
    // length cannot blow up the name.
    for (const int length : {255, 256, 2'000'000'000}) {
        TBatchMethodRenumber method;
        method.LoadFromJSON(Json::object());
        method.NewNumber = 7;
        method.ZeroPad = TZeroPadMode::Manual;
        method.NumberLength = length;
        Items items({"a1.txt"});
        method.Apply(items.Refs, false, items.Context);
        EXPECT_EQ(items.Owned[0]->NewName, "a" + std::string(254, '0') + "7.txt") << length;
    }
}

TEST(Renumber, Absolute) {
    TBatchMethodRenumber method;
    method.LoadFromJSON(Json::object());
    // NewNumber 5 with Skip 2 numbers the items 5, 7 and 9, and manual length 3 pads them to
    // "005", "007" and "009".
    method.NewNumber = 5;
    method.Skip = 2;
    method.ZeroPad = TZeroPadMode::Manual;
    method.NumberLength = 3;
    Items items({"a1.txt", "b1.txt", "c1.txt"});
    method.Apply(items.Refs, false, items.Context);
    EXPECT_EQ(items.NewNames(), (std::vector<std::string>{"a005.txt", "b007.txt", "c009.txt"}));

    // An item the condition leaves out still uses up its number.
    Items again({"a1.txt", "b1.txt", "c1.txt"});
    // NotMatching with pattern "b" leaves out only "b1.txt", yet "c1.txt" still gets 9, not 7.
    method.Condition->SetActive(true);
    method.Condition->SetPattern("b");
    method.Condition->NotMatching = true;
    method.Apply(again.Refs, false, again.Context);
    EXPECT_EQ(again.NewNames(), (std::vector<std::string>{"a005.txt", "b1.txt", "c009.txt"}));
}

TEST(Renumber, AbsoluteAutomaticWidthFollowsTheItemCount) {
    struct WidthCase {
        int Count, NewNumber, Skip;
        const char* First;
        const char* Last;
    };
    // The widths fit a reference of NewNumber + Count - Skip. For 10 items from 1 by 1 that is 10,
    // two digits, so the first is "x01". By 10 it is 1, one digit, so the last is "x91" with no
    // padding. For 3 items from 0 by 5 it is -2, one digit.
    const WidthCase cases[] = {
        {10, 1, 1, "x01", "x10"},    {9, 1, 1, "x1", "x9"},
        {10, 1, 10, "x1", "x91"}, // the reference is 1: not the last number
        {3, 0, 5, "x0", "x10"},   // a reference below zero (-2) counts by its digits
        {3, -20, 1, "x-20", "x-18"},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Count) + " items from " + std::to_string(c.NewNumber));
        TBatchMethodRenumber method;
        method.LoadFromJSON(Json::object());
        method.NewNumber = c.NewNumber;
        method.Skip = c.Skip;
        // Every item is named "x7", so only the counter differs between them.
        Items items(std::vector<std::string>(static_cast<std::size_t>(c.Count), "x7"));
        method.Apply(items.Refs, false, items.Context);
        EXPECT_EQ(items.Owned.front()->NewName, c.First);
        EXPECT_EQ(items.Owned.back()->NewName, c.Last);
    }
}

TEST(Renumber, NumbersBeyond64BitsFailOnlyTheirItem) {
    const struct {
        const char* Name;
        int Difference;
        bool Negative;
        const char* Detail;
    } cases[] = {
        {"a99999999999999999999", 1, false, "\"99999999999999999999\" is an invalid integer"},
        {"a9223372036854775807", 1, false, "\"9223372036854775807\" + 1 is out of range"},
        {"a-9223372036854775808", -1, true, "\"-9223372036854775808\" + -1 is out of range"},
    };
    // Each bad number leaves its item named as before, with kStatusUnknownError and a detail
    // quoting the digits. The item "b1" after it is still renumbered with kStatusOk, so one
    // failure does not end the run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TBatchMethodRenumber method;
        MakeRelative(method, c.Difference);
        method.NegativeNumbers = c.Negative;
        Items items({c.Name, "b1"});
        method.Apply(items.Refs, false, items.Context);
        EXPECT_EQ(items.Owned[0]->NewName, c.Name);
        EXPECT_EQ(items.Owned[0]->Status, kStatusUnknownError);
        EXPECT_EQ(items.Owned[0]->StatusDetail, c.Detail);
        EXPECT_EQ(items.Owned[1]->NewName, c.Difference > 0 ? "b2" : "b0");
        EXPECT_EQ(items.Owned[1]->Status, kStatusOk);
    }
    // The largest number still works.
    TBatchMethodRenumber method;
    // 9223372036854775807 is the largest signed 64-bit value. Moving it down by 1 stays in range
    // and succeeds.
    MakeRelative(method, -1);
    Items items({"a9223372036854775807"});
    method.Apply(items.Refs, false, items.Context);
    EXPECT_EQ(items.Owned[0]->NewName, "a9223372036854775806");
}

TEST(Renumber, StoredWords) {
    // Words are read regardless of case. An unknown change reads as Absolute, and an unknown or
    // empty zero-pad word reads as Auto. Out-of-range enum values are written as those same
    // default words.
    EXPECT_EQ(TBatchMethodRenumber::StrToChange("RELATIVE"), TRenumberChange::Relative);
    EXPECT_EQ(TBatchMethodRenumber::StrToChange("other"), TRenumberChange::Absolute);
    EXPECT_EQ(TBatchMethodRenumber::StrToZeroPad("Manual"), TZeroPadMode::Manual);
    EXPECT_EQ(TBatchMethodRenumber::StrToZeroPad("NO"), TZeroPadMode::No);
    EXPECT_EQ(TBatchMethodRenumber::StrToZeroPad(""), TZeroPadMode::Auto);
    EXPECT_EQ(TBatchMethodRenumber::ChangeToStr(TRenumberChange::Relative), "relative");
    EXPECT_EQ(TBatchMethodRenumber::ChangeToStr(static_cast<TRenumberChange>(7)), "absolute");
    EXPECT_EQ(TBatchMethodRenumber::ZeroPadToStr(TZeroPadMode::No), "no");
    EXPECT_EQ(TBatchMethodRenumber::ZeroPadToStr(static_cast<TZeroPadMode>(9)), "auto");
}

// ---- Stored forms

void ConfigureRenumber(TBatchMethodRenumber& method) {
    // Every setting differs from the read defaults, so a round trip shows each one is really
    // stored.
    method.NumberPosition = 2;
    method.Change = TRenumberChange::Relative;
    method.ApplyTo = TApplyTo::Extension;
    method.NewNumber = 7;
    method.NumberDifference = -3;
    method.Skip = 4;
    method.ZeroPad = TZeroPadMode::Manual;
    method.NumberLength = 6;
    method.NegativeNumbers = true;
}

void ExpectSameSettingsRenumber(const TBatchMethodRenumber& a, const TBatchMethodRenumber& b) {
    EXPECT_EQ(a.NumberPosition, b.NumberPosition);
    EXPECT_EQ(a.Change, b.Change);
    EXPECT_EQ(a.ApplyTo, b.ApplyTo);
    EXPECT_EQ(a.NewNumber, b.NewNumber);
    EXPECT_EQ(a.NumberDifference, b.NumberDifference);
    EXPECT_EQ(a.Skip, b.Skip);
    EXPECT_EQ(a.ZeroPad, b.ZeroPad);
    EXPECT_EQ(a.NumberLength, b.NumberLength);
    EXPECT_EQ(a.NegativeNumbers, b.NegativeNumbers);
}

TEST(Renumber, JsonRoundTripInKeyOrder) {
    TBatchMethodRenumber method;
    ConfigureRenumber(method);
    const Json saved = method.SaveToJSON();
    std::vector<std::string> keys;
    for (const auto& [key, value] : saved.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"methodname", "active", "numberposition", "change", "newnumber",
                                              "numberdifference", "skip", "zeropad", "numberlength", "applyto",
                                              "negativenumbers"}));
    EXPECT_EQ(saved["change"], "relative");
    EXPECT_EQ(saved["zeropad"], "manual");
    TBatchMethodRenumber loaded;
    // The saved JSON is dumped with indentation and parsed again, so whitespace in the text does
    // not affect reading.
    loaded.LoadFromJSON(Json::parse(saved.dump(2)));
    ExpectSameSettingsRenumber(loaded, method);
}

TEST(Renumber, NewAndReadDefaults) {
    // A constructed method starts with zeros. The read defaults checked below come only from
    // LoadFromJSON.
    const TBatchMethodRenumber fresh;
    EXPECT_EQ(fresh.NumberPosition, 0);
    EXPECT_EQ(fresh.NewNumber, 0);
    EXPECT_EQ(fresh.NumberDifference, 0);
    EXPECT_EQ(fresh.Skip, 0);
    EXPECT_EQ(fresh.NumberLength, 0);

    TBatchMethodRenumber read;
    // The method is configured first, so each default below visibly replaces a configured value
    // instead of just matching a fresh one.
    ConfigureRenumber(read);
    // A number given as a string reads as the default 1, an unknown change word as Absolute, "NO"
    // as No, and 1 for a bool as false. Every key that is left out returns to its default.
    read.LoadFromJSON(Json::parse(R"({"methodname":"renumber","numberposition":"2","change":"sideways",
                                      "zeropad":"NO","negativenumbers":1})"));
    EXPECT_EQ(read.NumberPosition, 1);
    EXPECT_EQ(read.Change, TRenumberChange::Absolute);
    EXPECT_EQ(read.ApplyTo, TApplyTo::Name);
    EXPECT_EQ(read.NewNumber, 1);
    EXPECT_EQ(read.NumberDifference, 1);
    EXPECT_EQ(read.Skip, 1);
    EXPECT_EQ(read.ZeroPad, TZeroPadMode::No);
    EXPECT_EQ(read.NumberLength, 3);
    EXPECT_FALSE(read.NegativeNumbers);
}

TEST(Renumber, KeyValueFormKeepsOneNumber) {
    TBatchMethodRenumber method;
    ConfigureRenumber(method);
    TNameValueList list;
    method.SaveToStrings(list);
    // With a relative change, the one "newnumber" key holds the difference. There is no separate
    // "numberdifference" key.
    EXPECT_EQ(list.Value("newnumber"), "-3"); // the difference, as the change is relative
    EXPECT_EQ(list.Value("negativenumbers"), "1");
    EXPECT_FALSE(list.Contains("numberdifference"));
    TBatchMethodRenumber loaded;
    // Loading puts the single stored number into both NewNumber and NumberDifference.
    loaded.LoadFromStrings(list);
    EXPECT_EQ(loaded.NewNumber, -3);
    EXPECT_EQ(loaded.NumberDifference, -3);
    // NewNumber is matched to -3 so that the full settings comparison with the loaded copy passes.
    method.NewNumber = -3;
    ExpectSameSettingsRenumber(loaded, method);

    method.Change = TRenumberChange::Absolute;
    // With an absolute change NewNumber is saved, and it is still -3 from above; after setting 12
    // the key reads "12".
    method.SaveToStrings(list);
    EXPECT_EQ(list.Value("newnumber"), "-3");
    method.NewNumber = 12;
    method.SaveToStrings(list);
    EXPECT_EQ(list.Value("newnumber"), "12");

    TBatchMethodRenumber old;
    // Values that do not read as numbers fall back to the defaults: position 1, numbers 1, length
    // 3. "Relative" and "manual" are matched regardless of case, and "true" is not read as true.
    old.LoadFromLegacyString(R"(numberposition:"x";newnumber:"";skip:"2";numberlength:"long";change:"Relative";)"
                             R"(zeropad:"manual";negativenumbers:"true";applyto:"name";)");
    EXPECT_EQ(old.NumberPosition, 1);
    EXPECT_EQ(old.NewNumber, 1);
    EXPECT_EQ(old.NumberDifference, 1);
    EXPECT_EQ(old.Skip, 2);
    EXPECT_EQ(old.NumberLength, 3);
    EXPECT_EQ(old.Change, TRenumberChange::Relative);
    EXPECT_EQ(old.ZeroPad, TZeroPadMode::Manual);
    EXPECT_FALSE(old.NegativeNumbers);
}

} // namespace
} // namespace qorv
