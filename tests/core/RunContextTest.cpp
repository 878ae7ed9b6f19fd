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
        RunItems = &items_;
    }
    void TearDown() override {
        ForgetCheckedCounts();
        RunItems = nullptr;
    }
    TRenInfoList items_;
};

} // namespace

TEST_F(RunContextTest, CheckedItemsBeforeCountsTheFirstItems) {
    const std::int64_t expected[] = {0, 1, 2, 2, 3, 4};
    for (int pass = 0; pass < 2; ++pass) {
        // The same answers by scanning and from the counts remembered for a run.
        if (pass == 1) RememberCheckedCounts();
        for (std::int64_t n = 0; n <= 5; ++n)
            EXPECT_EQ(CheckedItemsBefore(n), expected[n]) << "n = " << n << ", pass " << pass;
        EXPECT_THROW(CheckedItemsBefore(6), std::out_of_range);
    }
}

TEST_F(RunContextTest, RememberedCountsBelongToTheirList) {
    RememberCheckedCounts();
    TRenInfoList other;
    other.push_back(std::make_unique<TRenInfo>("/q/a", true));
    RunItems = &other;
    EXPECT_EQ(CheckedItemsBefore(1), 1);
    RunItems = &items_;
    ForgetCheckedCounts();
    items_[0]->Checked = false;
    EXPECT_EQ(CheckedItemsBefore(5), 3);
}
