/*
 * Tests the shared base of batch methods through MarkMethod, a subclass that appends a mark to
 * each name and records what the base hands it. The base's Apply calls BeginApply once, then
 * ApplyItem for each item its Condition lets through, passing each item's position in the full
 * list. Further tests cover selecting, viewing and putting back the apply-to part of a new name,
 * and parsing and naming apply-to words. They also cover the JSON form with its typed readers, the
 * legacy key=value string form, and the escaping of line breaks.
 */
#include "methods/BatchMethod.h"

#include "core/Lang.h"
#include "core/RenInfo.h"
#include "support/MethodItems.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qorv {
namespace {

using Json = nlohmann::ordered_json;

// A method that appends a mark to every item it is given, recording what the base hands it.
class MarkMethod : public TBatchMethod {
public:
    std::string GetDisplayName() const override { return "Mark"; }
    std::string GetMethodName() const override { return "mark"; }
    // TNameValueList::Value returns "" for an absent name, so a legacy string without "mark"
    // leaves Mark empty rather than "!".
    void LoadFromStrings(const TNameValueList& list) override { Mark = list.Value("mark"); }
    void SaveToStrings(TNameValueList& list) const override { list.SetValue("mark", Mark); }
    void LoadFromJSON(const Json& object) override {
        // The base is read first so that Description, Active and Condition are loaded before the
        // subclass adds its own key.
        TBatchMethod::LoadFromJSON(object);
        // JsonStringValue falls back to "!" when the key is missing or is not a string, matching
        // the field's initial value.
        Mark = JsonStringValue(object, "mark", "!");
    }
    Json SaveToJSON() const override {
        // With ordered_json, keys keep their insertion order, so the base keys come before "mark";
        // the saving test compares the dumped text and relies on that order.
        Json object = TBatchMethod::SaveToJSON();
        object["mark"] = Mark;
        return object;
    }

    std::string Mark = "!";
    // Counts BeginApply calls, which shows whether an apply reached the items at all.
    int Begins = 0;
    // Holds the index passed to ApplyItem: the item's position in the whole list, not its position
    // among the items the condition passed.
    std::vector<int> Indices;

protected:
    void BeginApply(const TRenInfoRefs&, bool, TRunContext&) override { ++Begins; }
    // Appending rather than replacing makes a double application visible as two marks.
    void ApplyItem(TRenInfo& item, int index, TRunContext&) override {
        Indices.push_back(index);
        item.NewName += Mark;
    }
};

using test::Items;

// ---- Applying

TEST(BatchMethod, NewMethodIsActiveWithAnInactiveCondition) {
    MarkMethod method;
    EXPECT_TRUE(method.Active);
    EXPECT_EQ(method.Description, "");
    ASSERT_NE(method.Condition, nullptr);
    EXPECT_FALSE(method.Condition->Active());
}

// Checks the three ways ApplyIfActive can be called: inactive, active with an empty list, and
// active with items.
TEST(BatchMethod, ApplyIfActiveSkipsInactiveMethodsAndEmptyLists) {
    Items items({"a.txt", "b.txt"});
    MarkMethod method;
    method.Active = false;
    // An inactive method changes neither the names nor the statuses.
    method.ApplyIfActive(items.Refs, false, items.Context);
    EXPECT_EQ(items.NewNames(), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(items.Owned[0]->Status, kStatusOk);

    method.Active = true;
    // An empty list returns before BeginApply, so Begins stays 0.
    method.ApplyIfActive({}, false, items.Context);
    EXPECT_EQ(method.Begins, 0);

    // With the bool argument set to true the method still applies, and each name gains one mark.
    method.ApplyIfActive(items.Refs, true, items.Context);
    EXPECT_EQ(method.Begins, 1);
    EXPECT_EQ(items.NewNames(), (std::vector<std::string>{"a.txt!", "b.txt!"}));
}

// "skip.txt" does not contain "keep", so ApplyItem gets positions 0 and 2 only and BeginApply
// still runs once.
TEST(BatchMethod, ApplyHandsOnlyItemsTheConditionLetsThroughWithTheirListPositions) {
    Items items({"keep1.txt", "skip.txt", "keep2.txt"});
    MarkMethod method;
    method.Condition->SetPattern("keep");
    method.Condition->SetActive(true);
    method.Apply(items.Refs, false, items.Context);
    EXPECT_EQ(method.Begins, 1);
    EXPECT_EQ(method.Indices, (std::vector<int>{0, 2}));
    EXPECT_EQ(items.NewNames(), (std::vector<std::string>{"keep1.txt!", "skip.txt", "keep2.txt!"}));
}

// The pattern "(" is not a valid regular expression, so ERegExprError propagates out of
// ApplyIfActive and no name has been changed.
TEST(BatchMethod, ConditionErrorsLeaveApply) {
    Items items({"a.txt"});
    MarkMethod method;
    method.Condition->SetMatchType(TConditionMatchType::Regex);
    method.Condition->SetPattern("(");
    method.Condition->SetActive(true);
    EXPECT_THROW(method.ApplyIfActive(items.Refs, false, items.Context), ERegExprError);
    EXPECT_EQ(items.Owned[0]->NewName, "a.txt");
}

// ---- Apply-to

struct ApplyToCase {
    std::string Path;
    bool IsFile;
    std::string NewName;
    TApplyTo ApplyTo;
    std::string Selected;
    std::string Edited;
    std::string PutBack;
};

// Worked example: for "archive.tar.gz", Name selects "archive.tar", and putting back "backup"
// keeps the last extension, giving "backup.gz". An edited extension of ".zip" does not double the
// dot. A folder is always taken whole.
TEST(BatchMethod, ApplyToSelectsAndPutsBackThePart) {
    using A = TApplyTo;
    const std::vector<ApplyToCase> cases = {
        {"/d/archive.tar.gz", true, "archive.tar.gz", A::Name, "archive.tar", "backup", "backup.gz"},
        {"/d/archive.tar.gz", true, "archive.tar.gz", A::Extension, "gz", "bz2", "archive.tar.bz2"},
        {"/d/archive.tar.gz", true, "archive.tar.gz", A::Extension, "gz", ".zip", "archive.tar.zip"},
        {"/d/archive.tar.gz", true, "archive.tar.gz", A::NameAndExtension, "archive.tar.gz", "x.y", "x.y"},
        // The current new name counts, with what earlier methods did to its extension.
        {"/d/a.jpg", true, "b.png", A::Name, "b", "c", "c.png"},
        // No extension: a name without a dot, or whose only dot is its first byte.
        {"/d/README", true, "README", A::Name, "README", "READ", "READ"},
        {"/d/README", true, "README", A::Extension, "", "md", "README.md"},
        {"/d/.profile", true, ".profile", A::Name, ".profile", ".bashrc", ".bashrc"},
        {"/d/.profile", true, ".profile", A::Extension, "", "bak", ".profile.bak"},
        {"/d/a.", true, "a.", A::Name, "a", "b", "b."},
        {"/d/a.", true, "a.", A::Extension, "", "c", "a.c"},
        // A folder is edited whole whatever apply-to says.
        {"/d/my.album", false, "my.album", A::Name, "my.album", "our.album", "our.album"},
        {"/d/my.album", false, "my.album", A::Extension, "my.album", "x", "x"},
    };
    for (const ApplyToCase& c : cases) {
        TRenInfo item(c.Path, c.IsFile);
        item.NewName = c.NewName;
        const std::string label = c.NewName + " / " + TBatchMethod::ApplyToName(c.ApplyTo);
        EXPECT_EQ(TBatchMethod::SelectApplyToPart(item, c.ApplyTo), c.Selected) << label;
        // The string copy and the view of the same part must agree in every case.
        EXPECT_EQ(TBatchMethod::ApplyToPartView(item, c.ApplyTo), c.Selected) << label;
        TBatchMethod::PutBackApplyToPart(item, c.ApplyTo, c.Edited);
        EXPECT_EQ(item.NewName, c.PutBack) << label;
    }
}

// Methods hand back views of the name they are editing; putting back a piece of the name itself must read it
// before the name is overwritten.
TEST(BatchMethod, PutBackTakesAPieceOfTheNameItself) {
    // The name view points into item.NewName, so it dangles once PutBackApplyToPart overwrites the
    // name unless the piece is read first.
    TRenInfo item("/d/holiday_2024.jpeg", true);
    item.NewName = "holiday_2024_with_a_long_tail.jpeg";
    const std::string_view name = item.NewName;
    // "holiday_" is 8 bytes, so substr(8, 4) is "2024". Put back as the name part before ".jpeg",
    // it gives "2024.jpeg".
    TBatchMethod::PutBackApplyToPart(item, TApplyTo::Name, name.substr(8, 4));
    EXPECT_EQ(item.NewName, "2024.jpeg");
    // The extension view "jpeg" comes from the very name it replaces whole, so the result is
    // "jpeg".
    TBatchMethod::PutBackApplyToPart(item, TApplyTo::NameAndExtension,
                                     TBatchMethod::ApplyToPartView(item, TApplyTo::Extension));
    EXPECT_EQ(item.NewName, "jpeg");
}

// ParseApplyTo ignores letter case and reads "" as Name. Blanks are not trimmed, and the error
// message shows the rejected word in lower case.
TEST(BatchMethod, ApplyToWords) {
    using A = TApplyTo;
    const std::vector<std::pair<std::string, A>> accepted = {
        {"name", A::Name}, {"Name", A::Name},           {"NAME", A::Name},
        {"", A::Name},     {"extension", A::Extension}, {"NameAndExtension", A::NameAndExtension}};
    for (const auto& [word, value] : accepted)
        EXPECT_EQ(TBatchMethod::ParseApplyTo(word), value) << word;

    const std::vector<std::pair<std::string, std::string>> rejected = {{"name ", "ApplyTo not recognized (name )"},
                                                                       {"EXT", "ApplyTo not recognized (ext)"},
                                                                       {" name", "ApplyTo not recognized ( name)"}};
    for (const auto& [word, message] : rejected) {
        try {
            TBatchMethod::ParseApplyTo(word);
            ADD_FAILURE() << "accepted '" << word << "'";
        } catch (const EBatchMethodError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }

    EXPECT_EQ(TBatchMethod::ApplyToName(A::Name), "name");
    EXPECT_EQ(TBatchMethod::ApplyToName(A::Extension), "extension");
    EXPECT_EQ(TBatchMethod::ApplyToName(A::NameAndExtension), "nameandextension");
    try {
        // 3 is not one of the enumerators, so ApplyToName throws with the number in its message.
        TBatchMethod::ApplyToName(static_cast<A>(3));
        ADD_FAILURE();
    } catch (const EBatchMethodError& e) {
        EXPECT_STREQ(e.what(), "Unknown ApplyTo (3)");
    }
}

// ---- JSON form

struct LoadCase {
    const char* Label;
    Json Object;
    std::string Description;
    bool Active;
    bool ConditionActive;
};

// A key whose value has the wrong JSON type is treated as absent, so the default is used. A
// "condition" that is not an object leaves the condition inactive.
TEST(BatchMethod, LoadingBaseKeysByType) {
    const Json condition = {{"pattern", "x"}, {"active", true}};
    const std::vector<LoadCase> cases = {
        {"empty object gives the defaults", Json::object(), "", true, false},
        {"all keys", Json{{"description", "Tidy"}, {"active", false}, {"condition", condition}}, "Tidy", false, true},
        {"a string where a Boolean belongs", Json{{"active", "false"}}, "", true, false},
        {"a number where a string belongs", Json{{"description", 5}}, "", true, false},
        {"a condition that is no object", Json{{"condition", "x"}}, "", true, false},
    };
    for (const LoadCase& c : cases) {
        MarkMethod method;
        method.LoadFromJSON(c.Object);
        EXPECT_EQ(method.Description, c.Description) << c.Label;
        EXPECT_EQ(method.Active, c.Active) << c.Label;
        EXPECT_EQ(method.Condition->Active(), c.ConditionActive) << c.Label;
    }
}

// Missing "description" and "active" reset those fields to their defaults. A missing "condition"
// leaves the existing condition untouched.
TEST(BatchMethod, LoadingReplacesMissingKeysByDefaultsButKeepsTheConditionWithoutOne) {
    MarkMethod method;
    method.Description = "old";
    method.Active = false;
    method.Condition->SetPattern("keep");
    method.Condition->SetActive(true);
    method.LoadFromJSON(Json{{"methodname", "mark"}});
    EXPECT_EQ(method.Description, "");
    EXPECT_TRUE(method.Active);
    EXPECT_TRUE(method.Condition->Active());
    EXPECT_EQ(method.Condition->Pattern(), "keep");
}

// The defaults write only methodname, active and the subclass key. An empty description and an
// inactive condition are left out.
TEST(BatchMethod, SavingWritesBaseKeysFirstAndOnlyWhatIsSet) {
    MarkMethod method;
    EXPECT_EQ(method.SaveToJSON().dump(), R"({"methodname":"mark","active":true,"mark":"!"})");

    // The bytes C3 A9 are UTF-8 and are dumped as the character itself, not escaped.
    method.Description = "Tidy \xC3\xA9";
    method.Active = false;
    method.Condition->SetPattern("x");
    method.Condition->SetActive(true);
    EXPECT_EQ(method.SaveToJSON().dump(),
              R"({"methodname":"mark","description":"Tidy é","active":false,)"
              R"("condition":{"pattern":"x","field":"name","match":"contains","notmatching":false,"active":true},)"
              R"("mark":"!"})");

    MarkMethod copy;
    copy.LoadFromJSON(method.SaveToJSON());
    // Saving, loading into a fresh method and saving again gives the same JSON.
    EXPECT_EQ(copy.SaveToJSON(), method.SaveToJSON());
}

// Each reader returns the default when the key is absent or holds another type. For example, the
// string "12" is not read as an integer, and a non-object argument also gives the default.
TEST(BatchMethod, JsonReadersByType) {
    const Json object = {{"s", "text"}, {"b", true}, {"i", 42}, {"neg", -7}, {"str_i", "12"}};
    EXPECT_EQ(JsonStringValue(object, "s"), "text");
    EXPECT_EQ(JsonStringValue(object, "b", "def"), "def");
    EXPECT_EQ(JsonStringValue(object, "missing", "def"), "def");
    EXPECT_TRUE(JsonBoolValue(object, "b", false));
    EXPECT_TRUE(JsonBoolValue(object, "i", true));
    EXPECT_FALSE(JsonBoolValue(object, "s", false));
    EXPECT_EQ(JsonIntValue(object, "i", 0), 42);
    EXPECT_EQ(JsonIntValue(object, "neg", 0), -7);
    EXPECT_EQ(JsonIntValue(object, "str_i", 9), 9);
    EXPECT_EQ(JsonIntValue(Json::array({1}), "i", 9), 9) << "not an object";
}

// An integer key takes a whole number within 32 bits, however JSON spells it; a number it cannot hold is read as
// the default, neither clamped nor rounded.
TEST(BatchMethod, IntegerKeysTakeOnlyWholeNumbersWithin32Bits) {
    // Whole numbers written as floats or with exponents are accepted. Values outside int32,
    // fractions, booleans and null all give the default 9, with no clamping or rounding.
    const struct {
        const char* Text;
        std::int32_t Read;
    } cases[] = {
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"1.0", 1},
        {"1e3", 1000},
        {"-0.0", 0},
        {"2147483647.0", 2147483647},
        {"2147483648", 9},
        {"-2147483649", 9},
        {"99999999999", 9},
        {"18446744073709551615", 9},
        {"2147483648.0", 9},
        {"1.5", 9},
        {"2.5", 9},
        {"-0.5", 9},
        {"1e300", 9},
        {"true", 9},
        {"null", 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonIntValue(Json{{"i", Json::parse(c.Text)}}, "i", 9), c.Read) << c.Text;
}

// A null pointer clears the list. Numbers and booleans become their JSON text, while null and
// objects become empty strings.
TEST(BatchMethod, StringListsAsJsonArrays) {
    std::vector<std::string> list = {"stale"};
    TBatchMethod::JsonArrayToStrings(nullptr, list);
    EXPECT_TRUE(list.empty());

    const Json array = Json::array({"a", 5, true, nullptr, Json::object(), ""});
    TBatchMethod::JsonArrayToStrings(&array, list);
    EXPECT_EQ(list, (std::vector<std::string>{"a", "5", "true", "", "", ""}));

    EXPECT_EQ(TBatchMethod::StringsToJsonArray({"x", "", "y"}).dump(), R"(["x","","y"])");
    EXPECT_EQ(TBatchMethod::StringsToJsonArray({}).dump(), "[]");
}

// ---- Key=value form

struct DecodeCase {
    const char* Label;
    std::string Text;
    std::vector<TNameValueList::Pair> Pairs;
};

// The list is filled with "stale" first to show that parsing clears it. Quote and semicolon codes
// are decoded, but line-break codes stay as written.
TEST(BatchMethod, ParseLegacySettingsString) {
    const std::vector<DecodeCase> cases = {
        {"codes for quote and semicolon", R"(mask:"a$?$59$:$b";active:"0";)", {{"mask", "a;b"}, {"active", "0"}}},
        {"quote code", R"(text:"say $?$34$:$hi$?$34$:$";)", {{"text", "say \"hi\""}}},
        {"blanks before names", R"(  mask:"a";   active:"0";)", {{"mask", "a"}, {"active", "0"}}},
        {"empty values are not stored", R"(mask:"";active:"1";)", {{"active", "1"}}},
        {"a repeated name takes the later value", R"(mask:"a";mask:"b";)", {{"mask", "b"}}},
        {"line-break codes stay", R"(text:"a$?$13$:$$?$10$:$b";)", {{"text", "a$?$13$:$$?$10$:$b"}}},
        {"a colon inside a value", R"(mask:"<Date:yyyy>";x:"1";)", {{"mask", "<Date:yyyy>"}, {"x", "1"}}},
        {"shorter than 5 bytes", R"(a:"")", {}},
        {"empty", "", {}},
        {"one-letter first name ends the scan", R"(x:"1";mask:"2";)", {{"x", "1"}}},
        {"blank then one-letter name reads on", R"( x:"1";mask:"2";)", {{"x", "1"}, {"mask", "2"}}},
        {"value cut at the first closing mark", R"(mask:"abc name:"x";)", {{"mask", "abc name:\"x"}}},
        {"unclosed value", R"(mask:"abc)", {}},
        {"not the pair form", "just some text", {}},
    };
    for (const DecodeCase& c : cases) {
        TNameValueList list;
        // Any pair that survives would show that the list was not cleared before parsing.
        list.SetValue("stale", "1");
        ParseLegacySettingsString(list, c.Text);
        EXPECT_EQ(list.Pairs(), c.Pairs) << c.Label;
    }
}

// SetValue with a name that differs only in case replaces the earlier value instead of adding a
// pair.
TEST(BatchMethod, NameValueListNamesIgnoreLetterCase) {
    TNameValueList list;
    list.SetValue("Mask", "a");
    list.SetValue("MASK", "b");
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Value("mask"), "b");
    EXPECT_TRUE(list.Contains("mAsK"));
    EXPECT_EQ(list.Value("other"), "");
}

struct LegacyCase {
    std::string Text;
    std::string Description;
    bool Active;
};

// "methoddescription" fills Description, with its quote codes decoded. Only "0" and "true" among
// the shown active values give false; "" and "1" leave Active true. Key names match in any letter
// case.
TEST(BatchMethod, LoadFromLegacyString) {
    const std::vector<LegacyCase> cases = {
        {R"(methoddescription:"Tidy $?$34$:$up$?$34$:$";active:"0";mark:"#";)", "Tidy \"up\"", false},
        {R"(methodname:"TRenMethod_Mark";mark:"#";)", "", true},
        {R"(active:"";mark:"#";)", "", true},
        {R"(active:"1";mark:"#";)", "", true},
        {R"(active:"true";mark:"#";)", "", false},
        {R"(MethodDescription:"Case";Active:"0";Mark:"#";)", "Case", false},
    };
    for (const LegacyCase& c : cases) {
        MarkMethod method;
        // "old" is set so each case shows that a missing description resets Description to "".
        method.Description = "old";
        method.LoadFromLegacyString(c.Text);
        EXPECT_EQ(method.Description, c.Description) << c.Text;
        EXPECT_EQ(method.Active, c.Active) << c.Text;
        // The subclass's own key reaches LoadFromStrings whatever the base keys were.
        EXPECT_EQ(method.Mark, "#") << "own keys reach LoadFromStrings: " << c.Text;
    }
}

TEST(BatchMethod, LineBreakCodes) {
    const std::string text = "one\r\ntwo\nthree\r";
    // "\r\n" becomes the code for 13 followed by the code for 10, and a lone "\r" or "\n" gets one
    // code each.
    const std::string escaped = TBatchMethod::EscapeLineBreaks(text);
    EXPECT_EQ(escaped, "one$?$13$:$$?$10$:$two$?$10$:$three$?$13$:$");
    EXPECT_EQ(TBatchMethod::UnescapeLineBreaks(escaped), text);
    // Unescaping touches only line-break codes; a semicolon code passes through unchanged.
    EXPECT_EQ(TBatchMethod::UnescapeLineBreaks("a$?$59$:$b"), "a$?$59$:$b");
}

} // namespace
} // namespace qorv
