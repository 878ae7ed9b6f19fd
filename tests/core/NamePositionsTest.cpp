#include "core/NamePositions.h"

#include "platform/DateTime.h"
#include "platform/Regex.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>

namespace qorv {
namespace {

constexpr const char* kNamePositionsName = "Holiday_Photo_01"; // 16 characters

struct PositionCase {
    const char* Name;
    const char* Setting;
    int Start;
    bool AsCount;
    int Expected;
};

TEST(NamePositions, FromTheStart) {
    const PositionCase cases[] = {
        {kNamePositionsName, "3", 1, false, 3},
        {kNamePositionsName, "3", 1, true, 3},
        {kNamePositionsName, "3", 5, false, 7},
        {kNamePositionsName, "1", 5, false, 5},
        {kNamePositionsName, "3", -4, false, 3}, // a start below 1 counts as 1
        {kNamePositionsName, "_", 1, false, 9},
        {kNamePositionsName, "_", 1, true, 7},
        {kNamePositionsName, "_", 9, false, 15}, // the search begins at the start character
        {kNamePositionsName, "_", 9, true, 5},
        {kNamePositionsName, "photo", 1, false, 14},
        {kNamePositionsName, "PHOTO", 1, false, 14},
        {kNamePositionsName, "'01'", 1, false, 17},
        {kNamePositionsName, "\"01\"", 1, false, 17},
        {kNamePositionsName, "01", 1, false, 1}, // digits without quotes are a number
        {kNamePositionsName, "'_'", 1, false, 9},
        {kNamePositionsName, "'", 1, false, 0}, // a single quote is searched as itself
        {kNamePositionsName, "xyz", 1, false, 0},
        {kNamePositionsName, "xyz", 1, true, 0},
        {kNamePositionsName, "''", 1, false, 0}, // an empty text is never found
        {kNamePositionsName, "_", 17, false, 0}, // starting past the end finds nothing
        {"aé_b", "_", 1, false, 4},
        {"aé_b", "é", 1, false, 3},
        {"AÉ_B", "é", 1, false, 3},
        {"AÉ_B", "_B", 2, true, 1},
    };
    for (const PositionCase& c : cases)
        EXPECT_EQ(FindTextPosition(c.Name, c.Setting, c.Start, c.AsCount), c.Expected)
            << "'" << c.Setting << "' in '" << c.Name << "' from " << c.Start << (c.AsCount ? " as count" : "");
}

// Lower-casing changes the byte length of some characters ("İ" is two bytes, "i" one; "Ⱥ" is two bytes,
// "ⱥ" three): positions must still be counted in characters of the original name.
TEST(NamePositions, CaselessSearchKeepsCharacterPositionsWhenCaseMappingChangesByteLength) {
    EXPECT_EQ(FindTextPosition("İİİx_y", "_", 1, false), 6);
    EXPECT_EQ(FindTextPosition("ȺȺ_Ⱥb", "ⱥB", 1, false), 6);
    EXPECT_EQ(FindTextPosition("ȺȺ_Ⱥb", "ⱥb", 1, true), 3);
    EXPECT_EQ(FindTextPosition("ⱥⱥ_ⱥb", "Ⱥ", 2, false), 3);
}

TEST(NamePositions, FromTheEnd) {
    const PositionCase cases[] = {
        {kNamePositionsName, "2", 16, false, 15},
        {kNamePositionsName, "2", 16, true, 2},
        {kNamePositionsName, "1", 16, false, 16},
        {kNamePositionsName, "5", 2, false, -2}, // counting past the start of the name goes below 1
        {kNamePositionsName, "_", 16, false, 14},
        {kNamePositionsName, "_", 16, true, 2},
        {kNamePositionsName, "photo", 16, false, 0}, // letter case counts from the end
        {kNamePositionsName, "photo", 16, true, 16}, // not found: the start itself as a count
        {kNamePositionsName, "Photo", 16, false, 9},
        {kNamePositionsName, "Photo", 16, true, 7},
        {kNamePositionsName, "_", 13, false, 8}, // the occurrence must end at or before the start
        {kNamePositionsName, "_P", 9, false, 8},
        {kNamePositionsName, "_P", 8, false, 0},
        {kNamePositionsName, "'01'", 16, false, 15},
        {kNamePositionsName, "_", 40, false, 14}, // a start beyond the end still searches the whole name
        {kNamePositionsName, "H", 0, false, 0},
        {kNamePositionsName, "H", -3, true, -3},
        {kNamePositionsName, "''", 16, true, 16},
        {"aé_b", "é", 4, false, 2},
        {"aé_b", "É", 4, false, 0},
    };
    for (const PositionCase& c : cases)
        EXPECT_EQ(FindTextPositionFromEnd(c.Name, c.Setting, c.Start, c.AsCount), c.Expected)
            << "'" << c.Setting << "' in '" << c.Name << "' back from " << c.Start << (c.AsCount ? " as count" : "");
}

TEST(NamePositions, ByRegularExpressionCountingCharacters) {
    const PositionCase cases[] = {
        {kNamePositionsName, "[0-9]+", 1, false, 17},
        {kNamePositionsName, "[0-9]+", 1, true, 14},
        {kNamePositionsName, "", 1, false, 0},
        {kNamePositionsName, "'", 1, false, 0}, // one quote character becomes an empty expression
        {kNamePositionsName, "'_'", 1, false, 9},
        {kNamePositionsName, "photo", 1, false, 14}, // letter case ignored
        {kNamePositionsName, "_", 9, false, 7},      // positions are within the searched part when Start is not 1
        {kNamePositionsName, "_", 9, true, 5},
        {kNamePositionsName, "x+", 1, false, 0},
        {kNamePositionsName, "4", 1, false, 4},
        // Characters, as the text finders count them, though "é" takes two bytes.
        {"aé_b", "_", 1, false, 4},
        {"aé_b", "_", 1, true, 2},
        {"aé_é", "é", 3, true, 1}, // the search starts at the third character, not the third byte
    };
    for (const PositionCase& c : cases)
        EXPECT_EQ(FindRegexPosition(c.Name, c.Setting, c.Start, c.AsCount), c.Expected)
            << "/" << c.Setting << "/ in '" << c.Name << "' from " << c.Start << (c.AsCount ? " as count" : "");
}

TEST(NamePositions, BadExpressionRaises) {
    EXPECT_THROW(FindRegexPosition(kNamePositionsName, "(open", 1, false), ERegExprError);
}

TEST(NamePositions, DigitSettingsBeyond32BitsRaiseConversionError) {
    EXPECT_EQ(FindTextPosition(kNamePositionsName, "2147483647", 1, true), INT_MAX);
    EXPECT_THROW(FindTextPosition(kNamePositionsName, "2147483648", 1, false), EConvertError);
    EXPECT_THROW(FindTextPositionFromEnd(kNamePositionsName, "99999999999", 16, true), EConvertError);
    EXPECT_THROW(FindRegexPosition(kNamePositionsName, "2147483648", 1, true), EConvertError);
    // A big start plus a big number stays at the end of the range instead of wrapping round.
    EXPECT_EQ(FindTextPosition(kNamePositionsName, "2147483647", 10, false), INT_MAX);
    EXPECT_EQ(FindTextPositionFromEnd(kNamePositionsName, "2147483647", -10, false), INT_MIN);
}

TEST(NamePositions, StripQuotes) {
    const std::pair<const char*, const char*> cases[] = {
        {"'01'", "01"}, {"\"01\"", "01"}, {"'01\"", "'01\""}, {"''", ""},   {"'", ""},
        {"\"", ""},     {"01", "01"},     {"''x''", "'x'"},   {"x'", "x'"}, {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(StripQuotes(text), expected) << text;
}

} // namespace
} // namespace qorv
