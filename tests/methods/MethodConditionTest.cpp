/*
 * Tests of the method condition, which decides from one field of a rename item and a match type
 * whether a method may change that item. A table of cases covers the fields, letter-case folding,
 * regular expressions, byte-length limits, empty extensions, the 255-byte cut of extensions and
 * inversion. Other tests check that an inactive condition or empty pattern lets everything
 * through, and that values outside the enums pass items without inverting. They also check that
 * regular expressions compile at first use and that the length limit is read again only while the
 * condition is active. The last group covers the JSON words for fields and match types, loading by
 * key type, and saving.
 */
#include "methods/MethodCondition.h"

#include "core/RenInfo.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qorv {
namespace {

using Json = nlohmann::ordered_json;
using F = TConditionField;
using MatchKind = TConditionMatchType;

// One row of the match table. Label names the case in failure output, and Expected is the result
// of Matches after NotMatching is applied.
struct MatchCase {
    const char* Label;
    F Field;
    MatchKind Match;
    std::string Pattern;
    bool NotMatching;
    std::string Path; // a file item unless it ends with "/"
    std::string NewName;
    bool Expected;
};

// A trailing "/" in the path marks a folder item, and the slash is removed before the path is
// given to TRenInfo. The default new folder "/out" is what NewPathAndName joins with the new name.
std::unique_ptr<TRenInfo> MakeItemMethodCondition(const std::string& path, const std::string& newName,
                                                  const std::string& newFolder = "/out") {
    const bool isFile = path.back() != '/';
    auto item = std::make_unique<TRenInfo>(isFile ? path : path.substr(0, path.size() - 1), isFile);
    item->NewName = newName;
    item->NewFolder = newFolder;
    return item;
}

class ConditionMatchTable : public testing::TestWithParam<MatchCase> {};

// Field and NotMatching are set before the setters, and SetActive comes last. That way the
// compiled expression or length limit reflects the row's final settings, as
// SettersRecompileForTheFinalSettings shows.
TEST_P(ConditionMatchTable, TestsTheFieldByTheMatchType) {
    const MatchCase& c = GetParam();
    TBatchMethodCondition condition;
    condition.Field = c.Field;
    condition.NotMatching = c.NotMatching;
    condition.SetPattern(c.Pattern);
    condition.SetMatchType(c.Match);
    condition.SetActive(true);
    const auto item = MakeItemMethodCondition(c.Path, c.NewName);
    EXPECT_EQ(condition.Matches(*item), c.Expected) << c.Label;
}

const std::string kE = "\xC3\xA9";      // é
const std::string kUpperE = "\xC3\x89"; // É

// The name generator uses the row index because the labels contain spaces, which gtest does not
// allow in test names.
INSTANTIATE_TEST_SUITE_P(
    MethodCondition, ConditionMatchTable,
    testing::Values(
        // Fields
        MatchCase{"name is the old name without extension", F::Name, MatchKind::Equals, "holiday", false,
                  "/data/photos/holiday.jpg", "other.png", true},
        MatchCase{"name of a folder is its whole name", F::Name, MatchKind::Equals, "my.album", false,
                  "/data/my.album/", "x", true},
        MatchCase{"newname holds the extension", F::NewName, MatchKind::Equals, "other.png", false, "/data/a.jpg",
                  "other.png", true},
        MatchCase{"ext without dot, A-Z folded", F::Ext, MatchKind::Equals, "jpg", false, "/data/photo.JPG", "x", true},
        MatchCase{"newext is the current new name's", F::NewExt, MatchKind::Equals, "gz", false, "/data/a.jpg",
                  "a.tar.GZ", true},
        MatchCase{"path ends with its delimiter", F::Path, MatchKind::EndsWith, "photos/", false, "/data/photos/a.jpg",
                  "a.jpg", true},
        MatchCase{"pathandname is the old full path", F::PathAndName, MatchKind::Equals, "/data/photos/a.jpg", false,
                  "/data/photos/a.jpg", "b.jpg", true},
        MatchCase{"newpathandname joins folder and new name", F::NewPathAndName, MatchKind::Equals, "/out/b.jpg", false,
                  "/data/photos/a.jpg", "b.jpg", true},
        // Plain texts: contains, starts and ends with ignore the case of every script, equals only A-Z
        MatchCase{"contains", F::Name, MatchKind::Contains, "LIDA", false, "/d/holiday.jpg", "x", true},
        MatchCase{"contains misses", F::Name, MatchKind::Contains, "xyz", false, "/d/holiday.jpg", "x", false},
        MatchCase{"starts with", F::Name, MatchKind::StartsWith, "HOL", false, "/d/holiday.jpg", "x", true},
        MatchCase{"starts with is anchored", F::Name, MatchKind::StartsWith, "day", false, "/d/holiday.jpg", "x",
                  false},
        MatchCase{"ends with", F::Name, MatchKind::EndsWith, "DAY", false, "/d/holiday.jpg", "x", true},
        MatchCase{"ends with is anchored", F::Name, MatchKind::EndsWith, "hol", false, "/d/holiday.jpg", "x", false},
        MatchCase{"contains folds accented letters", F::Name, MatchKind::Contains, kUpperE + "T" + kUpperE, false,
                  "/d/" + kE + "t" + kE + ".jpg", "x", true},
        MatchCase{"equals folds A-Z only", F::Name, MatchKind::Equals, kUpperE + "T" + kUpperE, false,
                  "/d/" + kE + "t" + kE + ".jpg", "x", false},
        MatchCase{"equals is not contains", F::Name, MatchKind::Equals, "holi", false, "/d/holiday.jpg", "x", false},
        // Regular expressions, letter case ignored
        MatchCase{"regex anchored at both ends", F::Name, MatchKind::Regex, "^IMG_\\d+$", false, "/d/img_0012.jpg", "x",
                  true},
        MatchCase{"regex without a match", F::Name, MatchKind::Regex, "^IMG_\\d+$", false, "/d/img_00a.jpg", "x",
                  false},
        // Lengths count bytes
        MatchCase{"shorter, blanks around the number", F::Name, MatchKind::LengthShorter, " 5 ", false, "/d/abcd.jpg",
                  "x", true},
        MatchCase{"shorter is strict", F::Name, MatchKind::LengthShorter, "5", false, "/d/abcde.jpg", "x", false},
        MatchCase{"longer is strict", F::Name, MatchKind::LengthLonger, "5", false, "/d/abcde.jpg", "x", false},
        MatchCase{"longer", F::Name, MatchKind::LengthLonger, "5", false, "/d/abcdef.jpg", "x", true},
        MatchCase{"two-byte letter is 2 long", F::Name, MatchKind::LengthLonger, "1", false, "/d/" + kE + ".jpg", "x",
                  true},
        MatchCase{"not a number passes nothing", F::Name, MatchKind::LengthShorter, "five", false, "/d/a.jpg", "x",
                  false},
        MatchCase{"0 passes nothing", F::Name, MatchKind::LengthShorter, "0", false, "/d/a.jpg", "x", false},
        MatchCase{"a negative limit passes nothing", F::Name, MatchKind::LengthShorter, "-3", false, "/d/a.jpg", "x",
                  false},
        MatchCase{"0 inverted passes everything", F::Name, MatchKind::LengthShorter, "0", true, "/d/a.jpg", "x", true},
        // A name without a dot has an empty extension
        MatchCase{"empty ext fails contains", F::Ext, MatchKind::Contains, "a", false, "/d/README", "x", false},
        MatchCase{"empty ext fails starts with", F::Ext, MatchKind::StartsWith, "a", false, "/d/README", "x", false},
        MatchCase{"empty ext fails ends with", F::Ext, MatchKind::EndsWith, "a", false, "/d/README", "x", false},
        MatchCase{"empty ext fails equals", F::Ext, MatchKind::Equals, "a", false, "/d/README", "x", false},
        MatchCase{"empty ext fails longer", F::Ext, MatchKind::LengthLonger, "1", false, "/d/README", "x", false},
        MatchCase{"empty ext passes shorter", F::Ext, MatchKind::LengthShorter, "1", false, "/d/README", "x", true},
        MatchCase{".profile has no ext", F::Ext, MatchKind::LengthShorter, "1", false, "/d/.profile", "x", true},
        // Extensions are tested on their first 255 bytes
        MatchCase{"ext of 255 bytes is whole", F::NewExt, MatchKind::LengthLonger, "254", false, "/d/a.jpg",
                  "a." + std::string(255, 'x'), true},
        MatchCase{"ext beyond 255 bytes is cut", F::NewExt, MatchKind::LengthLonger, "255", false, "/d/a.jpg",
                  "a." + std::string(256, 'x'), false},
        // NotMatching inverts the test
        MatchCase{"inverted hit", F::Name, MatchKind::Contains, "day", true, "/d/holiday.jpg", "x", false},
        MatchCase{"inverted miss", F::Name, MatchKind::Contains, "xyz", true, "/d/holiday.jpg", "x", true}),
    [](const testing::TestParamInfo<MatchCase>& info) { return "case" + std::to_string(info.index); });

// A new condition starts inactive, with an empty pattern, Field Name, match Contains, no inversion
// and a length limit of 0.
TEST(MethodCondition, NewConditionIsInactiveAndEmpty) {
    TBatchMethodCondition condition;
    EXPECT_FALSE(condition.Active());
    EXPECT_EQ(condition.Pattern(), "");
    EXPECT_EQ(condition.Field, F::Name);
    EXPECT_EQ(condition.MatchType(), MatchKind::Contains);
    EXPECT_FALSE(condition.NotMatching);
    EXPECT_EQ(condition.LengthLimit(), 0);
}

TEST(MethodCondition, InactiveOrEmptyPatternLetsEveryItemThroughEvenInverted) {
    // Both cases pass even though NotMatching is set, so inversion never turns these pass-throughs
    // into rejections.
    const auto item = MakeItemMethodCondition("/d/holiday.jpg", "holiday.jpg");
    TBatchMethodCondition condition;
    condition.NotMatching = true;
    condition.SetPattern("holiday");
    EXPECT_TRUE(condition.Matches(*item)) << "inactive";

    condition.SetActive(true);
    condition.SetPattern("");
    EXPECT_TRUE(condition.Matches(*item)) << "active with an empty pattern";
}

TEST(MethodCondition, ValuesOutsideTheTablesLetTheItemThroughWithoutInverting) {
    const auto item = MakeItemMethodCondition("/d/holiday.jpg", "holiday.jpg");
    TBatchMethodCondition condition;
    condition.SetActive(true);
    condition.SetPattern("nothing like it");
    condition.NotMatching = true;
    // Field 7 and match type 200 fall outside the enums. The item passes, and NotMatching does not
    // turn that into a miss.
    condition.Field = static_cast<F>(7);
    EXPECT_TRUE(condition.Matches(*item));
    condition.Field = F::Name;
    condition.SetMatchType(static_cast<MatchKind>(200));
    EXPECT_TRUE(condition.Matches(*item));
}

TEST(MethodCondition, InvalidRegexRaisesAtFirstUseAndAgainAfter) {
    const auto item = MakeItemMethodCondition("/d/a.jpg", "a.jpg");
    TBatchMethodCondition condition;
    condition.SetMatchType(MatchKind::Regex);
    condition.SetPattern("img(");
    // SetActive with the bad pattern "img(" does not throw; the expression is compiled only when
    // Matches first needs it.
    EXPECT_NO_THROW(condition.SetActive(true)) << "compiled at first use only";
    // Both attempts must throw an ERegExprError whose message begins with
    // kRegexCompileErrorPrefix. This shows that the failed compile is tried and reported again
    // rather than left behind as a usable expression.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            condition.Matches(*item);
            ADD_FAILURE() << "no error on attempt " << attempt;
        } catch (const ERegExprError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(kRegexCompileErrorPrefix, 0), 0u) << e.what();
        }
    }
}

TEST(MethodCondition, SettersRecompileForTheFinalSettings) {
    const auto abc = MakeItemMethodCondition("/d/abc.jpg", "abc.jpg");
    TBatchMethodCondition condition;
    condition.SetActive(true);
    condition.SetMatchType(MatchKind::Regex);
    condition.SetPattern("^x");
    EXPECT_FALSE(condition.Matches(*abc));
    // "^A" matches "abc" because regular-expression tests ignore letter case.
    condition.SetPattern("^A"); // a new expression replaces the compiled one
    EXPECT_TRUE(condition.Matches(*abc));

    condition.SetPattern("4");
    // Switching the match type reads "4" as the limit. "abc" is 3 bytes and 3 < 4, so it passes.
    condition.SetMatchType(MatchKind::LengthShorter); // the limit is read from the pattern now
    EXPECT_EQ(condition.LengthLimit(), 4);
    EXPECT_TRUE(condition.Matches(*abc));

    condition.SetActive(false);
    // While inactive, the new pattern is stored but the limit stays 4. Activating reads "2", and 3
    // < 2 fails.
    condition.SetPattern("2"); // inactive: the limit keeps its last value
    EXPECT_EQ(condition.LengthLimit(), 4);
    condition.SetActive(true);
    EXPECT_EQ(condition.LengthLimit(), 2);
    EXPECT_FALSE(condition.Matches(*abc));
}

TEST(MethodCondition, WordsOfBothTables) {
    // Every field and match type must turn into its word and back into the same value.
    const std::vector<std::pair<std::string, F>> fields = {{"name", F::Name},
                                                           {"newname", F::NewName},
                                                           {"ext", F::Ext},
                                                           {"newext", F::NewExt},
                                                           {"path", F::Path},
                                                           {"pathandname", F::PathAndName},
                                                           {"newpathandname", F::NewPathAndName}};
    for (const auto& [word, value] : fields) {
        EXPECT_EQ(TBatchMethodCondition::FieldToName(value), word);
        EXPECT_EQ(TBatchMethodCondition::ParseField(word), value);
    }
    const std::vector<std::pair<std::string, MatchKind>> matches = {{"contains", MatchKind::Contains},
                                                                    {"startswith", MatchKind::StartsWith},
                                                                    {"endswith", MatchKind::EndsWith},
                                                                    {"equals", MatchKind::Equals},
                                                                    {"regex", MatchKind::Regex},
                                                                    {"lengthshorter", MatchKind::LengthShorter},
                                                                    {"lengthlonger", MatchKind::LengthLonger}};
    for (const auto& [word, value] : matches) {
        EXPECT_EQ(TBatchMethodCondition::MatchTypeToName(value), word);
        EXPECT_EQ(TBatchMethodCondition::ParseMatchType(word), value);
    }
}

struct WordCase {
    std::string Field;
    std::string Match;
    F ExpectedField;
    MatchKind ExpectedMatch;
    std::string Error; // empty when the words are accepted
};

TEST(MethodCondition, ParsingWordsIgnoresLetterCaseAndQuotesUnknownWords) {
    // Words are compared without letter case, and empty words give Name and Contains. Errors quote
    // the word in lower case, and blanks are not trimmed: "name " is rejected.
    const std::vector<WordCase> cases = {
        {"", "", F::Name, MatchKind::Contains, ""},
        {"NewPathAndName", "Regex", F::NewPathAndName, MatchKind::Regex, ""},
        {"EXT", "LENGTHLONGER", F::Ext, MatchKind::LengthLonger, ""},
        {"name", "regexp", F::Name, MatchKind::Contains, "Unknown ConditionMatchType (regexp)"},
        {"name", "Starts With", F::Name, MatchKind::Contains, "Unknown ConditionMatchType (starts with)"},
        {"Extension", "contains", F::Name, MatchKind::Contains, "Unknown ConditionField (extension)"},
        {"name ", "contains", F::Name, MatchKind::Contains, "Unknown ConditionField (name )"},
    };
    for (const WordCase& c : cases) {
        TBatchMethodCondition condition;
        const Json object = {{"field", c.Field}, {"match", c.Match}};
        if (c.Error.empty()) {
            condition.LoadFromJSON(object);
            EXPECT_EQ(condition.Field, c.ExpectedField) << c.Field;
            EXPECT_EQ(condition.MatchType(), c.ExpectedMatch) << c.Match;
        } else {
            try {
                condition.LoadFromJSON(object);
                ADD_FAILURE() << "accepted " << c.Field << " / " << c.Match;
            } catch (const EMethodConditionError& e) {
                EXPECT_EQ(std::string(e.what()), c.Error);
            }
        }
    }
}

TEST(MethodCondition, ValuesOutsideTheTablesHaveNoWord) {
    // Turning a value outside the enum into a word throws, and the message quotes the number
    // itself.
    try {
        TBatchMethodCondition::FieldToName(static_cast<F>(7));
        ADD_FAILURE();
    } catch (const EMethodConditionError& e) {
        EXPECT_STREQ(e.what(), "Unknown ConditionField (7)");
    }
    try {
        TBatchMethodCondition::MatchTypeToName(static_cast<MatchKind>(9));
        ADD_FAILURE();
    } catch (const EMethodConditionError& e) {
        EXPECT_STREQ(e.what(), "Unknown ConditionMatchType (9)");
    }
}

TEST(MethodCondition, LoadingReadsKeysByType) {
    TBatchMethodCondition condition;
    // Each key is read only when it has the expected JSON type: strings for "pattern", "field" and
    // "match", booleans for "notmatching" and "active".
    condition.LoadFromJSON(Json{
        {"pattern", "IMG"}, {"field", "newname"}, {"match", "startswith"}, {"notmatching", true}, {"active", true}});
    EXPECT_EQ(condition.Pattern(), "IMG");
    EXPECT_EQ(condition.Field, F::NewName);
    EXPECT_EQ(condition.MatchType(), MatchKind::StartsWith);
    EXPECT_TRUE(condition.NotMatching);
    EXPECT_TRUE(condition.Active());

    // Every key of the wrong type, or missing, falls back to its default.
    condition.LoadFromJSON(Json{{"pattern", 12}, {"field", nullptr}, {"notmatching", "true"}, {"active", 1}});
    EXPECT_EQ(condition.Pattern(), "");
    EXPECT_EQ(condition.Field, F::Name);
    EXPECT_EQ(condition.MatchType(), MatchKind::Contains);
    EXPECT_FALSE(condition.NotMatching);
    EXPECT_FALSE(condition.Active());
}

TEST(MethodCondition, LoadedRegexConditionIsReadyToMatch) {
    TBatchMethodCondition condition;
    // The loaded condition needs no further setter calls: "^img_\\d+$" matches "IMG_0012" with
    // case folded. The second load reads its limit of 7 straight from the pattern.
    condition.LoadFromJSON(Json{{"pattern", "^img_\\d+$"}, {"match", "regex"}, {"active", true}});
    EXPECT_TRUE(condition.Matches(*MakeItemMethodCondition("/d/IMG_0012.jpg", "x")));
    condition.LoadFromJSON(Json{{"pattern", "7"}, {"match", "lengthlonger"}, {"active", true}});
    EXPECT_EQ(condition.LengthLimit(), 7);
}

TEST(MethodCondition, SavingWritesAllFiveKeysInOrderAndLoadsBack) {
    TBatchMethodCondition condition;
    condition.SetPattern("2019");
    condition.Field = F::PathAndName;
    condition.SetMatchType(MatchKind::EndsWith);
    // All five keys are written even at their defaults, in the order pattern, field, match,
    // notmatching, active.
    const Json saved = condition.SaveToJSON();
    EXPECT_EQ(saved.dump(),
              R"({"pattern":"2019","field":"pathandname","match":"endswith","notmatching":false,"active":false})");

    condition.NotMatching = true;
    condition.SetActive(true);
    TBatchMethodCondition copy;
    // A copy loaded from the saved object must save the same object again once NotMatching and
    // Active are set.
    copy.LoadFromJSON(condition.SaveToJSON());
    EXPECT_EQ(copy.SaveToJSON(), condition.SaveToJSON());
}

} // namespace
} // namespace qorv
