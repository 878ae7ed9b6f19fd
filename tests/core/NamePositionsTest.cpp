#include "core/NamePositions.h"
#include "tags/PatternPosition.h"

#include "core/Config.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "platform/DateTime.h"
#include "platform/Regex.h"
#include "tags/PreparedTags.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace qorv {
namespace {

constexpr const char* kName = "Holiday_Photo_01"; // 16 characters

struct PositionCase {
    const char* Name;
    const char* Setting;
    int Start;
    bool AsCount;
    int Expected;
};

TEST(NamePositionsTest, FromTheStart) {
    const PositionCase cases[] = {
        {kName, "3", 1, false, 3},       {kName, "3", 1, true, 3},
        {kName, "3", 5, false, 7},       {kName, "1", 5, false, 5},
        {kName, "3", -4, false, 3}, // a start below 1 counts as 1
        {kName, "_", 1, false, 9},       {kName, "_", 1, true, 7},
        {kName, "_", 9, false, 15}, // the search begins at the start character
        {kName, "_", 9, true, 5},        {kName, "photo", 1, false, 14},
        {kName, "PHOTO", 1, false, 14},  {kName, "'01'", 1, false, 17},
        {kName, "\"01\"", 1, false, 17}, {kName, "01", 1, false, 1}, // digits without quotes are a number
        {kName, "'_'", 1, false, 9},     {kName, "'", 1, false, 0},  // a single quote is searched as itself
        {kName, "xyz", 1, false, 0},     {kName, "xyz", 1, true, 0},
        {kName, "''", 1, false, 0}, // an empty text is never found
        {kName, "_", 17, false, 0}, // starting past the end finds nothing
        {"aé_b", "_", 1, false, 4},      {"aé_b", "é", 1, false, 3},
        {"AÉ_B", "é", 1, false, 3},      {"AÉ_B", "_B", 2, true, 1},
    };
    for (const PositionCase& c : cases)
        EXPECT_EQ(FindTextPosition(c.Name, c.Setting, c.Start, c.AsCount), c.Expected)
            << "'" << c.Setting << "' in '" << c.Name << "' from " << c.Start << (c.AsCount ? " as count" : "");
}

// Lower-casing changes the byte length of some characters ("İ" is two bytes, "i" one; "Ⱥ" is two bytes,
// "ⱥ" three): positions must still be counted in characters of the original name.
TEST(NamePositionsTest, CaselessSearchKeepsCharacterPositionsWhenCaseMappingChangesByteLength) {
    EXPECT_EQ(FindTextPosition("İİİx_y", "_", 1, false), 6);
    EXPECT_EQ(FindTextPosition("ȺȺ_Ⱥb", "ⱥB", 1, false), 6);
    EXPECT_EQ(FindTextPosition("ȺȺ_Ⱥb", "ⱥb", 1, true), 3);
    EXPECT_EQ(FindTextPosition("ⱥⱥ_ⱥb", "Ⱥ", 2, false), 3);
}

TEST(NamePositionsTest, FromTheEnd) {
    const PositionCase cases[] = {
        {kName, "2", 16, false, 15},
        {kName, "2", 16, true, 2},
        {kName, "1", 16, false, 16},
        {kName, "5", 2, false, -2}, // counting past the start of the name goes below 1
        {kName, "_", 16, false, 14},
        {kName, "_", 16, true, 2},
        {kName, "photo", 16, false, 0}, // letter case counts from the end
        {kName, "photo", 16, true, 16}, // not found: the start itself as a count
        {kName, "Photo", 16, false, 9},
        {kName, "Photo", 16, true, 7},
        {kName, "_", 13, false, 8}, // the occurrence must end at or before the start
        {kName, "_P", 9, false, 8},
        {kName, "_P", 8, false, 0},
        {kName, "'01'", 16, false, 15},
        {kName, "_", 40, false, 14}, // a start beyond the end still searches the whole name
        {kName, "H", 0, false, 0},
        {kName, "H", -3, true, -3},
        {kName, "''", 16, true, 16},
        {"aé_b", "é", 4, false, 2},
        {"aé_b", "É", 4, false, 0},
    };
    for (const PositionCase& c : cases)
        EXPECT_EQ(FindTextPositionFromEnd(c.Name, c.Setting, c.Start, c.AsCount), c.Expected)
            << "'" << c.Setting << "' in '" << c.Name << "' back from " << c.Start << (c.AsCount ? " as count" : "");
}

TEST(NamePositionsTest, ByRegularExpressionCountingBytes) {
    const PositionCase cases[] = {
        {kName, "[0-9]+", 1, false, 17}, {kName, "[0-9]+", 1, true, 14},
        {kName, "", 1, false, 0},        {kName, "'", 1, false, 0}, // one quote character becomes an empty expression
        {kName, "'_'", 1, false, 9},     {kName, "photo", 1, false, 14}, // letter case ignored
        {kName, "_", 9, false, 7}, // positions are within the searched part when Start is not 1
        {kName, "_", 9, true, 5},        {kName, "x+", 1, false, 0},
        {kName, "4", 1, false, 4},       {"aé_b", "_", 1, false, 5}, // bytes: "é" takes two
        {"aé_b", "_", 1, true, 3},
    };
    for (const PositionCase& c : cases)
        EXPECT_EQ(FindRegexPosition(c.Name, c.Setting, c.Start, c.AsCount), c.Expected)
            << "/" << c.Setting << "/ in '" << c.Name << "' from " << c.Start << (c.AsCount ? " as count" : "");
}

// The item's <Name> is the tag value: "01" for the file 01.jpg, "Photo" for Photo.txt, "x" for x.txt.
TEST(NamePositionsTest, PatternsExpandTagsAndSearchTheirValuesAsText) {
    struct PatternCase {
        const char* ItemPath;
        const char* Pattern;
        int Start;
        bool AsCount, Backwards, RegularExpressions;
        int Expected;
    };
    const PatternCase cases[] = {
        {"/p/01.jpg", "<Name>", 1, false, false, false, 17}, // a tag's 01 is the text 01, not character 1
        {"/p/01.jpg", "01", 1, false, false, false, 1},      // plain digits stay a number
        {"/p/01.jpg", "'01'", 1, false, false, false, 17},   // the user's own quotes
        {"/p/01.jpg", "<Name>", 1, true, false, false, 14},
        {"/p/01.jpg", "<Name>", 1, false, false, true, 17},
        {"/p/Photo.txt", "_<Name>", 1, false, false, false, 14},
        {"/p/x.txt", "2", 1, false, true, false, 15}, // from the end: Start 1 is the last character
        {"/p/x.txt", "_", 1, false, true, false, 14},
        {"/p/x.txt", "photo", 1, false, true, false, 0}, // letter case counts from the end
        {"/p/Photo.txt", "<Name>", 1, false, true, false, 9},
        {"/p/01.jpg", "<Name>", 1, false, true, false, 15},
        {"/p/x.txt", "2", 3, false, true, false, 13},
        {"/p/x.txt", "[0-9]+", 1, false, true, true, 17}, // backwards means nothing to expressions
        {"/p/x.txt", "<Name>", 1, false, false, false, 0},
    };
    for (const PatternCase& c : cases) {
        TRenInfo item(c.ItemPath, true);
        TRunContext context;
        const TPreparedTagsPtr pattern = TPreparedTags::GetPrepared(c.Pattern);
        ASSERT_NE(pattern, nullptr) << c.Pattern;
        EXPECT_EQ(FindPatternPosition(kName, *pattern, 0, c.Start, item, c.AsCount, c.Backwards, c.RegularExpressions,
                                      context),
                  c.Expected)
            << c.Pattern << " for " << c.ItemPath << " from " << c.Start << (c.AsCount ? " as count" : "")
            << (c.Backwards ? " backwards" : "") << (c.RegularExpressions ? " as expression" : "");
    }
}

// A tag value that already begins with a double quote is the user's quoting and is not wrapped again.
TEST(NamePositionsTest, TagValueBeginningWithAQuoteIsNotWrappedAgain) {
    Config().ReplaceCharDisabled = true; // lets the double quote of the value through
    TRenInfo item("/p/\"01\".jpg", true);
    TRunContext context;
    const TPreparedTagsPtr pattern = TPreparedTags::GetPrepared("<Name>");
    EXPECT_EQ(FindPatternPosition(kName, *pattern, 0, 1, item, false, false, false, context), 17);
    Config().ReplaceCharDisabled = false;
}

TEST(NamePositionsTest, BadExpressionRaises) {
    EXPECT_THROW(FindRegexPosition(kName, "(open", 1, false), ERegExprError);
}

TEST(NamePositionsTest, DigitSettingsBeyond32BitsRaiseConversionError) {
    EXPECT_EQ(FindTextPosition(kName, "2147483647", 1, true), INT_MAX);
    EXPECT_THROW(FindTextPosition(kName, "2147483648", 1, false), EConvertError);
    EXPECT_THROW(FindTextPositionFromEnd(kName, "99999999999", 16, true), EConvertError);
    EXPECT_THROW(FindRegexPosition(kName, "2147483648", 1, true), EConvertError);
    // A big start plus a big number stays at the end of the range instead of wrapping round.
    EXPECT_EQ(FindTextPosition(kName, "2147483647", 10, false), INT_MAX);
    EXPECT_EQ(FindTextPositionFromEnd(kName, "2147483647", -10, false), INT_MIN);
}

TEST(NamePositionsTest, StripQuotes) {
    const std::pair<const char*, const char*> cases[] = {
        {"'01'", "01"}, {"\"01\"", "01"}, {"'01\"", "'01\""}, {"''", ""},   {"'", ""},
        {"\"", ""},     {"01", "01"},     {"''x''", "'x'"},   {"x'", "x'"}, {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(StripQuotes(text), expected) << text;
}

} // namespace
} // namespace qorv
