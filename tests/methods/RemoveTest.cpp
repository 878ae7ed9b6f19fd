/*
 * Tests the remove method in each of its kinds: by position, where start and count may be numbers,
 * texts or regular expressions counted from either end; by pattern, with plain texts, wildcards,
 * tags or regular expressions at a chosen location; and by character kind, such as case,
 * diacritics or a list. Most cases build a fresh method, set its fields and run Apply on test
 * items, often through RemovedName, which checks the item's status and returns its new name. Later
 * tests cover the apply-to part, conditions, and the JSON and key=value stored forms, including
 * what missing or bad keys read as.
 */
#include "methods/Remove.h"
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

// The new name of one file after the method ran on it.
std::string RemovedName(TBatchMethodRemove& method, const std::string& name) {
    Items items({name});
    method.Apply(items.Refs, true, items.Context);
    // The status is checked before the name is returned, so an item that failed shows its
    // StatusDetail in the failure message while the test still compares the name it kept.
    EXPECT_EQ(items[0].Status, kStatusOk) << items[0].StatusDetail;
    return items[0].NewName;
}

// ---- By position

TEST(RemoveByPosition, CountsFromTheStartOrTheEnd) {
    // Start and Count are strings because each may hold a number, a text or a regular expression.
    struct Case {
        std::string Name, Start, Count;
        bool Backwards, RegularExpressions;
        std::string Expected;
    };
    // Start counts from 1: "abcdef" with start 2 and count 3 removes "bcd" and leaves "aef".
    // Backwards, start 1 and count 2 remove the last two characters, "ef". A start of 0 or one
    // past the end, or a count of 0, leaves the name as it is. A text start begins right after the
    // text, so "_" with count 2 on "ab_cdef" drops "cd"; a text count stops before the text, so
    // start 1 and count "_" on "ab_cd" drop "ab".
    const Case cases[] = {
        {"abcdef", "2", "3", false, false, "aef"},
        {"abcdef", "1", "2", true, false, "abcd"},
        {"abcdef", "2", "2", true, false, "abcf"},
        {"abcdef", "5", "10", false, false, "abcd"}, // runs past the end: to the end
        {"abcdef", "0", "3", false, false, "abcdef"},
        {"abcdef", "7", "1", false, false, "abcdef"},
        {"abcdef", "2", "0", false, false, "abcdef"},
        {"abcdef", "7", "3", true, false, "abcdef"}, // before the start of the name
        {"éaéb", "2", "2", false, false, "éb"},      // characters, not bytes
        {"éaéb", "1", "1", true, false, "éaé"},
        // Texts: the start lies right after the text; a count runs up to it.
        {"ab_cdef", "_", "2", false, false, "ab_ef"},
        {"ab_cd", "1", "_", false, false, "_cd"},
        {"ab_cd", "x", "1", false, false, "ab_cd"},
        {"ab_cd_ef", "_", "1", true, false, "ab_cdef"}, // from the end: the last "_"
        // From the end a text count reaches back from the start to the text.
        {"ab_cd", "1", "_", true, false, "ab_"},
        {"ab_cdef", "2", "_", true, false, "ab_f"},
        // Regular expressions count whole characters too.
        {"a1bcd", "\\d", "2", false, true, "a1d"},
        {"ab1c", "1", "\\d", false, true, "1c"},
        {"é1z", "\\d", "5", false, true, "é1"},
        {"éaéb", "2", "2", false, true, "éb"},
        {"café_X", "1", "2", false, true, "fé_X"},
        {"a1éb", "\\d", "1", false, true, "a1b"},
        // With regular expressions on, positions count from the start of the name, from the end asked for or not.
        {"abcdef", "2", "2", true, true, "adef"},
    };
    // Each case gets a fresh method so that no setting carries over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name + " start " + c.Start + " count " + c.Count + (c.Backwards ? " backwards" : ""));
        TBatchMethodRemove method;
        method.Start = c.Start;
        method.Count = c.Count;
        method.Backwards = c.Backwards;
        method.RegularExpressions = c.RegularExpressions;
        // The whole string is the target here, so a dot in a name is treated like any other
        // character.
        method.ApplyTo = TApplyTo::NameAndExtension;
        EXPECT_EQ(RemovedName(method, c.Name), c.Expected);
    }
}

// ApplyTo is Name, so only "a12b12" is searched. The first "12" ends after the third character, so
// the "b" that follows it is removed, and the extension is kept.
TEST(RemoveByPosition, TagsInStartAreSearchedAsText) {
    // <Ext> gives "12", which is searched for as a text, not taken as the number 12.
    Items items({"a12b12.12"});
    TBatchMethodRemove method;
    method.Start = "<Ext>";
    method.Count = "1";
    method.ApplyTo = TApplyTo::Name;
    method.Apply(items.Refs, true, items.Context);
    EXPECT_EQ(items[0].NewName, "a1212.12"); // the character right after the first "12" goes
}

// "<Name" has no closing bracket, so the start cannot be prepared. The item that was fine gets
// kStatusInvalidTag and keeps its name, while the item already marked kStatusAlreadyExists keeps
// that status. Apply does not throw.
TEST(RemoveByPosition, UnpreparablePatternsGiveInvalidTagToItemsWithoutError) {
    Items items({"abc.txt", "def.txt"});
    items[1].SetStatus(kStatusAlreadyExists);
    TBatchMethodRemove method;
    method.Start = "<Name";
    method.Count = "1";
    method.Apply(items.Refs, true, items.Context);
    EXPECT_EQ(items[0].Status, kStatusInvalidTag);
    EXPECT_EQ(items[1].Status, kStatusAlreadyExists);
    EXPECT_EQ(items[0].NewName, "abc.txt");
}

// ---- By pattern

TEST(RemoveByPattern, PlainTextsWildcardsAndTags) {
    // RegularExpressions is not set in these cases, so every pattern is read as plain text with
    // wildcards.
    struct Case {
        std::string Name, Pattern;
        TRemoveLocation Location;
        bool CaseSensitive;
        std::string Expected;
    };
    using L = TRemoveLocation;
    // "/" and "\" split a pattern into pieces, and each piece is removed wherever it occurs: "a/b"
    // takes both letters out of "abcabc", leaving "cc". At the start or end a piece is removed
    // once. "_*_" matches "_2021_" as a whole. An empty pattern removes nothing.
    const Case cases[] = {
        {"copy of copy", "copy", L::Anywhere, false, " of "},
        {"copy of copy", "copy ", L::Start, false, "of copy"}, // once only
        {"copy copy of", "copy ", L::Start, false, "copy of"},
        {"copy of copy", " copy", L::End, false, "copy of"},
        {"abcabc", "a/b", L::Anywhere, false, "cc"},
        {"abcabc", "a\\b", L::Anywhere, false, "cc"},
        {"abcabc", "a//b", L::Anywhere, false, "cc"}, // an empty piece is skipped
        {"Copy of COPY", "copy", L::Anywhere, false, " of "},
        {"Copy of COPY", "copy", L::Anywhere, true, "Copy of COPY"},
        {"COPY x", "copy ", L::Start, false, "x"},
        {"COPY x", "copy ", L::Start, true, "COPY x"},
        {"x Copy", " copy", L::End, false, "x"},
        {"photo_2021_final", "_*_", L::Anywhere, false, "photofinal"},
        {"photo_2021_final", "x*y", L::Anywhere, false, "photo_2021_final"},
        {"abc", "", L::Anywhere, false, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.Name + "' pattern '" + c.Pattern + "'");
        TBatchMethodRemove method;
        method.RemoveType = TRemoveType::Pattern;
        method.Pattern = c.Pattern;
        method.Location = c.Location;
        method.CaseSensitive = c.CaseSensitive;
        method.ApplyTo = TApplyTo::NameAndExtension;
        EXPECT_EQ(RemovedName(method, c.Name), c.Expected);
    }
}

// The tag is expanded for each item on its own. "abc_txt.txt" searches for "_txt" and loses it.
// "x_txt_jpg.jpg" searches for "_jpg", so its "_txt" stays. ApplyTo is not set, and the extensions
// come through unchanged.
TEST(RemoveByPattern, PiecesExpandTagsPerItem) {
    Items items({"abc_txt.txt", "x_txt_jpg.jpg"});
    TBatchMethodRemove method;
    method.RemoveType = TRemoveType::Pattern;
    method.Pattern = "_<Ext>";
    method.Apply(items.Refs, true, items.Context);
    EXPECT_EQ(items[0].NewName, "abc.txt");
    EXPECT_EQ(items[1].NewName, "x_txt.jpg");
}

// The pattern splits into "x" and "<b". The unbalanced "<b" marks the item with kStatusInvalidTag
// and leaves its name unchanged, even though the piece "x" is well formed.
TEST(RemoveByPattern, UnbalancedPieceGivesInvalidTag) {
    Items items({"a<b.txt"});
    TBatchMethodRemove method;
    method.RemoveType = TRemoveType::Pattern;
    method.Pattern = "x/<b";
    method.Apply(items.Refs, true, items.Context);
    EXPECT_EQ(items[0].Status, kStatusInvalidTag);
    EXPECT_EQ(items[0].NewName, "a<b.txt");
}

TEST(RemoveByPattern, RegularExpressionsAndCharacterClasses) {
    struct Case {
        std::string Name;
        TRemoveType Type;
        std::string Pattern, Exceptions;
        TRemoveLocation Location;
        bool CaseSensitive;
        std::string Expected;
    };
    using T = TRemoveType;
    using L = TRemoveLocation;
    // When anchored at an end, a match is removed as long as one is still there: "a1b22" with "\d"
    // at the end loses both 2s, and "ab+b+" loses "b+" twice. "bxab" loses only its leading "b",
    // and "xbab" keeps everything. "^ab" is kept because "^a" anchors at the start of the name,
    // and the name begins with a literal "^". WordChars removes letters, digits and "_",
    // NonWordChars removes the rest, and CharExceptions keeps the characters it lists.
    const Case cases[] = {
        {"a b\t c", T::Pattern, "\\s+", "", L::Anywhere, false, "abc"},
        {"a1b22", T::Pattern, "\\d", "", L::End, false, "a1b"},
        {"12a1b", T::Pattern, "\\d", "", L::Start, false, "a1b"},
        // At the start or end the whole expression is anchored, alternatives included.
        {"bxab", T::Pattern, "a|b", "", L::Start, false, "xab"},
        {"xbab", T::Pattern, "a|b", "", L::Start, false, "xbab"},
        {"abxba", T::Pattern, "a|b", "", L::End, false, "abx"},
        {"abcabc", T::Pattern, "abc$", "", L::End, false, "abc"},
        {"abcabcx", T::Pattern, "abc$", "", L::End, false, "abcabcx"},
        {"ab+b+", T::Pattern, "b\\+", "", L::End, false, "a"}, // an escaped "+" is no quantifier
        {"aab", T::Pattern, "a+", "", L::Start, false, "b"},
        {"^ab", T::Pattern, "^a", "", L::Start, false, "^ab"},
        {"xaXA", T::Pattern, "x", "", L::Anywhere, false, "aA"},
        {"xaXA", T::Pattern, "x", "", L::Anywhere, true, "aXA"},
        {"a-b_c 1", T::WordChars, "", "", L::Anywhere, false, "- "},
        {"a-b_c 1", T::WordChars, "", "b", L::Anywhere, false, "-b "},
        {"a-b_c 1", T::NonWordChars, "", "", L::Anywhere, false, "ab_c1"},
        {"a-b_c 1", T::NonWordChars, "", " ", L::Anywhere, false, "ab_c 1"},
        {"IMG_0042", T::Numbers, "", "", L::Anywhere, false, "IMG_"},
        {"IMG_0042", T::NotNumbers, "", "", L::Anywhere, false, "0042"},
        {"IMG_0042", T::NotNumbers, "", "_", L::Anywhere, false, "_0042"},
        {"2020 trip 2", T::Numbers, "", "", L::Start, false, " trip 2"},
        {"2020 trip 2", T::Numbers, "", "", L::End, false, "2020 trip "},
        {"ab 12", T::NotNumbers, "", "", L::Start, false, "12"},
    };
    for (const Case& c : cases) {
        // The trace prints the type and location through their stored words, so a failing case
        // shows which kind was run.
        SCOPED_TRACE("'" + c.Name + "' " + TBatchMethodRemove::RemoveTypeToStr(c.Type) + " '" + c.Pattern + "' at " +
                     TBatchMethodRemove::LocationToStr(c.Location));
        TBatchMethodRemove method;
        method.RemoveType = c.Type;
        method.Pattern = c.Pattern;
        method.CharExceptions = c.Exceptions;
        method.Location = c.Location;
        method.CaseSensitive = c.CaseSensitive;
        // Only the pattern kind uses an expression the user writes. The character kinds are given
        // no pattern.
        method.RegularExpressions = c.Type == T::Pattern;
        method.ApplyTo = TApplyTo::NameAndExtension;
        EXPECT_EQ(RemovedName(method, c.Name), c.Expected);
    }
}

// Each bad expression makes Apply throw ERegExprError before any item is touched, so the item
// keeps both its name and kStatusOk.
TEST(RemoveByPattern, ExpressionsThatCannotCompileEndTheRunBeforeAnyItem) {
    struct Case {
        TRemoveType Type;
        std::string Pattern, Exceptions;
        TRemoveLocation Location;
    };
    // With expressions on, an empty pattern fails to compile at any location, unlike the plain
    // empty pattern above, which just removes nothing. A lone "\" in the exceptions also throws,
    // which shows that the exceptions become part of the compiled expression.
    const Case cases[] = {
        {TRemoveType::Pattern, "", "", TRemoveLocation::Anywhere},
        {TRemoveType::Pattern, "", "", TRemoveLocation::End},
        {TRemoveType::Pattern, "(", "", TRemoveLocation::Anywhere},
        {TRemoveType::Pattern, "a)|(b", "", TRemoveLocation::Start}, // not rescued by the anchoring group
        {TRemoveType::WordChars, "", "\\", TRemoveLocation::Anywhere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.Pattern + "' exceptions '" + c.Exceptions + "'");
        Items items({"abc.txt"});
        TBatchMethodRemove method;
        method.RemoveType = c.Type;
        method.Pattern = c.Pattern;
        method.CharExceptions = c.Exceptions;
        method.Location = c.Location;
        method.RegularExpressions = true;
        EXPECT_THROW(method.Apply(items.Refs, true, items.Context), ERegExprError);
        EXPECT_EQ(items[0].NewName, "abc.txt");
        EXPECT_EQ(items[0].Status, kStatusOk);
    }
}

// ---- By character kind

TEST(RemoveCharacters, CaseDiacriticsAndLists) {
    // List holds CharList, the characters to remove for the CharList kind. The other kinds ignore
    // it.
    struct Case {
        std::string Name;
        TRemoveType Type;
        std::string List;
        bool CaseSensitive;
        std::string Expected;
    };
    using T = TRemoveType;
    // Combining marks follow the letter before them: "E" with an acute mark goes as one uppercase
    // letter. A title-case letter counts as neither upper nor lower, and a mark with no letter
    // before it is kept by both. Diacritics strips the marks, so "Élève" becomes "Eleve". A list
    // match ignores case unless CaseSensitive is set, and "é" in the list also removes "É".
    const Case cases[] = {
        {"HelloWorld", T::UpperCase, "", false, "elloorld"},
        {"HelloWorld", T::LowerCase, "", false, "HW"},
        {"ABC-123", T::UpperCase, "", false, "-123"},
        {"ABC-123", T::LowerCase, "", false, "ABC-123"},
        {"abc-123", T::LowerCase, "", false, "-123"},
        {"ÉtéÀ", T::UpperCase, "", false, "té"},
        {"ÉtéÀ", T::LowerCase, "", false, "ÉÀ"},
        {"E\u0301e", T::UpperCase, "", false, "e"}, // a mark goes with its letter
        {"e\u0301E", T::LowerCase, "", false, "E"},
        {"\u01C5x", T::UpperCase, "", false, "\u01C5x"}, // a title-case letter is both: kept
        {"\u0301a", T::LowerCase, "", false, "\u0301"},  // a leading mark is neither
        {"e\u0301", T::Diacritics, "", false, "e"},
        {"\u0301abc", T::Diacritics, "", false, "abc"},
        {"Élève Ångström", T::Diacritics, "", false, "Eleve Angstrom"},
        {"a(b)[c]", T::CharList, "()[]", false, "abc"},
        {"xXy", T::CharList, "x", false, "y"},
        {"xXy", T::CharList, "x", true, "Xy"},
        {"École", T::CharList, "é", false, "cole"},
        {"e\u0301\u0300x", T::CharList, "e", false, "x"}, // marks after a removed letter go with it
        {"a<b>", T::CharList, "<b>", false, "a"},         // the list is not a tag pattern
        {"abc", T::CharList, "", false, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.Name + "' " + TBatchMethodRemove::RemoveTypeToStr(c.Type) + " '" + c.List + "'");
        TBatchMethodRemove method;
        method.RemoveType = c.Type;
        method.CharList = c.List;
        method.CaseSensitive = c.CaseSensitive;
        method.ApplyTo = TApplyTo::NameAndExtension;
        EXPECT_EQ(RemovedName(method, c.Name), c.Expected);
    }
}

// ---- Apply-to

TEST(Remove, WorksOnTheApplyToPartAndOnWholeFolderNames) {
    // The trailing "/" makes the third entry a folder. Its whole name is searched, so the digit
    // after its dot goes too, even though the name method keeps the default ApplyTo.
    Items items({"a1b2.mp3", "a1b2.mp3", "dir2.v3/"});
    TBatchMethodRemove name, extension;
    name.RemoveType = extension.RemoveType = TRemoveType::Numbers;
    extension.ApplyTo = TApplyTo::Extension;
    // ApplyAlone runs each method on its own subset of refs, so each item is changed by only one
    // of the two methods.
    test::ApplyAlone(name, {items.Refs[0], items.Refs[2]}, true);
    // The extension method removes digits only after the dot, so "a1b2.mp3" becomes "a1b2.mp".
    test::ApplyAlone(extension, {items.Refs[1]}, true);
    EXPECT_EQ(items[0].NewName, "ab.mp3");
    EXPECT_EQ(items[1].NewName, "a1b2.mp");
    EXPECT_EQ(items[2].NewName, "dir.v");
}

TEST(Remove, ItemsOutsideTheConditionAreLeftAlone) {
    Items items({"a1.txt", "b2.txt"});
    TBatchMethodRemove method;
    method.RemoveType = TRemoveType::Numbers;
    // Only names starting with "a" pass the active condition. "b2.txt" keeps its digit, while
    // "a1.txt" loses its digit.
    method.Condition->Field = TConditionField::Name;
    method.Condition->SetPattern("a");
    method.Condition->SetMatchType(TConditionMatchType::StartsWith);
    method.Condition->SetActive(true);
    method.Apply(items.Refs, true, items.Context);
    EXPECT_EQ(items[0].NewName, "a.txt");
    EXPECT_EQ(items[1].NewName, "b2.txt");
}

// ---- Stored forms

TEST(RemoveStored, JsonRoundTripKeepsEveryFieldInOrder) {
    // Every field is set away from its default, so the round trip shows that each one is written
    // and read back.
    TBatchMethodRemove method;
    method.Description = "strip";
    method.RemoveType = TRemoveType::NotNumbers;
    method.Start = "<Name>";
    method.Count = "3";
    method.Pattern = "a/b";
    method.CharList = "()";
    method.CharExceptions = "_";
    method.Backwards = true;
    method.CaseSensitive = true;
    method.ApplyTo = TApplyTo::Extension;
    method.RegularExpressions = true;
    method.Location = TRemoveLocation::End;

    const Json saved = method.SaveToJSON();
    std::vector<std::string> keys;
    for (const auto& entry : saved.items())
        keys.push_back(entry.key());
    // ordered_json keeps insertion order, so this list is the order SaveToJSON writes the keys in.
    EXPECT_EQ(keys, (std::vector<std::string>{"methodname", "description", "active", "removetype", "start", "count",
                                              "pattern", "backwards", "applyto", "regularexpressions", "casesensitive",
                                              "charlist", "charexceptions", "location"}));
    EXPECT_EQ(saved["removetype"], "notnumbers");
    EXPECT_EQ(saved["location"], "end");
    EXPECT_EQ(saved["applyto"], "extension");

    TBatchMethodRemove loaded;
    // The saved JSON goes through dump and parse, so the load reads it back from its text form.
    loaded.LoadFromJSON(Json::parse(saved.dump()));
    EXPECT_EQ(loaded.SaveToJSON(), saved);
}

TEST(RemoveStored, EveryKindAndLocationRoundTrips) {
    // The loop bounds cover 10 remove types and 3 locations. Every pair is saved and loaded, and
    // must come back as the same enum values.
    for (int type = 0; type <= 9; ++type) {
        for (int location = 0; location <= 2; ++location) {
            TBatchMethodRemove method;
            method.RemoveType = static_cast<TRemoveType>(type);
            method.Location = static_cast<TRemoveLocation>(location);
            TBatchMethodRemove loaded;
            loaded.LoadFromJSON(method.SaveToJSON());
            EXPECT_EQ(loaded.RemoveType, method.RemoveType) << type;
            EXPECT_EQ(loaded.Location, method.Location) << location;
        }
    }
}

TEST(RemoveStored, MissingUnknownAndMistypedKeysGiveDefaults) {
    TBatchMethodRemove method;
    // An unknown word, a bool written as a string or a number, and a number where a string is
    // expected all give the default, as the checks below show.
    method.LoadFromJSON(Json::parse(R"({"methodname": "remove", "removetype": "bogus", "location": "middle",
        "backwards": "true", "casesensitive": 1, "pattern": 5})"));
    EXPECT_EQ(method.RemoveType, TRemoveType::Position);
    EXPECT_EQ(method.Location, TRemoveLocation::Anywhere);
    EXPECT_FALSE(method.Backwards);
    EXPECT_FALSE(method.CaseSensitive);
    EXPECT_EQ(method.Pattern, "");
    // A start and count left out read as "1", as in the key=value form; so do empty ones.
    EXPECT_EQ(method.Start, "1");
    EXPECT_EQ(method.Count, "1");
    EXPECT_EQ(method.ApplyTo, TApplyTo::Name);

    // Enum words are read regardless of case: "NotNumbers" and "END" are accepted.
    method.LoadFromJSON(Json::parse(R"({"start": "", "count": "", "removetype": "NotNumbers", "location": "END"})"));
    EXPECT_EQ(method.Start, "1");
    EXPECT_EQ(method.Count, "1");
    EXPECT_EQ(method.RemoveType, TRemoveType::NotNumbers);
    EXPECT_EQ(method.Location, TRemoveLocation::End);

    // Unlike the remove type and location, an unknown ApplyTo word throws EBatchMethodError rather
    // than falling back to a default.
    EXPECT_THROW(method.LoadFromJSON(Json::parse(R"({"applyto": "both"})")), EBatchMethodError);
}

TEST(RemoveStored, ListThatLeavesEverythingOutRemovesTheFirstCharacter) {
    // The factory makes the method from its stored name. Loading just that name leaves the kind at
    // Position with start "1" and count "1".
    const auto method = TBatchMethodFactory::CreateMethod("remove");
    method->LoadFromJSON(Json::parse(R"({"methodname": "remove"})"));
    Items items({"abcdef.txt"});
    // ApplyTo defaults to Name, so only the first character of "abcdef" goes and ".txt" stays.
    method->Apply(items.Refs, true, items.Context);
    EXPECT_EQ(items[0].NewName, "bcdef.txt");
    EXPECT_EQ(items[0].Status, kStatusOk);
}

TEST(RemoveStored, LegacyFormHoldsOnlyThePositionSettings) {
    TBatchMethodRemove method;
    method.RemoveType = TRemoveType::Numbers;
    method.Start = "2";
    method.Count = "_";
    method.Backwards = true;
    method.ApplyTo = TApplyTo::NameAndExtension;
    TNameValueList list;
    // The key=value form writes only the position fields and ApplyTo. The Numbers type set above
    // is not saved, and Backwards is written as "1".
    method.SaveToStrings(list);
    EXPECT_EQ(list.Pairs(), (std::vector<TNameValueList::Pair>{{"start", "2"},
                                                               {"count", "_"},
                                                               {"backwards", "1"},
                                                               {"applyto", "nameandextension"},
                                                               {"regularexpressions", "0"}}));

    TBatchMethodRemove loaded;
    loaded.LoadFromLegacyString(
        R"(methoddescription:"old";start:"3";backwards:"1";applyto:"Extension";regularexpressions:"true";)");
    EXPECT_EQ(loaded.Description, "old");
    EXPECT_EQ(loaded.RemoveType, TRemoveType::Position);
    EXPECT_EQ(loaded.Start, "3");
    EXPECT_EQ(loaded.Count, "1");
    EXPECT_TRUE(loaded.Backwards);
    EXPECT_EQ(loaded.ApplyTo, TApplyTo::Extension);
    EXPECT_FALSE(loaded.RegularExpressions); // true only for "1"
}

} // namespace
} // namespace qorv
