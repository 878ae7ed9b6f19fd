#include "tags/TagMetaNeed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qorv {
namespace {

// A run that needs less than everything reads less of each file, so any tag that reads more must widen it.
TEST(TagMetaNeed, PatternsNeedWhatTheirTagsRead) {
    struct Case {
        std::string Pattern;
        TMetaNeed Need;
    };
    const std::vector<Case> cases = {
        {"", TMetaNeed::Nothing},
        {"plain text", TMetaNeed::Nothing},
        {"<Name>_<Inc Nr:001>.<Ext>", TMetaNeed::Nothing},
        {"<Year Modified><Month Modified> <FileSize KB> <Dir Name>", TMetaNeed::Nothing},
        {"<Img Year><Img Month><Img Day>_<Img Hour><Img Min><Img Sec>", TMetaNeed::MediaDate},
        {"<Video Date:yyyy> <Img SubSec> <Name>", TMetaNeed::MediaDate},
        {"<Img Year|<Year>>", TMetaNeed::MediaDate},
        {"<Img Year> <Width>", TMetaNeed::Everything},
        {"<Img Year> <GPS City>", TMetaNeed::Everything},
        {"<ID3 Year>", TMetaNeed::Everything},
        {"<Make>", TMetaNeed::Everything},       // a metadata field named in the pattern
        {"<Name|Make>", TMetaNeed::Nothing},     // a literal alternative
        {"<Name||Make>", TMetaNeed::Everything}, // an alternative that is a metadata field
        {"<Name||Img Year>", TMetaNeed::MediaDate},
        {"<Name:append(<Make>)>", TMetaNeed::Everything}, // a modifier whose argument holds a tag
        {"<Img Year", TMetaNeed::Everything},             // cannot be parsed
        {"<ExifTool:Make>", TMetaNeed::Everything},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MetaNeedOfPatternText(c.Pattern), c.Need) << c.Pattern;
}

TEST(TagMetaNeed, WiderNeedCoversBoth) {
    using enum TMetaNeed;
    EXPECT_EQ(WiderMetaNeed(Nothing, Nothing), Nothing);
    EXPECT_EQ(WiderMetaNeed(Nothing, MediaDate), MediaDate);
    EXPECT_EQ(WiderMetaNeed(MediaDate, Nothing), MediaDate);
    EXPECT_EQ(WiderMetaNeed(Everything, MediaDate), Everything);
    EXPECT_EQ(WiderMetaNeed(Nothing, Everything), Everything);
}

} // namespace
} // namespace qorv
