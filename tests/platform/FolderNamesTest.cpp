#include "platform/FolderNames.h"
#include "platform/PlatformUtils.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace qorv;
using qorv::test::TempDir;

TEST(FolderNames, AnswersForEveryKindOfEntryIncludingHiddenOnes) {
    TempDir dir;
    dir.WriteFile("photo.jpg");
    dir.WriteFile(".hidden");
    dir.MakeDir("Album");
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
    const TFolderNames names(dir.Path() + "/");
    // The test folders live on a file system that compares names byte for byte.
    ASSERT_TRUE(names.Usable());
    for (const char* present : {"photo.jpg", ".hidden", "Album", "dangling"})
        EXPECT_TRUE(names.MayHold(present)) << present;
    // Absent names, letter-case variants included: a hash may collide, so these are checked as a whole.
    int held = 0;
    for (const char* absent : {"Photo.jpg", "PHOTO.JPG", "album", "photo.jpeg", "photo", ".", "..", ""})
        held += names.MayHold(absent) ? 1 : 0;
    EXPECT_EQ(held, 0);
}

TEST(FolderNames, IsNotUsedWhereItCannotTellWhetherCaseCounts) {
    TempDir dir;
    dir.WriteFile("2024.txt"); // letters, but "txt" swapped is "TXT": probes fine
    dir.MakeDir("only digits");
    TempDir digits;
    digits.WriteFile("0001");
    digits.WriteFile("0002");
    struct Case {
        std::string folder;
        bool usable;
    } cases[] = {
        {dir.Path() + "/", true},
        {digits.Path() + "/", false}, // no name to probe letter case with
        {dir / "missing/", false},
        {dir.Path() + "/2024.txt/", false}, // not a folder
    };
    for (const Case& c : cases) {
        const TFolderNames names(c.folder);
        EXPECT_EQ(names.Usable(), c.usable) << c.folder;
        // Where the listing is not used, every name must be asked about.
        if (!c.usable) {
            EXPECT_TRUE(names.MayHold("anything")) << c.folder;
        }
    }
}

TEST(FolderHandle, ResolvesNamesInTheOpenFolderAndReopensForAnother) {
    TempDir dir;
    const std::string first = dir.WriteFile("a/one.txt", "1");
    const std::string second = dir.WriteFile("b/two.txt", "22");
    TFolderHandle handle;
    struct stat info {};
    for (const std::string& path : {first, second, first}) {
        const TFolderHandle::TEntry entry = handle.Resolve(path);
        ASSERT_NE(entry.FolderFd, AT_FDCWD) << path;
        EXPECT_EQ(std::string(entry.Name), path.substr(path.rfind('/') + 1));
        ASSERT_EQ(fstatat(entry.FolderFd, entry.Name, &info, 0), 0) << path;
        EXPECT_EQ(info.st_size, path == first ? 1 : 2);
    }
    // Paths that have no folder to open go by the whole path.
    for (const std::string& path : {std::string("/"), std::string("relative.txt"), dir / "missing/x.txt", dir / "a/"}) {
        const TFolderHandle::TEntry entry = handle.Resolve(path);
        EXPECT_EQ(entry.FolderFd, AT_FDCWD) << path;
        EXPECT_EQ(std::string(entry.Name), path);
    }
}

TEST(FolderHandle, FileFactsThroughTheHandleMatchThePlainRead) {
    TempDir dir;
    const std::string file = dir.WriteFile("f.bin", std::string(1234, 'x'));
    const std::string folder = dir.MakeDir("sub");
    TFolderHandle handle;
    TUnixToLocalConverter converter;
    for (const std::string& path : {file, folder}) {
        TFileFacts plain, viaHandle;
        TFileStat stat;
        ASSERT_TRUE(TPlatformUtils::GetFileFacts(path, plain));
        ASSERT_TRUE(TPlatformUtils::GetFileStat(handle, path, stat));
        TPlatformUtils::StatToFacts(stat, converter, viaHandle);
        EXPECT_EQ(viaHandle.IsRegular, plain.IsRegular);
        EXPECT_EQ(viaHandle.Size, plain.Size);
        EXPECT_EQ(viaHandle.Times.Created, plain.Times.Created);
        EXPECT_EQ(viaHandle.Times.Modified, plain.Times.Modified);
        EXPECT_EQ(viaHandle.Times.Accessed, plain.Times.Accessed);
    }
    TFileStat stat;
    EXPECT_FALSE(TPlatformUtils::GetFileStat(handle, dir / "missing.txt", stat));
}
