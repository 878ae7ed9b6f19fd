/*
 * Checks TRunContext::CheckedItemsBefore, which counts the checked items among the first n of the
 * list RunItems points at, either by scanning or from counts stored by RememberCheckedCounts. The
 * fixture unchecks the third of five items, and stored counts must serve only the context and list
 * they were taken from.
 */
#include "core/RunContext.h"
#include "core/RenInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace qorv;

namespace {

class RunContextTest : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 5; ++i)
            items_.push_back(std::make_unique<TRenInfo>("/p/f" + std::to_string(i), true));
        items_[2]->Checked = false;
        context_.RunItems = &items_;
    }
    TRenInfoList items_;
    TRunContext context_;
};

} // namespace

TEST_F(RunContextTest, CheckedItemsBeforeCountsTheFirstItems) {
    // Entry n is the count for the first n items; the unchecked third item makes n = 2 and n = 3
    // both give 2.
    const std::int64_t expected[] = {0, 1, 2, 2, 3, 4};
    for (int pass = 0; pass < 2; ++pass) {
        // The same answers by scanning and from the counts remembered for a run.
        if (pass == 1) context_.RememberCheckedCounts();
        for (std::int64_t n = 0; n <= 5; ++n)
            EXPECT_EQ(context_.CheckedItemsBefore(n), expected[n]) << "n = " << n << ", pass " << pass;
        EXPECT_THROW(context_.CheckedItemsBefore(6), std::out_of_range);
    }
}

TEST_F(RunContextTest, RememberedCountsBelongToTheirList) {
    context_.RememberCheckedCounts();
    TRenInfoList other;
    other.push_back(std::make_unique<TRenInfo>("/q/a", true));
    context_.RunItems = &other;
    // Counts remembered for items_ are not used for this list, so it is scanned.
    EXPECT_EQ(context_.CheckedItemsBefore(1), 1);
    context_.RunItems = &items_;
    context_.ForgetCheckedCounts();
    items_[0]->Checked = false;
    // After forgetting, the unchecked first item is seen: 3 of the 5 are checked.
    EXPECT_EQ(context_.CheckedItemsBefore(5), 3);
}

TEST_F(RunContextTest, RememberedCountsBelongToTheirContext) {
    context_.RememberCheckedCounts();
    TRunContext other;
    other.RunItems = &items_;
    items_[0]->Checked = false; // seen by a scan, not by counts remembered before the change
    EXPECT_EQ(other.CheckedItemsBefore(5), 3);
    EXPECT_EQ(context_.CheckedItemsBefore(5), 4);
    // Without a list, only n = 0 is in range.
    EXPECT_EQ(TRunContext().CheckedItemsBefore(0), 0);
    EXPECT_THROW(TRunContext().CheckedItemsBefore(1), std::out_of_range);
}
