#include "platform/FileSystemKinds.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace qorv;
using qorv::test::TempDir;

// The test folders lie on a file system that compares names as bytes, and none of them is marked to fold case.
TEST(FileSystemKinds, AFolderTellsCaseApartAndSoDoesOneYetToBeMadeInIt) {
    TempDir dir;
    dir.MakeDir("Album");
    for (const std::string& path :
         {dir.Path(), dir.Path() + "/", dir / "Album", dir / "Album/new", dir / "new/deeper/still/"})
        EXPECT_TRUE(FolderTellsCaseApart(path)) << path;
}

// A folder that cannot be looked at has its names taken as one: that may refuse a name the folder could hold,
// but never promises one that it already holds in another letter case.
TEST(FileSystemKinds, APathThatCannotBeReadCountsAsFoldingCase) {
    TempDir dir;
    dir.WriteFile("file.txt");
    std::filesystem::create_symlink("loop", dir / "loop");
    const std::string tooLong(300, 'n');
    std::vector<std::string> paths = {
        dir / "file.txt", dir / "file.txt/sub", dir / "file.txt/sub/deeper",
        dir / "loop",     dir / "loop/sub",     dir / tooLong + "/x",
    };
    // Permissions do not bind root, who reads the folder.
    if (::geteuid() != 0) {
        ::chmod(dir.MakeDir("locked").c_str(), 0);
        paths.push_back(dir / "locked/new");
    }
    for (const std::string& path : paths)
        EXPECT_FALSE(FolderTellsCaseApart(path)) << path;
}

TEST(FileSystemKinds, AnUnknownKindPromisesNothing) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    for (const int fd : {pipe[0], -1}) {
        EXPECT_FALSE(FileSystemComparesNamesAsBytes(fd)) << fd;
        EXPECT_FALSE(FileSystemKeepsReservations(fd)) << fd;
    }
    ::close(pipe[0]);
    ::close(pipe[1]);
}
