#include "platform/ScratchFiles.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace qorv;
using qorv::test::ReadWholeFile;

// Each content replaces the one before, also a longer one; the file is read by its path as any file is.
TEST(ScratchFiles, AMemoryFileHoldsOnlyTheLastContent) {
    const TFileDescriptor file = CreateMemoryFile("qorv-test");
    ASSERT_TRUE(file.Valid());
    const std::string path = PathOfOpenFile(file);
    ASSERT_TRUE(ReplaceFileContent(file, "a longer first content"));
    EXPECT_EQ(ReadWholeFile(path), "a longer first content");
    ASSERT_TRUE(ReplaceFileContent(file, std::string("two\0", 4)));
    EXPECT_EQ(ReadWholeFile(path), std::string("two\0", 4));
    ASSERT_TRUE(ReplaceFileContent(file, ""));
    EXPECT_EQ(ReadWholeFile(path), "");
    EXPECT_FALSE(ReplaceFileContent(TFileDescriptor(), "x"));
}

TEST(ScratchFiles, TemporaryFoldersAreNewAndPrivate) {
    const std::string first = MakeTemporaryFolder("qorv-test");
    const std::string second = MakeTemporaryFolder("qorv-test");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind("/tmp/qorv-test.", 0), 0u) << first;
    struct stat facts {};
    ASSERT_EQ(::stat(first.c_str(), &facts), 0);
    EXPECT_TRUE(S_ISDIR(facts.st_mode));
    EXPECT_EQ(facts.st_mode & 07777, 0700u);
    std::filesystem::remove(first);
    std::filesystem::remove(second);
    // A prefix holding a "/" names a folder below /tmp that is not there.
    EXPECT_EQ(MakeTemporaryFolder("no-such-folder-here/x"), "");
}
