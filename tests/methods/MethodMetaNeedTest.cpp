#include "methods/MethodMetaNeed.h"

#include "methods/MethodCondition.h"
#include "methods/NameCollision.h"
#include "methods/NewName.h"
#include "methods/Replace.h"
#include "methods/Script.h"
#include "methods/Trim.h"

#include <gtest/gtest.h>

namespace qorv {
namespace {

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
    EXPECT_EQ(MetaNeedOfMethods({}, nullptr), Nothing);
    EXPECT_EQ(MetaNeedOfMethods({&counted, &replace, &trim}, &appendNumber), Nothing);
    EXPECT_EQ(MetaNeedOfMethods({&counted, &byDate}, &appendNumber), MediaDate);
    EXPECT_EQ(MetaNeedOfMethods({&counted}, &appendSubSecond), MediaDate);
    EXPECT_EQ(MetaNeedOfMethods({&counted}, &newNameRule), Everything) << "its pattern may read any value";
    EXPECT_EQ(MetaNeedOfMethods({&byDate, &script}, &appendNumber), Everything);

    script.Active = false;
    EXPECT_EQ(MetaNeedOfMethods({&byDate, &script}, &appendNumber), MediaDate) << "an inactive method never runs";
    counted.Condition->SetActive(true);
    EXPECT_EQ(MetaNeedOfMethods({&counted}, &appendNumber), Everything) << "a condition may test any value";
    replace.ReplaceWith = "<Width>";
    EXPECT_EQ(MetaNeedOfMethods({&replace}, nullptr), Everything);
}

} // namespace
} // namespace qorv
