#include "platform/EntryOperations.h"

#include "platform/PlatformUtils.h"

#include "support/DeepTree.h"
#include "support/FileTree.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>

using namespace qorv;
using qorv::test::TempDir;
using qorv::test::Tree;

TEST(EntryOperations, RenameWithoutAnExclusiveFlagNeverReplacesEither) {
    TempDir dir;
    dir.WriteFile("a.txt", "A");
    dir.WriteFile("b.txt", "B");
    dir.WriteFile("folder/inner", "I");
    dir.MakeDir("empty");
    EXPECT_FALSE(RenameWithoutExclusiveFlagForTesting(dir / "a.txt", dir / "b.txt"));
    EXPECT_FALSE(RenameWithoutExclusiveFlagForTesting(dir / "folder", dir / "empty"));
    EXPECT_TRUE(RenameWithoutExclusiveFlagForTesting(dir / "a.txt", dir / "c.txt"));
    EXPECT_TRUE(RenameWithoutExclusiveFlagForTesting(dir / "folder", dir / "renamed"));
    EXPECT_EQ(Tree(dir.Path()),
              (std::map<std::string, std::string>{
                  {"b.txt", "B"}, {"c.txt", "A"}, {"empty", "<dir>"}, {"renamed", "<dir>"}, {"renamed/inner", "I"}}));
}

// Each exclusive rename the runner may try first, onto a name taken by a file or a folder: none replaces it, and a
// folder handle kept open from one rename to the next changes nothing about that.
TEST(EntryOperations, EveryExclusiveRenameLeavesAnExistingTargetAlone) {
    TFolderHandle folder;
    const std::pair<const char*, std::function<bool(const std::string&, const std::string&)>> renames[] = {
        {"by path", RenameEntryNoReplace},
        {"tried by path", TryRenameNoReplace},
        {"in a folder handle",
         [&folder](const std::string& from, const std::string& to) {
             return TryRenameInFolderNoReplace(folder, from, to);
         }},
    };
    for (const auto& [label, renameEntry] : renames) {
        TempDir dir;
        dir.WriteFile("a.txt", "A");
        dir.WriteFile("b.txt", "B");
        dir.MakeDir("taken");
        errno = 0;
        EXPECT_FALSE(renameEntry(dir / "a.txt", dir / "b.txt")) << label;
        EXPECT_EQ(errno, EEXIST) << label;
        EXPECT_FALSE(renameEntry(dir / "a.txt", dir / "taken")) << label;
        EXPECT_TRUE(renameEntry(dir / "a.txt", dir / "c.txt")) << label;
        EXPECT_EQ(Tree(dir.Path()),
                  (std::map<std::string, std::string>{{"b.txt", "B"}, {"c.txt", "A"}, {"taken", "<dir>"}}))
            << label;
        folder.Close();
    }
}

// A link is what it is itself, dangling or not; nothing there, or a folder on the way that is a file, is
// Nothing. Through a folder handle the answers are the same, also when the handle moves from folder to folder.
TEST(EntryOperations, EntryKindAtTellsFoldersFromEverythingElse) {
    TempDir dir;
    dir.WriteFile("file.txt");
    dir.MakeDir("folder");
    ASSERT_EQ(::symlink("folder", (dir / "to-folder").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
    dir.WriteFile("folder/inner.txt");
    const struct {
        std::string path;
        TEntryKind kind;
    } cases[] = {
        {"file.txt", TEntryKind::Other},         {"folder", TEntryKind::Folder},
        {"to-folder", TEntryKind::Other},        {"dangling", TEntryKind::Other},
        {"folder/inner.txt", TEntryKind::Other}, {"missing.txt", TEntryKind::Nothing},
        {"file.txt/below", TEntryKind::Nothing}, {"folder/missing", TEntryKind::Nothing},
    };
    TFolderHandle folder;
    for (const auto& c : cases) {
        EXPECT_EQ(EntryKindAt(dir / c.path), c.kind) << c.path;
        EXPECT_EQ(EntryKindAt(folder, dir / c.path), c.kind) << c.path << " through a folder handle";
    }
    // Past PATH_MAX the entry is looked up through the folder that holds it.
    const std::string name(100, 'd');
    const std::string deepFile = test::MakeDeepTree(dir.Path(), name, 45, "f");
    ASSERT_GT(deepFile.size(), std::size_t{PATH_MAX});
    EXPECT_EQ(EntryKindAt(deepFile), TEntryKind::Other);
    EXPECT_EQ(EntryKindAt(deepFile.substr(0, deepFile.rfind('/'))), TEntryKind::Folder);
    EXPECT_EQ(EntryKindAt(deepFile + "x"), TEntryKind::Nothing);
    test::RemoveTreeAt(AT_FDCWD, (dir / name).c_str());
}

// Links count by what they point to; a file on the way is no folder.
TEST(EntryOperations, IsExistingFolderFollowsLinks) {
    TempDir dir;
    dir.WriteFile("file.txt");
    dir.MakeDir("folder");
    ASSERT_EQ(::symlink("folder", (dir / "to-folder").c_str()), 0);
    ASSERT_EQ(::symlink("file.txt", (dir / "to-file").c_str()), 0);
    EXPECT_TRUE(IsExistingFolder(dir / "folder"));
    EXPECT_TRUE(IsExistingFolder(dir / "to-folder"));
    EXPECT_FALSE(IsExistingFolder(dir / "file.txt"));
    EXPECT_FALSE(IsExistingFolder(dir / "to-file"));
    EXPECT_FALSE(IsExistingFolder(dir / "missing"));
    EXPECT_FALSE(IsExistingFolder(dir / "file.txt/below"));
}

// A link goes, not what it points to; a name already gone is no failure; a folder stays and says why.
TEST(EntryOperations, RemoveFileIfPresentRemovesFilesAndLinksOnly) {
    TempDir dir;
    dir.WriteFile("file.txt", "F");
    dir.WriteFile("target.txt", "T");
    ASSERT_EQ(::symlink("target.txt", (dir / "link").c_str()), 0);
    dir.MakeDir("folder");
    EXPECT_TRUE(RemoveFileIfPresent(dir / "file.txt"));
    EXPECT_TRUE(RemoveFileIfPresent(dir / "link"));
    EXPECT_TRUE(RemoveFileIfPresent(dir / "file.txt"));
    errno = 0;
    EXPECT_FALSE(RemoveFileIfPresent(dir / "folder"));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(Tree(dir.Path()), (std::map<std::string, std::string>{{"folder", "<dir>"}, {"target.txt", "T"}}));
}

TEST(EntryOperations, CreateFolderPathMakesEveryMissingFolderOrSaysWhyNot) {
    TempDir dir;
    dir.WriteFile("file.txt", "F");
    EXPECT_TRUE(CreateFolderPath(dir / "a/b/c/"));
    EXPECT_TRUE(CreateFolderPath(dir / "a/b")) << "a folder already there";
    errno = 0;
    EXPECT_FALSE(CreateFolderPath(dir / "file.txt/below"));
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_EQ(Tree(dir.Path()), (std::map<std::string, std::string>{
                                    {"a", "<dir>"}, {"a/b", "<dir>"}, {"a/b/c", "<dir>"}, {"file.txt", "F"}}));
}

// A link inside the tree goes as a link: what it points to outside the tree stays.
TEST(EntryOperations, RemoveEntryTreeNeverFollowsLinks) {
    TempDir dir;
    dir.WriteFile("kept/file.txt", "K");
    dir.WriteFile("tree/sub/file.txt", "T");
    ASSERT_EQ(::symlink((dir / "kept").c_str(), (dir / "tree/sub/link").c_str()), 0);
    EXPECT_TRUE(RemoveEntryTree(dir / "tree"));
    EXPECT_TRUE(RemoveEntryTree(dir / "tree")) << "nothing there is no failure";
    EXPECT_EQ(Tree(dir.Path()), (std::map<std::string, std::string>{{"kept", "<dir>"}, {"kept/file.txt", "K"}}));
}

TEST(EntryOperations, MakeUniquePathCountsEveryKindOfEntry) {
    TempDir dir;
    dir.WriteFile("a.json");
    dir.WriteFile("a2.json");
    dir.WriteFile("f.txt");
    dir.MakeDir("f2.txt");
    dir.WriteFile("l.txt");
    ASSERT_EQ(::symlink("nowhere", (dir / "l2.txt").c_str()), 0); // dangling
    dir.WriteFile(".profile");
    dir.WriteFile("archive.tar.gz");
    dir.WriteFile("x.d/readme");

    const struct {
        std::string path, expected;
    } cases[] = {
        {"new.json", "new.json"},      {"a.json", "a3.json"},     {"f.txt", "f3.txt"},
        {"l.txt", "l3.txt"},           {".profile", ".profile2"}, {"archive.tar.gz", "archive.tar2.gz"},
        {"x.d/readme", "x.d/readme2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeUniquePath(dir / c.path), dir / c.expected) << c.path;
}

TEST(EntryOperations, IsSameDriveLooksAtTheNearestExistingFolder) {
    TempDir dir;
    const std::string file = dir.WriteFile("a.txt");
    EXPECT_TRUE(IsSameDrive(file, dir / "b.txt"));
    EXPECT_TRUE(IsSameDrive(file, dir / "not/yet/there/b.txt"));
    EXPECT_TRUE(IsSameDrive(file, dir / "not/yet/there/"));
    EXPECT_TRUE(IsSameDrive(dir / "missing", "/proc/x")); // an unreadable source is left to the operation
    EXPECT_FALSE(IsSameDrive(file, "/proc/self/not/there"));
}
