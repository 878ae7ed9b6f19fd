/*
 * Tests of the replace method. Each table row sets the method's search text, replacement, flags,
 * occurrence and apply-to part, runs it on one item through the shared Items helper, and compares
 * the new name with the expected one. The failure tests use a four-item list in which one item is
 * left out by a condition and one already carries an error, then check the status each item ends
 * with. Further tests check that tagged texts are worked out per item while constant texts follow
 * the current settings of each run, and that the JSON, key-value and legacy stored forms keep
 * every setting.
 */
#include "methods/Replace.h"
#include "support/MethodItems.h"

#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/MethodFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qorv {
namespace {

using Json = nlohmann::ordered_json;

using test::Items;

// One table row. The fields after Expected default to a plain, case-insensitive search of every
// occurrence in the base name only, so most rows list just the first four fields.
struct ReplaceCaseReplace {
    const char* Name; // the item's name, a file
    const char* Find;
    const char* With;
    const char* Expected;
    bool RegularExpressions = false;
    bool CaseSensitive = false;
    int Occurrence = 0;
    TApplyTo ApplyTo = TApplyTo::Name;
};

// Builds a fresh method for each row, so no setting or prepared text carries over from an earlier
// row.
std::string Replaced(const ReplaceCaseReplace& c) {
    TBatchMethodReplace method;
    method.ReplaceText = c.Find;
    method.ReplaceWith = c.With;
    method.RegularExpressions = c.RegularExpressions;
    method.CaseSensitive = c.CaseSensitive;
    method.Occurrence = c.Occurrence;
    method.ApplyTo = c.ApplyTo;
    Items items({c.Name});
    method.Apply(items.Refs, false, items.Context);
    // Every table row must succeed; inputs that fail are covered by the FailureFixture tests,
    // which check statuses instead of names.
    EXPECT_EQ(items.Owned[0]->Status, kStatusOk);
    return items.Owned[0]->NewName;
}

TEST(Replace, PlainTexts) {
    // In plain mode "/" and "\" split the search text into several texts, and empty pieces from
    // "//" or a trailing "/" are dropped. Occurrence 0 replaces every match and N replaces only
    // the Nth from the left, so 2 on "ab-ab-ab" gives "ab-X-ab"; 4 is past the third match and -1
    // matches none, so both leave the name alone. Without CaseSensitive the match ignores case
    // even for accented letters, as "éTÉ" finds "Été".
    const ReplaceCaseReplace cases[] = {
        // Each text in turn, a later one seeing the result of the earlier.
        {"cab.txt", "a/b", "x", "cxx.txt"},
        {"cab.txt", "a\\b", "x", "cxx.txt"},
        {"cab.txt", "a/x", "y", "cyb.txt"},
        {"cab.txt", "a//b/", "x", "cxx.txt"},
        {"cab.txt", "", "x", "cab.txt"},
        {"ab-ab-ab.txt", "ab", "X", "ab-X-ab.txt", false, false, 2},
        {"ab-ab-ab.txt", "ab", "X", "X-X-X.txt"},
        {"ab-ab-ab.txt", "ab", "X", "ab-ab-ab.txt", false, false, 4},
        {"ab-ab-ab.txt", "ab", "X", "ab-ab-ab.txt", false, false, -1},
        {"photo.JPG.txt", "jpg", "png", "photo.png.txt"},
        {"photo.JPG.txt", "jpg", "png", "photo.JPG.txt", false, true},
        {"Été 2020.txt", "éTÉ", "Summer", "Summer 2020.txt"},
        // Tags are expanded per item: <Name> is the old name without its extension.
        {"x1.txt", "1", "[<Name>]", "x[x1].txt"},
    };
    for (const ReplaceCaseReplace& c : cases) {
        // Names the row in any failure message, since all rows share one EXPECT_EQ.
        SCOPED_TRACE(std::string(c.Find) + " on " + c.Name);
        EXPECT_EQ(Replaced(c), c.Expected);
    }
}

TEST(Replace, Wildcards) {
    // A "*" in a plain search text matches any run of characters: "_*_" spans "_2020_" in
    // "photo_2020_final", and "*" alone takes the whole base name while the extension stays.
    // CaseSensitive applies here too, so "2*final" misses "FINAL".
    const ReplaceCaseReplace cases[] = {
        {"photo_2020_final.jpg", "_*_", "-", "photo-final.jpg"},
        // In wildcard mode texts without "*" change nothing.
        {"photo_2020_final.jpg", "_*_/o", "-", "photo-final.jpg"},
        {"photo_2020_FINAL.jpg", "2*final", "x", "photo_x.jpg"},
        {"photo_2020_FINAL.jpg", "2*final", "x", "photo_2020_FINAL.jpg", false, true},
        {"photo.jpg", "*", "all", "all.jpg"},
    };
    for (const ReplaceCaseReplace& c : cases) {
        SCOPED_TRACE(std::string(c.Find) + " on " + c.Name);
        EXPECT_EQ(Replaced(c), c.Expected);
    }
}

TEST(Replace, RegularExpressions) {
    const ReplaceCaseReplace cases[] = {
        {"a 12-34.txt", "(\\d+)-(\\d+)", "\\2-\\1", "a 34-12.txt", true},
        {"a 12-34.txt", "(\\d+)-(\\d+)", "$2-$1", "a 34-12.txt", true},
        {"a1b2c3.txt", "\\d", "X", "a1bXc3.txt", true, false, 2},
        {"a1b2c3.txt", "\\d", "X", "a1b2c3.txt", true, false, 4},
        {"a1b2c3.txt", "\\d", "[$0]", "a[1]b[2]c[3].txt", true},
        // "/" and "\" are part of the expression, not separators.
        {"a1b.txt", "a\\d|b", "-", "--.txt", true},
        {"ÉTÉ x.txt", "été", "winter", "winter x.txt", true},
        {"ÉTÉ x.txt", "été", "winter", "ÉTÉ x.txt", true, true},
        // Case changes in templates cover every script.
        {"élan vital.txt", "(.+)", "\\U$1", "ÉLAN VITAL.txt", true},
        {"ÇA VA.txt", "^(\\S+)", "\\L$1", "ça VA.txt", true},
        {"éa.txt", "(.)(.)", "\\u$2$1", "Aé.txt", true},
    };
    for (const ReplaceCaseReplace& c : cases) {
        SCOPED_TRACE(std::string(c.Find) + " on " + c.Name);
        EXPECT_EQ(Replaced(c), c.Expected);
    }
}

TEST(Replace, ApplyToChoosesThePartSearched) {
    // Extension searches only the extension, Name only the base name, and NameAndExtension both.
    // In "a.b.c" the base name is "a.b", so the "." found there is the first dot, while ".c"
    // stays.
    const ReplaceCaseReplace cases[] = {
        {"photo.jpeg", "jpeg", "jpg", "photo.jpg", false, false, 0, TApplyTo::Extension},
        {"jpeg.jpeg", "jpeg", "jpg", "jpg.jpeg", false, false, 0, TApplyTo::Name},
        {"jpeg.jpeg", "jpeg", "jpg", "jpg.jpg", false, false, 0, TApplyTo::NameAndExtension},
        {"a.b.c", ".", "_", "a_b.c", false, false, 0, TApplyTo::Name},
    };
    for (const ReplaceCaseReplace& c : cases) {
        SCOPED_TRACE(std::string(c.Find) + " on " + c.Name);
        EXPECT_EQ(Replaced(c), c.Expected);
    }

    TBatchMethodReplace method;
    method.ReplaceText = "jpeg";
    method.ReplaceWith = "jpg";
    method.ApplyTo = TApplyTo::Extension;
    // Items built with false as the helper's second argument, named folders here, still have
    // ".jpeg" found as their extension.
    Items folders({"my.jpeg"}, false);
    method.Apply(folders.Refs, false, folders.Context);
    EXPECT_EQ(folders.NewNames(), std::vector<std::string>{"my.jpg"});
}

// Items for the failure tests: one that the condition leaves out ("skip"), one with an error already.
struct FailureFixture {
    // Index 1 is the item the condition leaves out, and index 2 is the one given an error before
    // the run.
    Items List{{"one.txt", "skip.txt", "bad.txt", "two.txt"}};
    // Sets the error before any method runs, so the tests can check whether a method's own failure
    // replaces an earlier status.
    FailureFixture() { List.Owned[2]->SetStatus(kStatusForbiddenCharacter); }
    // Turns the condition on with NotMatching, so the method skips items whose names match text;
    // with "skip" only skip.txt is left out.
    static void SkipNamesWith(TBatchMethod& method, const char* text) {
        method.Condition->SetActive(true);
        method.Condition->SetPattern(text);
        method.Condition->NotMatching = true;
    }
};

TEST(Replace, PatternsThatCannotBePreparedGiveInvalidTag) {
    // Each setting holds a tag left open, in the replacement, in the search text or in one of
    // several pieces. In plain mode "<a/b>" is split at "/" into "<a" and "b>", which leaves an
    // open tag.
    const std::pair<const char*, const char*> settings[] = {
        {"o", "<Name"},   // the replacement
        {"<Name", "x"},   // the search text
        {"<a/b>", "x"},   // a tag cut apart at "/" in plain mode
        {"o/<Name", "x"}, // one piece of several
    };
    for (const auto& [find, with] : settings) {
        SCOPED_TRACE(std::string(find) + " -> " + with);
        FailureFixture fixture;
        TBatchMethodReplace method;
        method.ReplaceText = find;
        method.ReplaceWith = with;
        FailureFixture::SkipNamesWith(method, "skip");
        method.Apply(fixture.List.Refs, false, fixture.List.Context);
        // No name changes. Items 0 and 3 get InvalidTag, the skipped item stays Ok, and item 2
        // keeps its earlier ForbiddenCharacter.
        EXPECT_EQ(fixture.List.NewNames(), (std::vector<std::string>{"one.txt", "skip.txt", "bad.txt", "two.txt"}));
        EXPECT_EQ(fixture.List.Owned[0]->Status, kStatusInvalidTag);
        EXPECT_EQ(fixture.List.Owned[1]->Status, kStatusOk);
        EXPECT_EQ(fixture.List.Owned[2]->Status, kStatusForbiddenCharacter);
        EXPECT_EQ(fixture.List.Owned[3]->Status, kStatusInvalidTag);
    }
}

TEST(Replace, InvalidExpressionMarksEveryItemItApplies) {
    // Unlike the tag failure above, an expression that does not compile also overwrites item 2's
    // earlier ForbiddenCharacter: indices 0, 2 and 3 all end as InvalidRegex, and only the skipped
    // item stays untouched.
    FailureFixture fixture;
    TBatchMethodReplace method;
    method.ReplaceText = "(";
    method.ReplaceWith = "x";
    method.RegularExpressions = true;
    FailureFixture::SkipNamesWith(method, "skip");
    method.Apply(fixture.List.Refs, false, fixture.List.Context);
    EXPECT_EQ(fixture.List.NewNames(), (std::vector<std::string>{"one.txt", "skip.txt", "bad.txt", "two.txt"}));
    for (int i : {0, 2, 3}) {
        const TRenInfo& item = *fixture.List.Owned[i];
        EXPECT_EQ(item.Status, kStatusInvalidRegex) << item.NewName;
        EXPECT_FALSE(item.StatusDetail.empty());
        // The detail must be non-empty and must not contain the word "compile".
        EXPECT_EQ(item.StatusDetail.find("compile"), std::string::npos) << item.StatusDetail;
    }
    EXPECT_EQ(fixture.List.Owned[1]->Status, kStatusOk);
    EXPECT_EQ(fixture.List.Owned[1]->StatusDetail, "");
}

TEST(Replace, ExpressionsFromTagsAreCompiledPerItem) {
    // The expression differs per item; a bad one fails only its own item.
    Items items({"a(.txt", "b1.txt", "c1.txt"});
    TBatchMethodReplace method;
    method.ReplaceText = "<Name>";
    method.ReplaceWith = "#";
    method.RegularExpressions = true;
    // <Name> expands to the old base name "b1", but it is searched in this current new name "b1b",
    // so the result is "#b.txt".
    items.Owned[1]->NewName = "b1b.txt";
    method.Apply(items.Refs, false, items.Context);
    EXPECT_EQ(items.Owned[0]->Status, kStatusInvalidRegex);
    EXPECT_EQ(items.Owned[0]->NewName, "a(.txt");
    EXPECT_EQ(items.Owned[1]->NewName, "#b.txt");
    EXPECT_EQ(items.Owned[2]->NewName, "#.txt");
}

// Texts without tags are the same for every item and are worked out once per run; texts with tags are
// worked out per item, and a later run takes the texts as they are then.
TEST(Replace, ConstantAndTaggedTextsInOneRun) {
    // "1" is replaced with the item's own old base name, so "a1" becomes "a" + "a1" = "aa1".
    Items items({"a1.txt", "b1.txt"});
    TBatchMethodReplace method;
    method.ReplaceText = "1";
    method.ReplaceWith = "<Name>";
    method.Apply(items.Refs, false, items.Context);
    EXPECT_EQ(items.Owned[0]->NewName, "aa1.txt");
    EXPECT_EQ(items.Owned[1]->NewName, "bb1.txt");

    Items again({"a1.txt", "b2.txt"});
    // The same method object with changed texts: the second run must use "a" -> "x" and not the
    // texts worked out in the first run.
    method.ReplaceText = "a";
    method.ReplaceWith = "x";
    method.Apply(again.Refs, false, again.Context);
    EXPECT_EQ(again.Owned[0]->NewName, "x1.txt");
    EXPECT_EQ(again.Owned[1]->NewName, "b2.txt");
}

// ---- Stored forms

void ConfigureReplace(TBatchMethodReplace& method) {
    // Each setting differs from its default, and the search text holds a slash, double quotes and
    // a semicolon, so a stored form that dropped or altered any of them would show in the round
    // trip.
    method.Description = "tidy";
    method.ReplaceText = "a/\"b\";c";
    method.ReplaceWith = "<Name>";
    method.CaseSensitive = true;
    method.ApplyTo = TApplyTo::NameAndExtension;
    method.RegularExpressions = true;
    method.Occurrence = 3;
}

// Compares the six replace settings but not Description; the tests that need it check it on their
// own.
void ExpectSameSettingsReplace(const TBatchMethodReplace& a, const TBatchMethodReplace& b) {
    EXPECT_EQ(a.ReplaceText, b.ReplaceText);
    EXPECT_EQ(a.ReplaceWith, b.ReplaceWith);
    EXPECT_EQ(a.CaseSensitive, b.CaseSensitive);
    EXPECT_EQ(a.ApplyTo, b.ApplyTo);
    EXPECT_EQ(a.RegularExpressions, b.RegularExpressions);
    EXPECT_EQ(a.Occurrence, b.Occurrence);
}

TEST(Replace, JsonRoundTripInKeyOrder) {
    TBatchMethodReplace method;
    ConfigureReplace(method);
    // ordered_json keeps keys in insertion order, so items() lists them in the order SaveToJSON
    // wrote them.
    const Json saved = method.SaveToJSON();
    std::vector<std::string> keys;
    for (const auto& [key, value] : saved.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"methodname", "description", "active", "replace", "replacewith",
                                              "casesensitive", "regularexpressions", "applyto", "occurrence"}));
    EXPECT_EQ(saved["methodname"], "replace");
    EXPECT_EQ(saved["applyto"], "nameandextension");

    TBatchMethodReplace loaded;
    // Loads from the pretty-printed text rather than from the in-memory object, so parsing of the
    // written form is covered too.
    loaded.LoadFromJSON(Json::parse(saved.dump(2)));
    ExpectSameSettingsReplace(loaded, method);
    EXPECT_EQ(loaded.Description, "tidy");
}

TEST(Replace, JsonMissingOrMistypedKeysTakeDefaults) {
    TBatchMethodReplace method;
    ConfigureReplace(method);
    // Keys that are absent or of the wrong type reset to defaults even though ConfigureReplace had
    // set them: replace 7 gives "", "yes" gives false and the string "2" gives 0. "EXTENSION" is
    // matched without regard to case.
    method.LoadFromJSON(Json::parse(R"({"methodname":"replace","replace":7,"casesensitive":"yes",
                                        "applyto":"EXTENSION","occurrence":"2"})"));
    EXPECT_EQ(method.ReplaceText, "");
    EXPECT_EQ(method.ReplaceWith, "");
    EXPECT_FALSE(method.CaseSensitive);
    EXPECT_FALSE(method.RegularExpressions);
    EXPECT_EQ(method.ApplyTo, TApplyTo::Extension);
    EXPECT_EQ(method.Occurrence, 0);
    // An applyto value that names no part throws rather than falling back to a default.
    EXPECT_THROW(method.LoadFromJSON(Json::parse(R"({"applyto":"path"})")), EBatchMethodError);
}

TEST(Replace, KeyValueForm) {
    TBatchMethodReplace method;
    ConfigureReplace(method);
    TNameValueList list;
    method.SaveToStrings(list);
    // The key-value form writes booleans as "1" and the apply-to part in lower case.
    EXPECT_EQ(list.Value("casesensitive"), "1");
    EXPECT_EQ(list.Value("regularexpressions"), "1");
    EXPECT_EQ(list.Value("occurrence"), "3");
    EXPECT_EQ(list.Value("applyto"), "nameandextension");
    TBatchMethodReplace loaded;
    loaded.LoadFromStrings(list);
    ExpectSameSettingsReplace(loaded, method);

    // Only "1" is true; an occurrence that is not a number is 0.
    TBatchMethodReplace old;
    // Legacy strings take the description from methoddescription and match applyto "Extension"
    // without regard to case.
    old.LoadFromLegacyString(R"(methoddescription:"old";replace:"x$?$59$:$y";replacewith:"z";casesensitive:"true";)"
                             R"(regularexpressions:"1";applyto:"Extension";occurrence:"two";)");
    EXPECT_EQ(old.Description, "old");
    EXPECT_EQ(old.ReplaceText, "x;y");
    EXPECT_EQ(old.ReplaceWith, "z");
    EXPECT_FALSE(old.CaseSensitive);
    EXPECT_TRUE(old.RegularExpressions);
    EXPECT_EQ(old.ApplyTo, TApplyTo::Extension);
    EXPECT_EQ(old.Occurrence, 0);
}

TEST(Replace, FreshMethodDefaults) {
    const TBatchMethodReplace fresh;
    EXPECT_EQ(fresh.Occurrence, 0);
    EXPECT_EQ(fresh.ApplyTo, TApplyTo::Name);
    EXPECT_FALSE(fresh.CaseSensitive);
}

} // namespace
} // namespace qorv
