#include "methods/MethodMetaNeed.h"

#include "methods/List.h"
#include "methods/MethodCondition.h"
#include "methods/NameCollision.h"
#include "methods/NewName.h"
#include "methods/Replace.h"
#include "methods/Script.h"
#include "methods/Trim.h"

#include <gtest/gtest.h>

namespace qorv {
namespace {

TMetaNeed NeedOf(const std::vector<TBatchMethod*>& methods, const TNameCollisionRule* rule) {
    return MetaNeedOfMethods(methods, rule).Need;
}

TEST(MethodMetaNeed, TheWidestNeedOfTheActiveMethodsAndTheRule) {
    TBatchMethodNewName byDate;
    byDate.Mask = "<Img Year><Img Month><Img Day>";
    TBatchMethodNewName counted;
    counted.Mask = "img_<Inc Nr:000>";
    TBatchMethodReplace replace;
    replace.ReplaceText = "^file_(\\d+)";
    replace.ReplaceWith = "img_$1";
    replace.RegularExpressions = true;
    TBatchMethodTrim trim;
    TBatchMethodScript script;
    TNameCollisionRuleAppendNumber appendNumber;
    TNameCollisionRuleAppendImgSubsec appendSubSecond;
    TNameCollisionRuleNewName newNameRule;

    using enum TMetaNeed;
    EXPECT_EQ(NeedOf({}, nullptr), Nothing);
    EXPECT_EQ(NeedOf({&counted, &replace, &trim}, &appendNumber), Nothing);
    EXPECT_EQ(NeedOf({&counted, &byDate}, &appendNumber), MediaDate);
    EXPECT_EQ(NeedOf({&counted}, &appendSubSecond), MediaDate);
    EXPECT_EQ(NeedOf({&counted}, &newNameRule), Everything) << "its pattern may read any value";
    EXPECT_EQ(NeedOf({&byDate, &script}, &appendNumber), Everything);

    script.Active = false;
    EXPECT_EQ(NeedOf({&byDate, &script}, &appendNumber), MediaDate) << "an inactive method never runs";
    counted.Condition->SetActive(true);
    EXPECT_EQ(NeedOf({&counted}, &appendNumber), Everything) << "a condition may test any value";
    replace.ReplaceWith = "<Width>";
    EXPECT_EQ(NeedOf({&replace}, nullptr), Everything);

    // Fields named by several methods are read together.
    TBatchMethodNewName byArtist;
    byArtist.Mask = "<Artist> - <Title>";
    replace.ReplaceWith = "<Album>";
    EXPECT_EQ(MetaNeedOfMethods({&byArtist, &replace, &trim}, &appendNumber),
              (TMetaRequest{Fields, {"artist", "title", "album"}}));
    EXPECT_EQ(NeedOf({&byArtist, &byDate}, nullptr), Everything) << "no reader reads for both at once";
}

// Every line of a List method is a pattern: plain names need nothing, and the tags of all lines count.
TEST(MethodMetaNeed, ListIsJudgedByTheTagsOfItsLines) {
    using enum TMetaNeed;
    const struct {
        std::vector<std::string> Lines;
        TMetaRequest Request;
    } cases[] = {
        {{}, {}},
        {{"holiday", "work.pdf", "a > b"}, {}},
        {{"plain", "<Name>_<Inc Nr:000>"}, {}},
        {{"plain", "<Img Year>", "<Name>"}, {MediaDate, {}}},
        {{"<Artist>", "x", "<Title>"}, {Fields, {"artist", "title"}}},
        {{"<exiftool:Title>", "plain"}, {Everything, {}}},
        {{"<Artist", "plain"}, {Everything, {}}},
    };
    for (const auto& c : cases) {
        TBatchMethodList list;
        list.NewNames = c.Lines;
        const TMetaRequest request = MetaNeedOfMethods({&list}, nullptr);
        EXPECT_EQ(request.Need, c.Request.Need) << testing::PrintToString(c.Lines);
        EXPECT_EQ(request.Fields, c.Request.Fields) << testing::PrintToString(c.Lines);
    }
}

} // namespace
} // namespace qorv
