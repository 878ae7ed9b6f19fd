/*
 * Checks that TAppendedFile writes each Append after whatever the file already held, creating the
 * file when it is missing, and that refused writes show up as a false return with errno set. Each
 * case runs Open, then Append calls, then Close, and the file contents are read back only after
 * Close.
 */
#include "platform/AppendedFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace qorv {
namespace {

TEST(AppendedFile, AddsAfterWhatTheFileHeldAndCreatesAMissingOne) {
    test::TempDir dir;
    const std::string existing = dir.WriteFile("old.log", "earlier\n");
    const std::string large(100 * 1024, 'x'); // beyond the buffer: written before Close
    // The same steps run on a file that already has content and on a path that does not exist yet,
    // so the two expected results differ only by the leading "earlier\n".
    for (const std::string& path : {existing, dir / "new.log"}) {
        TAppendedFile file;
        ASSERT_TRUE(file.Open(path)) << path;
        EXPECT_TRUE(file.Append("one\n"));
        EXPECT_TRUE(file.Append(large));
        EXPECT_TRUE(file.Append("two\n"));
        EXPECT_TRUE(file.Close());
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(test::ReadWholeFile(existing), "earlier\none\n" + large + "two\n");
    EXPECT_EQ(test::ReadWholeFile(dir / "new.log"), "one\n" + large + "two\n");
}

// A disk that refuses the bytes is reported, whether the buffer fills up or is written out at Close.
TEST(AppendedFile, ReportsWritesTheDiskRefused) {
    TAppendedFile full;
    ASSERT_TRUE(full.Open("/dev/full"));
    // Clearing errno first means the check below sees only the value left by the failing Append.
    errno = 0;
    EXPECT_FALSE(full.Append(std::string(100 * 1024, 'x')));
    EXPECT_EQ(errno, ENOSPC);
    // A short string is expected to be buffered rather than written, so it succeeds here and the
    // refusal surfaces at Close instead.
    EXPECT_TRUE(full.Append("short"));
    errno = 0;
    EXPECT_FALSE(full.Close());
    EXPECT_EQ(errno, ENOSPC);

    test::TempDir dir;
    TAppendedFile missingFolder;
    errno = 0;
    EXPECT_FALSE(missingFolder.Open(dir / "missing/x.log"));
    EXPECT_EQ(errno, ENOENT);
    // Closing a file whose Open failed is expected to succeed.
    EXPECT_TRUE(missingFolder.Close());
}

} // namespace
} // namespace qorv
