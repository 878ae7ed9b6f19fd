#include "methods/BatchFileStore.h"

#include <gtest/gtest.h>

namespace qorv {
namespace {

class BatchFileStoreTest : public testing::Test {
protected:
    void SetUp() override { TBatchFileStore::ClearCache(); }
    void TearDown() override { TBatchFileStore::ClearCache(); }
};

TEST_F(BatchFileStoreTest, EntryReadInARunStaysAndOneNotReadIsDropped) {
    TBatchFileStore::AddEntry("/data/kept.txt", "12345");
    TBatchFileStore::AddEntry("/data/dropped.txt", "123");
    EXPECT_EQ(TBatchFileStore::CachedBytes(), 8);

    // Two runs: the first reads both files, the second only one of them.
    TBatchFileStore::MarkAllUnused();
    TBatchFileStore::FindCached("/data/kept.txt");
    TBatchFileStore::FindCached("/data/dropped.txt");
    TBatchFileStore::PurgeUnused();
    EXPECT_EQ(TBatchFileStore::EntryCount(), 2u);

    TBatchFileStore::MarkAllUnused();
    const std::string* kept = TBatchFileStore::FindCached("/data/kept.txt");
    TBatchFileStore::PurgeUnused();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(*kept, "12345");
    EXPECT_EQ(TBatchFileStore::FindCached("/data/dropped.txt"), nullptr);
    EXPECT_EQ(TBatchFileStore::CachedBytes(), 5);
}

TEST_F(BatchFileStoreTest, EntryAddedDuringARunCountsAsUsed) {
    TBatchFileStore::MarkAllUnused();
    TBatchFileStore::AddEntry("/data/new.txt", "");
    TBatchFileStore::PurgeUnused();
    EXPECT_NE(TBatchFileStore::FindCached("/data/new.txt"), nullptr) << "an empty text is cached too";
}

TEST_F(BatchFileStoreTest, PathsAreKeysExactlyAsSpelled) {
    TBatchFileStore::AddEntry("/data/A.txt", "upper");
    TBatchFileStore::AddEntry("/data/a.txt", "lower");
    EXPECT_EQ(TBatchFileStore::EntryCount(), 2u);
    EXPECT_EQ(TBatchFileStore::CachedBytes(), 10);
    EXPECT_EQ(TBatchFileStore::AddEntry("/data/a.txt", "again"), "lower") << "a cached file is not read twice";
    EXPECT_EQ(TBatchFileStore::CachedBytes(), 10);
}

TEST_F(BatchFileStoreTest, ClearCacheEmptiesTheStoreAndItsByteTotal) {
    TBatchFileStore::AddEntry("/data/a.txt", "abc");
    TBatchFileStore::ClearCache();
    EXPECT_EQ(TBatchFileStore::EntryCount(), 0u);
    EXPECT_EQ(TBatchFileStore::CachedBytes(), 0);
    EXPECT_EQ(TBatchFileStore::FindCached("/data/a.txt"), nullptr);
}

} // namespace
} // namespace qorv
