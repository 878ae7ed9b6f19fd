/*
 * Tests the new-case batch method: how it changes letter case over the whole name, first letters,
 * positions and patterns, how it fails items, and how it stores and reads its settings as JSON,
 * key-value lists and legacy strings. The fixture resets the global configuration before and after
 * each test, because word separators are read from there. Most case tests go through Changed,
 * which builds a fresh method from one table row, applies it to a single item and returns that
 * item's new name. The failure tests use FailureItems, where a condition leaves one item out and
 * another item already carries an error.
 */
#include "methods/NewCase.h"
#include "methods/Replace.h"
#include "support/MethodItems.h"

#include "base/TextEdits.h"
#include "core/Config.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "platform/Regex.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qorv {
namespace {

using Json = nlohmann::ordered_json;

using test::Items;

// Config is global. Resetting it in both SetUp and TearDown keeps the separator change in
// WordSeparatorsComeFromTheSettings from reaching any other test, whichever order the tests run
// in.
class NewCaseTest : public ::testing::Test {
protected:
    void SetUp() override { Config().SetDefaults(); }
    void TearDown() override { Config().SetDefaults(); }
};

// One row of a case table. Pattern and Regex are read only by the pattern location, and Start and
// Count only by the position location.
struct CaseRowNewCase {
    const char* Name; // a file with the extension ".txt" unless it names another
    TNewCaseType Type;
    TNewCaseLocation Location;
    const char* Expected;
    // The defaults let rows for the whole-name and first-letter locations end after Expected.
    const char* Pattern = "";
    bool Regex = false;
    const char* Start = "";
    const char* Count = "";
};

// A new method per row keeps one row's settings from carrying into the next. The status check
// makes a row whose item failed show up as a failure of its own, not only as a wrong name.
std::string Changed(const CaseRowNewCase& row, TApplyTo applyTo = TApplyTo::Name) {
    TBatchMethodNewCase method;
    method.CaseType = row.Type;
    method.Location = row.Location;
    method.ApplyTo = applyTo;
    method.Pattern = row.Pattern;
    method.RegularExpressions = row.Regex;
    method.PosStart = row.Start;
    method.PosCount = row.Count;
    Items items({row.Name});
    method.Apply(items.Refs, false, items.Context);
    EXPECT_EQ(items.Owned[0]->Status, kStatusOk);
    return items.Owned[0]->NewName;
}

using T = TNewCaseType;
using L = TNewCaseLocation;

TEST_F(NewCaseTest, WholeNameAndFirstLetters) {
    // With ApplyTo Name the extension is never touched, as "ÉCOLE Été.TXT" keeps ".TXT". Upper
    // case maps ß to ß, so no character turns into two. Title leaves letters that are already
    // capitals as they are ("HELLO" stays).
    const CaseRowNewCase rows[] = {
        {"ÉCOLE Été.TXT", T::Lower, L::All, "école été.TXT"},
        {"straße.txt", T::Upper, L::All, "STRAßE.txt"},
        {"aBc.txt", T::Inverse, L::All, "AbC.txt"},
        {"the lord of the rings.txt", T::Title, L::All, "The Lord of the Rings.txt"},
        {"HELLO world.txt", T::Title, L::All, "HELLO World.txt"},
        {"élan.txt", T::Title, L::All, "élan.txt"},
        {"élan.txt", T::Upper, L::FirstLetter, "Élan.txt"},
        {"ABC.txt", T::Lower, L::FirstLetter, "aBC.txt"},
        {"a-b_c d.txt", T::Upper, L::FirstLetterWord, "A-B_C D.txt"},
        {"éa ób.txt", T::Upper, L::FirstLetterWord, "Éa Ób.txt"},
        // Title for each word is title case, with its exceptions.
        {"war and peace.txt", T::Title, L::FirstLetterWord, "War and Peace.txt"},
    };
    // Each failing row is reported with its input name.
    for (const CaseRowNewCase& row : rows)
        EXPECT_EQ(Changed(row), row.Expected) << row.Name;
}

TEST_F(NewCaseTest, Positions) {
    // Start is 1-based and Count is a character count: start 3, count 2 on "abcdef" covers c and
    // d. A count past the end stops at the end. A count of 0, a start of 0 or an empty start
    // changes nothing. Start and count texts are found without regard to case ("B" finds b), may
    // be quoted, and change nothing when absent.
    const CaseRowNewCase rows[] = {
        {"abcdef.txt", T::Upper, L::Position, "abCDef.txt", "", false, "3", "2"},
        {"abcdef.txt", T::Upper, L::Position, "abCDEF.txt", "", false, "3", "9"},
        {"abcdef.txt", T::Upper, L::Position, "abcdef.txt", "", false, "3", "0"},
        {"abcdef.txt", T::Upper, L::Position, "abcdef.txt", "", false, "0", "2"},
        {"abcdef.txt", T::Upper, L::Position, "abcdef.txt", "", false, "", "2"},
        // Texts: the range starts after the start text and ends before the count text.
        {"abcdef.txt", T::Upper, L::Position, "abCDef.txt", "", false, "B", "e"},
        {"abcdef.txt", T::Upper, L::Position, "abcdef.txt", "", false, "x", "2"},
        {"abcdef.txt", T::Upper, L::Position, "abCDef.txt", "", false, "'b'", "\"e\""},
        // Positions count characters.
        {"ééééé.txt", T::Upper, L::Position, "éÉÉéé.txt", "", false, "2", "2"},
    };
    // A failing row names its start and count.
    for (const CaseRowNewCase& row : rows)
        EXPECT_EQ(Changed(row), row.Expected) << row.Start << " / " << row.Count;
}

TEST_F(NewCaseTest, Patterns) {
    // Plain patterns match without regard to case, and each match becomes the pattern as written
    // with its case changed: Inverse on "aB" turns ab, AB, Ab and aB all into "Ab". Expressions
    // also match without regard to case ("[aeiou]" on BANANA). With Title, each match is
    // title-cased on its own.
    const CaseRowNewCase rows[] = {
        {"Foo boo.txt", T::Upper, L::Pattern, "FOO bOO.txt", "o"},
        // Every occurrence becomes the pattern as written, case changed.
        {"ab AB Ab aB.txt", T::Inverse, L::Pattern, "Ab Ab Ab Ab.txt", "aB"},
        {"Été ÉTÉ.txt", T::Lower, L::Pattern, "été été.txt", "été"},
        {"abc.txt", T::Upper, L::Pattern, "abc.txt", ""},
        // An empty expression, written or from a tag that is empty for this item, changes nothing and fails nothing.
        {"abc.txt", T::Upper, L::Pattern, "abc.txt", "", true},
        {"readme", T::Upper, L::Pattern, "readme", "<Ext>", true},
        {"banana.txt", T::Upper, L::Pattern, "bAnAnA.txt", "[aeiou]", true},
        {"BANANA.txt", T::Lower, L::Pattern, "BaNaNa.txt", "[aeiou]", true},
        {"CAFÉ É.txt", T::Lower, L::Pattern, "café é.txt", "[a-zé]+", true},
        {"élan vital.txt", T::Upper, L::Pattern, "ÉLAN vital.txt", "^\\S+", true},
        {"abcd.txt", T::Inverse, L::Pattern, "aBCd.txt", "b.", true},
        {"foo bar.txt", T::Title, L::Pattern, "Foo Bar.txt", "\\w+", true},
        // Tags are expanded per item: <Name> is the old name without its extension.
        {"ab cd.txt", T::Upper, L::Pattern, "AB cd.txt", "<Name:substr:1:2>"},
    };
    // A failing row names its pattern and input name.
    for (const CaseRowNewCase& row : rows)
        EXPECT_EQ(Changed(row), row.Expected) << row.Pattern << " on " << row.Name;
}

// New Case compiles what Replace compiles, and changes the case of the same text that Replace's "\U$0" does:
// quoting to the end, extended mode with a comment, back references, and a match start reset with \K.
TEST_F(NewCaseTest, TakesEveryExpressionReplaceTakes) {
    const struct {
        const char* Name;
        const char* Expression;
        const char* Expected;
    } rows[] = {
        {"xa+by.txt", "a\\Q+b", "xA+By.txt"},
        {"a note.txt", "(?x) n o t e # the word", "a NOTE.txt"},
        {"axxb xy.txt", "(x)\\1", "aXXb xy.txt"},
        {"abab.txt", "a\\Kb", "aBaB.txt"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Expression);
        // Replace with "\U$0" upper-cases each whole match. That gives a reference result, and new
        // case must reach the same result from the same expression.
        TBatchMethodReplace replace;
        replace.ReplaceText = row.Expression;
        replace.ReplaceWith = "\\U$0";
        replace.RegularExpressions = true;
        Items replaced({row.Name});
        replace.Apply(replaced.Refs, false, replaced.Context);
        // ASSERT stops the row here if Replace itself fails, because the comparison below would
        // mean nothing.
        ASSERT_EQ(replaced.Owned[0]->Status, kStatusOk) << replaced.Owned[0]->StatusDetail;
        EXPECT_EQ(replaced.Owned[0]->NewName, row.Expected);

        TBatchMethodNewCase newCase;
        newCase.CaseType = T::Upper;
        newCase.Location = L::Pattern;
        newCase.Pattern = row.Expression;
        newCase.RegularExpressions = true;
        Items changed({row.Name});
        newCase.Apply(changed.Refs, false, changed.Context);
        EXPECT_EQ(changed.Owned[0]->Status, kStatusOk) << changed.Owned[0]->StatusDetail;
        EXPECT_EQ(changed.Owned[0]->NewName, row.Expected);
    }
}

TEST_F(NewCaseTest, ApplyToAndEmptyParts) {
    // With Extension, only "JPG" is lowered. With NameAndExtension, both parts change.
    EXPECT_EQ(Changed({"photo.JPG", T::Lower, L::All, "photo.jpg"}, TApplyTo::Extension), "photo.jpg");
    EXPECT_EQ(Changed({"photo.jpg", T::Upper, L::All, "PHOTO.JPG"}, TApplyTo::NameAndExtension), "PHOTO.JPG");

    TBatchMethodNewCase method;
    method.CaseType = T::Upper;
    method.ApplyTo = TApplyTo::Extension;
    Items items({"README", "x.ab"});
    // An item that is already failing keeps its error and its name.
    items.Owned[0]->SetStatus(kStatusForbiddenCharacter);
    method.Apply(items.Refs, false, items.Context);
    EXPECT_EQ(items.NewNames(), (std::vector<std::string>{"README", "x.AB"}));
    EXPECT_EQ(items.Owned[0]->Status, kStatusForbiddenCharacter);

    // For a folder, applying to the extension changes the whole name "my.dir".
    Items folders({"my.dir"}, false);
    method.Apply(folders.Refs, false, folders.Context);
    EXPECT_EQ(folders.NewNames(), std::vector<std::string>{"MY.DIR"});
}

TEST_F(NewCaseTest, WordSeparatorsComeFromTheSettings) {
    // With only "_" as a separator, "-" and the space no longer start words, so only a and c are
    // raised. The default settings split at all three, as a row of WholeNameAndFirstLetters shows.
    Config().SetWordSeparators("_");
    EXPECT_EQ(Changed({"a-b_c d.txt", T::Upper, L::FirstLetterWord, "A-b_C d.txt"}), "A-b_C d.txt");
}

// Items for the failure tests: one that the condition leaves out ("skip"), one with an error already.
struct FailureItems : Items {
    // The item at index 2 fails before the method runs, so the tests can see whether the method
    // keeps or replaces an earlier error.
    FailureItems() : Items({"one.txt", "skip.txt", "bad.txt", "two.txt"}) {
        Owned[2]->SetStatus(kStatusForbiddenCharacter);
    }
    // The condition is switched on and inverted, so the method acts only on names that do not
    // match the text. The "skip" item must come out unchanged and OK.
    static void SkipNamesWith(TBatchMethod& method, const char* text) {
        method.Condition->SetActive(true);
        method.Condition->SetPattern(text);
        method.Condition->NotMatching = true;
    }
};

// "<Name" cannot be prepared. Every item in scope gets InvalidTag and keeps its name, the skipped
// item stays OK, and the item that was failing keeps its own error.
TEST_F(NewCaseTest, PatternThatCannotBePreparedGivesInvalidTag) {
    FailureItems items;
    TBatchMethodNewCase method;
    method.CaseType = T::Upper;
    method.Location = L::Pattern;
    method.Pattern = "<Name";
    FailureItems::SkipNamesWith(method, "skip");
    method.Apply(items.Refs, false, items.Context);
    EXPECT_EQ(items.NewNames(), (std::vector<std::string>{"one.txt", "skip.txt", "bad.txt", "two.txt"}));
    EXPECT_EQ(items.Owned[0]->Status, kStatusInvalidTag);
    EXPECT_EQ(items.Owned[1]->Status, kStatusOk);
    EXPECT_EQ(items.Owned[2]->Status, kStatusForbiddenCharacter);
    EXPECT_EQ(items.Owned[3]->Status, kStatusInvalidTag);

    // Only the pattern location reads the pattern.
    FailureItems others;
    // With the All location the broken pattern is never read, so the item is upper-cased and stays
    // OK.
    method.Location = L::All;
    method.Apply(others.Refs, false, others.Context);
    EXPECT_EQ(others.Owned[0]->NewName, "ONE.txt");
    EXPECT_EQ(others.Owned[0]->Status, kStatusOk);
}

TEST_F(NewCaseTest, InvalidExpressionFailsEachItem) {
    FailureItems items;
    TBatchMethodNewCase method;
    method.CaseType = T::Upper;
    method.Location = L::Pattern;
    method.Pattern = "(";
    method.RegularExpressions = true;
    FailureItems::SkipNamesWith(method, "skip");
    method.Apply(items.Refs, false, items.Context);
    EXPECT_EQ(items.NewNames(), (std::vector<std::string>{"one.txt", "skip.txt", "bad.txt", "two.txt"}));
    // Here item 2, which was already failing, is also checked for InvalidRegex, not for its
    // earlier status. Each reason must be non-empty.
    for (int i : {0, 2, 3}) {
        EXPECT_EQ(items.Owned[i]->Status, kStatusInvalidRegex);
        EXPECT_FALSE(items.Owned[i]->StatusDetail.empty());
        // The reason must not contain the word "compile", so the text shown for it carries no
        // compile prefix.
        EXPECT_EQ(items.Owned[i]->StatusDetail.find("compile"), std::string::npos);
    }
    EXPECT_EQ(items.Owned[1]->Status, kStatusOk);
}

// The reason counts in the text the user typed, as Replace and the console's filter report it.
TEST_F(NewCaseTest, InvalidExpressionIsReportedAtItsPlaceInTheUsersText) {
    // Runs one compile and returns its reason with the prefix stripped, or "compiled" if nothing
    // was thrown.
    const auto reason = [](const std::function<void()>& compile) {
        try {
            compile();
        } catch (const ERegExprError& error) {
            return StripRegexCompilePrefix(error.what());
        }
        return std::string("compiled");
    };
    TBatchMethodNewCase method;
    method.CaseType = T::Upper;
    method.Location = L::Pattern;
    method.RegularExpressions = true;
    // The error position counts in the user's text: "(" is reported at pos 2.
    EXPECT_EQ(reason([&] { method.ChangePattern("name", "("); }), "missing closing parenthesis (pos 2)");
    for (const std::string expression : {"(", "a)", "x[a", "ab\\", "a{2,1}", "(?<n>a)(?<n>b)"}) {
        SCOPED_TRACE(expression);
        // The reference is the bare expression compiled on its own. ASSERT_NE makes sure each
        // listed expression really fails, and ChangePattern must give the same reason and
        // position.
        const std::string alone = reason([&] { RegExpr(expression).Compile(); });
        ASSERT_NE(alone, "compiled");
        EXPECT_EQ(reason([&] { method.ChangePattern("name", expression); }), alone);
    }
}

// ---- Stored forms

TEST_F(NewCaseTest, StoredWords) {
    // All four case types and all five locations must survive a round trip through their stored
    // words.
    for (int i = 0; i < 4; ++i) {
        const auto type = static_cast<TNewCaseType>(i);
        const std::string word = TBatchMethodNewCase::NewCaseTypeToStr(type);
        EXPECT_EQ(TBatchMethodNewCase::StrToNewCaseType(word), type);
    }
    for (int i = 0; i < 5; ++i) {
        const auto location = static_cast<TNewCaseLocation>(i);
        const std::string word = TBatchMethodNewCase::NewCaseLocationToStr(location);
        EXPECT_EQ(TBatchMethodNewCase::StrToNewCaseLocation(word), location);
    }
    EXPECT_EQ(TBatchMethodNewCase::NewCaseLocationToStr(L::FirstLetterWord), "firstletter_word");
    // Words are read without regard to letter case.
    EXPECT_EQ(TBatchMethodNewCase::StrToNewCaseType("TITLE"), T::Title);
    EXPECT_EQ(TBatchMethodNewCase::StrToNewCaseLocation("FirstLetter"), L::FirstLetter);

    // Returns the message of the EBatchMethodError that the call throws, or "no error".
    const auto message = [](auto call) {
        try {
            call();
        } catch (const EBatchMethodError& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    // The unknown word is shown lower-cased in the message ("Camel" becomes camel).
    EXPECT_EQ(message([] { TBatchMethodNewCase::StrToNewCaseType("Camel"); }), "NewCaseType not recognized (camel)");
    EXPECT_EQ(message([] { TBatchMethodNewCase::StrToNewCaseLocation(""); }), "NewCaseLocation not recognized ()");
    // The legacy reader does not accept the new word "lower".
    EXPECT_EQ(message([] { TBatchMethodNewCase::StrToLegacyCaseType("lower"); }), "CaseType not recognized (lower)");
    // An out-of-range value is reported by its number.
    EXPECT_EQ(message([] { TBatchMethodNewCase::NewCaseTypeToStr(static_cast<TNewCaseType>(7)); }),
              "Unknown NewCaseType (7)");
    EXPECT_EQ(message([] { TBatchMethodNewCase::NewCaseLocationToStr(static_cast<TNewCaseLocation>(5)); }),
              "Unknown NewCaseLocation (5)");
}

// Each legacy name sets both the case type and the location.
TEST_F(NewCaseTest, LegacyCaseNames) {
    const struct {
        const char* Name;
        TNewCaseType Type;
        TNewCaseLocation Location;
    } rows[] = {
        {"lowercase", T::Lower, L::All},
        {"UPPERCASE", T::Upper, L::All},
        {"lowercase_firstletter", T::Lower, L::FirstLetter},
        {"uppercase_firstletter", T::Upper, L::FirstLetter},
        {"lowercase_firstletter_word", T::Lower, L::FirstLetterWord},
        {"uppercase_firstletter_word", T::Upper, L::FirstLetterWord},
        {"lowercase_pattern", T::Lower, L::Pattern},
        {"uppercase_pattern", T::Upper, L::Pattern},
        {"Invert", T::Inverse, L::All},
    };
    for (const auto& row : rows) {
        TBatchMethodNewCase method;
        // Title and Position appear in no row, so each row has to overwrite both fields for the
        // checks to pass.
        method.CaseType = T::Title;
        method.Location = L::Position;
        method.SetLegacyCaseType(TBatchMethodNewCase::StrToLegacyCaseType(row.Name));
        EXPECT_EQ(method.CaseType, row.Type) << row.Name;
        EXPECT_EQ(method.Location, row.Location) << row.Name;
    }
}

// ordered_json keeps keys in insertion order, so comparing this list checks the order in which the
// keys are written as well as which keys are written.
std::vector<std::string> Keys(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

// Only the keys of the chosen location are written: pattern and regularexpressions for Pattern,
// posstart and poscount for Position, and neither pair otherwise.
TEST_F(NewCaseTest, JsonWritesTheKeysOfItsLocation) {
    TBatchMethodNewCase method;
    method.CaseType = T::Title;
    method.ApplyTo = TApplyTo::NameAndExtension;
    method.Pattern = "[a-z]+";
    method.RegularExpressions = true;
    method.PosStart = "'x'";
    method.PosCount = "3";

    const std::vector<std::string> base = {"methodname", "active", "newcasetype", "newcaselocation", "applyto"};
    std::vector<std::string> withPattern = base, withPosition = base;
    withPattern.insert(withPattern.end(), {"pattern", "regularexpressions"});
    withPosition.insert(withPosition.end(), {"posstart", "poscount"});
    const std::pair<TNewCaseLocation, std::vector<std::string>> rows[] = {
        {L::All, base}, {L::FirstLetterWord, base}, {L::Pattern, withPattern}, {L::Position, withPosition}};
    for (const auto& [location, keys] : rows) {
        method.Location = location;
        const Json saved = method.SaveToJSON();
        EXPECT_EQ(Keys(saved), keys);
        TBatchMethodNewCase loaded;
        // Saving with dump(2) and parsing again checks that the written text can be read back, not
        // only the object in memory.
        loaded.LoadFromJSON(Json::parse(saved.dump(2)));
        EXPECT_EQ(loaded.CaseType, T::Title);
        EXPECT_EQ(loaded.Location, location);
        EXPECT_EQ(loaded.ApplyTo, TApplyTo::NameAndExtension);
        if (location == L::Pattern) {
            EXPECT_EQ(loaded.Pattern, "[a-z]+");
            EXPECT_TRUE(loaded.RegularExpressions);
        }
        if (location == L::Position) {
            EXPECT_EQ(loaded.PosStart, "'x'");
            EXPECT_EQ(loaded.PosCount, "3");
        }
    }
    method.Location = L::All;
    // Case types and locations are written as lower-case words.
    EXPECT_EQ(method.SaveToJSON()["newcasetype"], "title");
    EXPECT_EQ(method.SaveToJSON()["newcaselocation"], "all");
}

TEST_F(NewCaseTest, JsonReading) {
    TBatchMethodNewCase method;
    method.CaseType = T::Title;
    method.Location = L::Position;
    method.Pattern = "x";
    // Every key is read whatever the location; missing texts read as empty.
    method.LoadFromJSON(Json::parse(
        R"({"methodname":"newcase","newcasetype":"lower","newcaselocation":"all","posstart":"2","regularexpressions":"1"})"));
    // The missing applyto reads as Name. The missing pattern clears the "x" set before. The string
    // "1" does not turn regularexpressions on.
    EXPECT_EQ(method.CaseType, T::Lower);
    EXPECT_EQ(method.Location, L::All);
    EXPECT_EQ(method.ApplyTo, TApplyTo::Name);
    EXPECT_EQ(method.Pattern, "");
    EXPECT_EQ(method.PosStart, "2");
    EXPECT_FALSE(method.RegularExpressions);

    // A legacy case name wins over both words.
    method.LoadFromJSON(
        Json::parse(R"({"newcasetype":"lower","newcaselocation":"position","casetype":"uppercase_firstletter_word"})"));
    // The legacy name's upper type and first-letter-of-word location override "lower" and
    // "position".
    EXPECT_EQ(method.CaseType, T::Upper);
    EXPECT_EQ(method.Location, L::FirstLetterWord);

    EXPECT_THROW(method.LoadFromJSON(Json::parse(R"({"newcasetype":"camel"})")), EBatchMethodError);
    EXPECT_THROW(method.LoadFromJSON(Json::parse(R"({"newcaselocation":"middle"})")), EBatchMethodError);
    EXPECT_THROW(method.LoadFromJSON(Json::parse(R"({"casetype":"upper"})")), EBatchMethodError);
    // Without either word the method does not load: it must not lower-case every name by default.
    for (const char* object :
         {R"({"methodname":"newcase"})", R"({"newcasetype":"upper"})", R"({"newcaselocation":"all"})"}) {
        std::string message;
        try {
            method.LoadFromJSON(Json::parse(object));
        } catch (const EBatchMethodError& error) {
            message = error.what();
        }
        EXPECT_TRUE(message == "NewCaseType not recognized ()" || message == "NewCaseLocation not recognized ()")
            << object << ": " << message;
    }
}

TEST_F(NewCaseTest, KeyValueForm) {
    TBatchMethodNewCase method;
    method.CaseType = T::Upper;
    method.Location = L::Pattern;
    method.ApplyTo = TApplyTo::Extension;
    method.Pattern = "a;b";
    method.RegularExpressions = true;
    TNameValueList list;
    method.SaveToStrings(list);
    // The key-value form writes no legacy case name, and regularexpressions is stored as "1".
    EXPECT_FALSE(list.Contains("casetype"));
    EXPECT_EQ(list.Value("regularexpressions"), "1");
    TBatchMethodNewCase loaded;
    loaded.LoadFromStrings(list);
    EXPECT_EQ(loaded.ApplyTo, TApplyTo::Extension);
    // A semicolon inside the pattern comes back unchanged.
    EXPECT_EQ(loaded.Pattern, "a;b");
    EXPECT_TRUE(loaded.RegularExpressions);
    // Without a case name the case type and location take their defaults.
    EXPECT_EQ(loaded.CaseType, T::Lower);
    EXPECT_EQ(loaded.Location, L::All);

    TBatchMethodNewCase old;
    old.LoadFromLegacyString(R"(casetype:"uppercase_pattern";applyto:"name";pattern:"ab";regularexpressions:"yes";)");
    EXPECT_EQ(old.CaseType, T::Upper);
    EXPECT_EQ(old.Location, L::Pattern);
    EXPECT_EQ(old.Pattern, "ab");
    // In the legacy string, "yes" does not turn regularexpressions on.
    EXPECT_FALSE(old.RegularExpressions);
    // An unknown legacy case name throws.
    EXPECT_THROW(old.LoadFromLegacyString(R"(casetype:"camel";)"), EBatchMethodError);
}

} // namespace
} // namespace qorv
