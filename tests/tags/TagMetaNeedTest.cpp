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
        std::vector<std::string> Fields;
    };
    using enum TMetaNeed;
    const std::vector<Case> cases = {
        {"", Nothing, {}},
        {"plain text", Nothing, {}},
        {"<Name>_<Inc Nr:001>.<Ext>", Nothing, {}},
        {"<Year Modified><Month Modified> <FileSize KB> <Dir Name>", Nothing, {}},
        {"<Img Year><Img Month><Img Day>_<Img Hour><Img Min><Img Sec>", MediaDate, {}},
        {"<Video Date:yyyy> <Img SubSec> <Name>", MediaDate, {}},
        {"<Img Year|<Year>>", MediaDate, {}},
        {"<Img Year> <Width>", Everything, {}},
        {"<Img Year> <GPS City>", Everything, {}},
        {"<ID3 Year>", Everything, {}},
        // Metadata fields named in the pattern: looked up under the whole name, then the part after a blank.
        {"<Make>", Fields, {"make"}},
        {"<Artist> - <Title>", Fields, {"artist", "title"}},
        {"<Lead Performer> <Name>", Fields, {"lead performer", "performer"}},
        {"<Name|Make>", Nothing, {}},                // a literal alternative
        {"<Name||Make>", Fields, {"make"}},          // an alternative that is a metadata field
        {"<Artist||Album> <Inc Nr>", Fields, {"artist", "album"}},
        {"<Name||Img Year>", MediaDate, {}},
        {"<Img Year> <Artist>", Everything, {}},     // no reader reads for both at once
        {"<Artist> <Width>", Everything, {}},
        {"<Name:append(<Make>)>", Fields, {"make"}}, // tags do not nest: the inner one is a tag of its own
        {"<Name:append(<Make>)> <Width>", Everything, {}},
        {"<Img Year", Everything, {}},               // cannot be parsed
        {"<ExifTool:Make>", Everything, {}},
    };
    for (const Case& c : cases) {
        const TMetaRequest request = MetaNeedOfPatternText(c.Pattern);
        EXPECT_EQ(request.Need, c.Need) << c.Pattern;
        EXPECT_EQ(request.Fields, c.Fields) << c.Pattern;
    }
}

TEST(TagMetaNeed, WiderNeedCoversBoth) {
    using enum TMetaNeed;
    EXPECT_EQ(WiderMetaNeed(Nothing, Nothing), Nothing);
    EXPECT_EQ(WiderMetaNeed(Nothing, MediaDate), MediaDate);
    EXPECT_EQ(WiderMetaNeed(MediaDate, Nothing), MediaDate);
    EXPECT_EQ(WiderMetaNeed(Everything, MediaDate), Everything);
    EXPECT_EQ(WiderMetaNeed(Nothing, Everything), Everything);
    EXPECT_EQ(WiderMetaNeed(Fields, Nothing), Fields);
    EXPECT_EQ(WiderMetaNeed(Fields, Fields), Fields);
    EXPECT_EQ(WiderMetaNeed(MediaDate, Fields), Everything);
    EXPECT_EQ(WiderMetaNeed(Fields, Everything), Everything);

    EXPECT_EQ(WiderMetaRequest({Fields, {"artist"}}, {Fields, {"title"}}), (TMetaRequest{Fields, {"artist", "title"}}));
    EXPECT_EQ(WiderMetaRequest({Nothing, {}}, {Fields, {"title"}}), (TMetaRequest{Fields, {"title"}}));
    EXPECT_EQ(WiderMetaRequest({Fields, {"artist"}}, {Everything, {}}), (TMetaRequest{Everything, {}}));
}

} // namespace
} // namespace qorv
