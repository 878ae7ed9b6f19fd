/*
 * Tests the static cache of file texts in TBatchFileStore, keyed by path exactly as spelled, with
 * a byte total kept in step. Entries go through a mark-and-purge cycle: MarkAllUnused starts a
 * run, lookups and additions mark entries used, and PurgeUnused drops the rest. ReadFileText
 * checks a first read against the name, root folder, extension, file kind, size and content, and
 * later reads come from the cache even after the file changes on disk. The fixture clears the
 * cache before and after each test, since every test shares the store.
 */
#include "methods/BatchFileStore.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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
    // CachedBytes sums the text lengths: 5 + 3 = 8.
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
    // The pointer was taken before the purge and is read after it, so purging must leave a used
    // entry in place.
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(*kept, "12345");
    EXPECT_EQ(TBatchFileStore::FindCached("/data/dropped.txt"), nullptr);
    EXPECT_EQ(TBatchFileStore::CachedBytes(), 5);
}

TEST_F(BatchFileStoreTest, EntryAddedDuringARunCountsAsUsed) {
    TBatchFileStore::MarkAllUnused();
    // AddEntry marks the new entry used, so the purge keeps it although FindCached was never
    // called.
    TBatchFileStore::AddEntry("/data/new.txt", "");
    TBatchFileStore::PurgeUnused();
    EXPECT_NE(TBatchFileStore::FindCached("/data/new.txt"), nullptr) << "an empty text is cached too";
}

TEST_F(BatchFileStoreTest, PathsAreKeysExactlyAsSpelled) {
    TBatchFileStore::AddEntry("/data/A.txt", "upper");
    TBatchFileStore::AddEntry("/data/a.txt", "lower");
    EXPECT_EQ(TBatchFileStore::EntryCount(), 2u);
    EXPECT_EQ(TBatchFileStore::CachedBytes(), 10);
    // A path already cached returns the stored text and ignores the new one, so the total stays at
    // 5 + 5.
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

// The message ReadFileText refuses a name with; empty when it reads the file.
std::string RefusalOf(const std::string& fileName) {
    try {
        TBatchFileStore::ReadFileText(fileName);
        return {};
    } catch (const EBatchFileStoreError& error) {
        return error.what();
    }
}

TEST_F(BatchFileStoreTest, FirstReadsPassEveryGuard) {
    const test::TempDir dir;
    dir.WriteFile("notes.TXT", "notes");
    dir.WriteFile("notes", "x");
    dir.WriteFile("data.xml", "x");
    dir.WriteFile("wide.txt", std::string("a\0b\0", 4));
    std::filesystem::create_symlink("/etc/hostname", dir / "host.txt");
    ASSERT_EQ(::mkfifo((dir / "x.txt").c_str(), 0600), 0);
    const std::string big = dir / "big.txt";
    {
        const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        // ftruncate makes a sparse file one byte over kMaxFileBytes, so the size guard fires
        // without writing the bytes.
        ASSERT_EQ(::ftruncate(fd, TBatchFileStore::kMaxFileBytes + 1), 0);
        ::close(fd);
    }
    struct Case {
        std::string FileName;
        const char* Refusal;
    };
    // Each name trips one guard. The root check ignores case and matches by prefix, so /lib64 is
    // reported as /lib. Content with zero bytes counts as binary, and notes.TXT passes with its
    // upper-case extension.
    const Case cases[] = {
        {dir / "notes.TXT", ""},
        {"/a", "Invalid filename"},
        {"//server/share/list.txt", "UNC path not allowed"},
        {"/etc/hostname", "Root folder \"/etc\" is not allowed"},
        {"/ETC/x.txt", "Root folder \"/etc\" is not allowed"},
        {"/lib64/x.txt", "Root folder \"/lib\" is not allowed"},
        {dir / "notes", "File extension not in approved list (see Settings)"},
        {dir / "data.xml", "File extension not in approved list (see Settings)"},
        {dir / "missing.txt", "File not found"},
        // Links are followed before the folders and extensions are checked.
        {dir / "host.txt", "Root folder \"/etc\" is not allowed"},
        // A pipe would block a plain read for ever.
        {dir / "x.txt", "File not found"},
        {big, "File size exceeds limit (100mb)"},
        {dir / "wide.txt", "File is binary"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RefusalOf(c.FileName), c.Refusal) << c.FileName;
    EXPECT_EQ(TBatchFileStore::EntryCount(), 1u) << "refused files are not stored";
}

TEST_F(BatchFileStoreTest, ReadsComeFromTheStoreOnceAFileIsRead) {
    const test::TempDir dir;
    // The text is a three-byte byte-order mark, "one", CRLF and "two": 3 + 3 + 2 + 3 = 11 bytes,
    // which is the total below, since the empty file adds none.
    const std::string path = dir.WriteFile("list.txt", "\xEF\xBB\xBFone\r\ntwo");
    dir.WriteFile("empty.csv");
    const std::string before = std::filesystem::current_path();
    // Relative names resolve against the current folder, so the test moves into the temporary
    // folder and back. "./sub/../list.txt" must reach list.txt although sub does not exist.
    std::filesystem::current_path(dir.Path());
    const std::string relative = TBatchFileStore::ReadFileText("./sub/../list.txt");
    const std::string empty = TBatchFileStore::ReadFileText("empty.csv");
    std::filesystem::current_path(before);
    EXPECT_EQ(relative, "\xEF\xBB\xBFone\r\ntwo") << "the bytes as they are, byte-order mark included";
    EXPECT_EQ(empty, "");
    EXPECT_EQ(TBatchFileStore::EntryCount(), 2u);
    EXPECT_EQ(TBatchFileStore::CachedBytes(), 11);

    std::filesystem::remove(path);
    // The deleted file's text still comes back from the cache, showing that this read never
    // touches the disk.
    EXPECT_EQ(TBatchFileStore::ReadFileText(path), "\xEF\xBB\xBFone\r\ntwo");
    TBatchFileStore::ClearCache();
    EXPECT_EQ(RefusalOf(path), "File not found") << "after a real run the disk is read again";
}

} // namespace
} // namespace qorv
