#include "tags/PatternPosition.h"

#include "core/Config.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "tags/PreparedTags.h"

#include <gtest/gtest.h>

namespace qorv {
namespace {

constexpr const char* kPatternPositionName = "Holiday_Photo_01"; // 16 characters

// The item's <Name> is the tag value: "01" for the file 01.jpg, "Photo" for Photo.txt, "x" for x.txt.
TEST(PatternPosition, PatternsExpandTagsAndSearchTheirValuesAsText) {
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
        EXPECT_EQ(FindPatternPosition(kPatternPositionName, *pattern, 0, c.Start, item, c.AsCount, c.Backwards,
                                      c.RegularExpressions, context),
                  c.Expected)
            << c.Pattern << " for " << c.ItemPath << " from " << c.Start << (c.AsCount ? " as count" : "")
            << (c.Backwards ? " backwards" : "") << (c.RegularExpressions ? " as expression" : "");
    }
}

// A tag value that already begins with a double quote is the user's quoting and is not wrapped again.
TEST(PatternPosition, TagValueBeginningWithAQuoteIsNotWrappedAgain) {
    Config().ReplaceCharDisabled = true; // lets the double quote of the value through
    TRenInfo item("/p/\"01\".jpg", true);
    TRunContext context;
    const TPreparedTagsPtr pattern = TPreparedTags::GetPrepared("<Name>");
    EXPECT_EQ(FindPatternPosition(kPatternPositionName, *pattern, 0, 1, item, false, false, false, context), 17);
    Config().ReplaceCharDisabled = false;
}

} // namespace
} // namespace qorv
