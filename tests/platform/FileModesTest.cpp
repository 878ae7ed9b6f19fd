/*
 * Checks SetReadableByAll and MakePrivateFolder by reading the permission bits back after each
 * call.
 */
#include "platform/FileModes.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace qorv;
using qorv::test::TempDir;

namespace {

// lstat reads a link's own mode, not its target's; the mask 07777 keeps the permission, setuid,
// setgid and sticky bits and drops the file type, and 0 marks an entry that could not be read.
unsigned ModeOf(const std::string& path) {
    struct stat facts {};
    return ::lstat(path.c_str(), &facts) == 0 ? facts.st_mode & 07777 : 0;
}

} // namespace

TEST(FileModes, SetReadableByAllGivesTheSameModeWhateverItWas) {
    TempDir dir;
    const std::string file = dir.WriteFile("entry.desktop");
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    ASSERT_TRUE(SetReadableByAll(file, true));
    // Starting from 0600 the result is 0755, and starting from 0777 it is 0644, so the flag alone
    // decides the mode whatever bits were set before.
    EXPECT_EQ(ModeOf(file), 0755u);
    ASSERT_EQ(::chmod(file.c_str(), 0777), 0);
    ASSERT_TRUE(SetReadableByAll(file, false));
    EXPECT_EQ(ModeOf(file), 0644u);
    errno = 0;
    EXPECT_FALSE(SetReadableByAll(dir / "missing", false));
    EXPECT_EQ(errno, ENOENT);
}

TEST(FileModes, MakePrivateFolderCreatesOrNarrowsAFolderAndRefusesAnythingElse) {
    TempDir dir;
    EXPECT_TRUE(MakePrivateFolder(dir / "new"));
    EXPECT_EQ(ModeOf(dir / "new"), 0700u);
    const std::string wide = dir.MakeDir("wide");
    ASSERT_EQ(::chmod(wide.c_str(), 0755), 0);
    EXPECT_TRUE(MakePrivateFolder(wide));
    EXPECT_EQ(ModeOf(wide), 0700u);
    // A second call on a folder that is already private still succeeds.
    EXPECT_TRUE(MakePrivateFolder(wide));

    // A link to a private folder of ours is still refused: it could be swapped for another's.
    ASSERT_EQ(::symlink("new", (dir / "link").c_str()), 0);
    EXPECT_FALSE(MakePrivateFolder(dir / "link"));
    dir.WriteFile("file");
    EXPECT_FALSE(MakePrivateFolder(dir / "file"));
    errno = 0;
    EXPECT_FALSE(MakePrivateFolder(dir / "missing/below"));
    EXPECT_EQ(errno, ENOENT);
}
