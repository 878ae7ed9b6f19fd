#include "core/FolderListing.h"

#include "base/NaturalOrder.h"
#include "platform/Regex.h"
#include "support/DeepTree.h"
#include "support/OrdinaryUser.h"
#include "support/RandomNames.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace qorv {
namespace {

using test::TempDir;
using testing::ElementsAre;
using testing::IsEmpty;

class FolderListingTest : public testing::Test {
protected:
    std::vector<std::string> Files(const std::string& folder, bool recursive, const std::vector<std::string>& masks,
                                   const std::string& expression = {}, bool invert = false) {
        std::vector<std::string> out;
        ListFolderFiles(folder, recursive, out, masks, expression, invert);
        return out;
    }
    // The listed paths relative to the temporary folder, for short expectations.
    std::vector<std::string> Relative(const std::vector<std::string>& paths) {
        std::vector<std::string> out;
        for (const std::string& path : paths)
            out.push_back(path.substr(dir.Path().size() + 1));
        return out;
    }
    void Link(const std::string& target, const std::string& relative) {
        ASSERT_EQ(symlink(target.c_str(), (dir / relative).c_str()), 0);
    }

    TempDir dir;
};

TEST_F(FolderListingTest, FilesComeInNaturalOrderAsFullPaths) {
    for (const char* name : {"b10.jpg", "b9.jpg", "b1.jpg"})
        dir.WriteFile(name);
    EXPECT_THAT(Files(dir.Path(), false, {"*.*"}), ElementsAre(dir / "b1.jpg", dir / "b9.jpg", dir / "b10.jpg"));
    // A folder given with its trailing "/" gives the same paths, not doubled delimiters.
    EXPECT_THAT(Relative(Files(dir.Path() + "/", false, {"*.*"})), ElementsAre("b1.jpg", "b9.jpg", "b10.jpg"));
}

// Listings are sorted through keys; the order must be that of NaturalCompare, ties broken by the bytes, for
// names that share long beginnings, begin one another, differ only in letter case or in leading zeros.
TEST_F(FolderListingTest, LargeListingsComeInNaturalOrder) {
    const std::vector<std::string> pieces = {"a",
                                             "A",
                                             "b",
                                             "_",
                                             "-",
                                             " ",
                                             "\xc3\xa9",
                                             "0",
                                             "1",
                                             "9",
                                             "01",
                                             "10",
                                             "x",
                                             "X9",
                                             "12345678901234567890123",
                                             "9223372036854775808",
                                             ".txt"};
    std::vector<std::string> drawn = {"a", "a1", "a01", "a1b", "A1", "file10", "File9", "IMG_0001.jpg", "IMG_1.jpg"};
    test::AddRandomNames(drawn, 700, pieces, 99, 5, "f");
    const std::set<std::string> names(drawn.begin(), drawn.end()); // a name drawn twice is one file
    for (const std::string& name : names)
        dir.WriteFile(name);
    std::vector<std::string> expected(names.begin(), names.end());
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        const int order = NaturalCompare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    std::vector<std::string> out;
    ListFolderFiles(dir.Path(), false, out, {"*"});
    EXPECT_EQ(Relative(out), expected);
}

TEST_F(FolderListingTest, NameWithoutDotMatchesDotMasks) {
    dir.WriteFile("README");
    dir.WriteFile("a.txt");
    EXPECT_THAT(Relative(Files(dir.Path(), false, {"*.*"})), ElementsAre("a.txt", "README"));
    EXPECT_THAT(Relative(Files(dir.Path(), false, {"*."})), ElementsAre("README"));
}

TEST_F(FolderListingTest, FirstMatchingMaskDecidesAlone) {
    dir.WriteFile("a.txt");
    dir.WriteFile("b.txt");
    dir.WriteFile("a.doc");
    // a.txt: "*.txt" decides and the expression fails; "a*" is never tried. a.doc reaches "a*" and fails too.
    EXPECT_THAT(Relative(Files(dir.Path(), false, {"*.txt", "a*"}, "^b")), ElementsAre("b.txt"));
    EXPECT_THAT(Relative(Files(dir.Path(), false, {"*.txt", "a*"}, "^b", true)), ElementsAre("a.doc", "a.txt"));
    EXPECT_THAT(Files(dir.Path(), false, {}), IsEmpty());
}

TEST_F(FolderListingTest, ExpressionSeesTheNameWithoutTheAddedDot) {
    dir.WriteFile("README");
    dir.WriteFile("notes.md");
    EXPECT_THAT(Relative(Files(dir.Path(), false, {"*"}, "E$")), ElementsAre("README"));
    EXPECT_THAT(Relative(Files(dir.Path(), false, {"*"}, "\\.$")), IsEmpty());
    // Letter case counts in the filter.
    EXPECT_THAT(Relative(Files(dir.Path(), false, {"*"}, "readme")), IsEmpty());
}

TEST_F(FolderListingTest, BadExpressionRaisesOnlyWhenAFileNeedsIt) {
    dir.WriteFile("a.txt");
    std::vector<std::string> out{"kept"};
    EXPECT_THROW(ListFolderFiles(dir.Path(), false, out, {"*"}, "(unclosed"), ERegExprError);
    EXPECT_THAT(out, ElementsAre("kept"));
    EXPECT_NO_THROW(ListFolderFiles(dir.Path(), false, out, {"*.jpg"}, "(unclosed"));
}

TEST_F(FolderListingTest, OutputIsAppendedToNeverCleared) {
    dir.WriteFile("x.txt");
    std::vector<std::string> out{"earlier"};
    ListFolderFilesWithMask(dir.Path(), false, out, "*.txt");
    ListFolderFilesWithMask(dir.Path(), false, out, "*.mo");
    EXPECT_THAT(out, ElementsAre("earlier", dir / "x.txt"));
}

TEST_F(FolderListingTest, RecursiveListsOwnFilesFirstThenSubfoldersDepthFirstInNaturalOrder) {
    dir.WriteFile("z.txt");
    dir.WriteFile("sub10/a.txt");
    dir.WriteFile("sub2/b.txt");
    dir.WriteFile("sub2/deep/c.txt");
    dir.WriteFile("sub2/d.txt");
    dir.WriteFile("a.txt");
    EXPECT_THAT(Relative(Files(dir.Path(), true, {"*"})),
                ElementsAre("a.txt", "z.txt", "sub2/b.txt", "sub2/d.txt", "sub2/deep/c.txt", "sub10/a.txt"));
    EXPECT_THAT(Relative(Files(dir.Path(), false, {"*"})), ElementsAre("a.txt", "z.txt"));
}

TEST_F(FolderListingTest, HiddenEntriesAreNeitherListedNorCountedNorDescended) {
    dir.WriteFile(".hidden.txt");
    dir.WriteFile(".cache/inside.txt");
    dir.WriteFile("visible/.secret");
    dir.WriteFile("visible/shown.txt");
    EXPECT_THAT(Relative(Files(dir.Path(), true, {"*"})), ElementsAre("visible/shown.txt"));
    std::vector<std::string> folders;
    ListSubfolders(dir.Path(), folders, true);
    EXPECT_THAT(Relative(folders), ElementsAre("visible"));
    const FolderEntryCounts counts = CountFolderEntries(dir.Path());
    EXPECT_EQ(counts.FileCount, 0);
    EXPECT_EQ(counts.SubfolderCount, 1);
}

TEST_F(FolderListingTest, ShortcutsAreNeverListedButCounted) {
    dir.WriteFile("x.lnk");
    dir.WriteFile("Y.LNK");
    dir.WriteFile("a.txt");
    EXPECT_THAT(Relative(Files(dir.Path(), true, {"*"})), ElementsAre("a.txt"));
    EXPECT_THAT(Relative(Files(dir.Path(), false, {"*.lnk"})), IsEmpty());
    EXPECT_EQ(CountFolderEntries(dir.Path()).FileCount, 3);
}

TEST(FolderListingShortcutTest, IsShortcutFile) {
    EXPECT_TRUE(IsShortcutFile("x.lnk"));
    EXPECT_TRUE(IsShortcutFile("X.LnK"));
    EXPECT_TRUE(IsShortcutFile(".lnk"));
    EXPECT_FALSE(IsShortcutFile("lnk"));
    EXPECT_FALSE(IsShortcutFile("x.lnk.txt"));
    EXPECT_FALSE(IsShortcutFile("xlnk"));
}

TEST_F(FolderListingTest, SymlinkCycleTerminatesAndLinksToFoldersAreNotWalked) {
    dir.WriteFile("real/file.txt");
    Link(dir / "real", "real/loop");          // a cycle back to its own folder
    Link(dir / "real", "jump");               // a link to a folder beside it
    Link(dir / "real/file.txt", "alias.txt"); // a link to a file is a file
    Link(dir / "missing", "dangling.txt");

    EXPECT_THAT(Relative(Files(dir.Path(), true, {"*"})), ElementsAre("alias.txt", "real/file.txt"));

    std::vector<std::string> folders;
    ListSubfolders(dir.Path(), folders, true);
    EXPECT_THAT(Relative(folders), ElementsAre("jump", "real", "real/loop"));

    const FolderEntryCounts counts = CountFolderEntries(dir / "real");
    EXPECT_EQ(counts.FileCount, 1);
    EXPECT_EQ(counts.SubfolderCount, 1);
}

TEST_F(FolderListingTest, FolderNamedByTheCallerMayItselfBeALink) {
    dir.WriteFile("real/file.txt");
    Link(dir / "real", "jump");
    EXPECT_THAT(Relative(Files(dir / "jump", false, {"*"})), ElementsAre("jump/file.txt"));
    EXPECT_EQ(FirstFileInFolder(dir / "jump"), dir / "jump/file.txt");
}

TEST_F(FolderListingTest, SubfoldersInNaturalOrderEachFollowedByItsSubtree) {
    dir.MakeDir("f10");
    dir.MakeDir("f2/inner");
    dir.MakeDir("f1");
    dir.WriteFile("file.txt");
    std::vector<std::string> flat{"earlier"};
    ListSubfolders(dir.Path(), flat, false);
    EXPECT_THAT(flat, ElementsAre("earlier", dir / "f1", dir / "f2", dir / "f10"));
    std::vector<std::string> tree;
    ListSubfolders(dir.Path() + "/", tree, true);
    EXPECT_THAT(Relative(tree), ElementsAre("f1", "f2", "f2/inner", "f10"));
}

TEST_F(FolderListingTest, FirstFileInFolder) {
    EXPECT_EQ(FirstFileInFolder(dir.Path()), "");
    EXPECT_EQ(FirstFileInFolder(dir / "missing"), "");
    dir.MakeDir("a_folder");
    dir.WriteFile("x.lnk");
    EXPECT_EQ(FirstFileInFolder(dir.Path()), "");
    dir.WriteFile("img10.jpg");
    dir.WriteFile("img9.jpg");
    dir.WriteFile("README");
    EXPECT_EQ(FirstFileInFolder(dir.Path()), dir / "img9.jpg");
}

TEST_F(FolderListingTest, UnreadableOrMissingFoldersGiveNothing) {
    const std::string file = dir.WriteFile("plain.txt");
    std::vector<std::string> out;
    ListFolderFiles(dir / "missing", true, out, {"*"});
    ListFolderFiles(file, true, out, {"*"});
    ListFolderFiles("", true, out, {"*"}); // an empty text must not become the root folder
    ListSubfolders(dir / "missing", out, true);
    ListSubfolders("", out, true);
    EXPECT_THAT(out, IsEmpty());
    const FolderEntryCounts counts = CountFolderEntries(dir / "missing");
    EXPECT_EQ(counts.FileCount, 0);
    EXPECT_EQ(counts.SubfolderCount, 0);

    // Listed without a report, a folder the kernel refuses is passed over. Root reads every folder, so the listing
    // runs as an ordinary user, in a folder every user may reach.
    TempDir open(std::filesystem::temp_directory_path());
    open.WriteFile("plain.txt");
    open.WriteFile("locked/inside.txt");
    test::LetOthersRead(open.Path());
    ASSERT_EQ(chmod((open / "locked").c_str(), 0), 0);
    const std::optional<std::string> answer = test::AnswerAsOrdinaryUser([&open] {
        std::vector<std::string> listed;
        ListFolderFiles(open.Path(), true, listed, {"*"});
        ListFolderFiles(open / "locked", true, listed, {"*"});
        std::string lines;
        for (const std::string& path : listed)
            lines += path.substr(open.Path().size() + 1) + "\n";
        return lines;
    });
    chmod((open / "locked").c_str(), 0755);
    ASSERT_TRUE(answer) << "the listing could not be run as an ordinary user";
    EXPECT_EQ(*answer, "plain.txt\n");
}

// A folder that cannot be read is told with the system's reason, whether named or met below; the rest is listed.
// Root reads every folder, so the reading is failed through the report's stand-in; a folder that is not there
// (gone meanwhile) holds nothing to miss.
TEST_F(FolderListingTest, FoldersThatCannotBeReadAreReportedWithTheirReason) {
    dir.WriteFile("plain.txt");
    dir.WriteFile("open/a.txt");
    dir.WriteFile("locked/inside.txt");
    dir.WriteFile("shut/deeper/b.txt");
    dir.MakeDir("gone");
    const auto fault = [this](const std::string& folder) {
        if (folder == dir / "locked") return EACCES;
        if (folder == dir / "shut") return EIO;
        return folder == dir / "gone" ? ENOENT : 0;
    };
    const auto reported = [](const TListingReport& report) {
        std::vector<std::string> lines;
        for (const TUnreadableFolder& folder : report.UnreadableFolders)
            lines.push_back(folder.Path + ": " + std::strerror(folder.Reason));
        return lines;
    };
    const std::vector<std::string> expected = {dir / "locked" + ": Permission denied",
                                               dir / "shut" + ": Input/output error"};

    TListingReport files;
    files.ReadFault = fault;
    std::vector<std::string> listed;
    ListFolderFiles(dir.Path() + "/", true, listed, {"*"}, {}, false, nullptr, &files);
    EXPECT_THAT(Relative(listed), ElementsAre("plain.txt", "open/a.txt"));
    EXPECT_EQ(reported(files), expected);

    // A folder unread is a subfolder all the same; only what lies below it is missing.
    TListingReport folders;
    folders.ReadFault = fault;
    listed.clear();
    ListSubfolders(dir.Path(), listed, true, &folders);
    EXPECT_THAT(Relative(listed), ElementsAre("gone", "locked", "open", "shut"));
    EXPECT_EQ(reported(folders), expected);

    TListingReport named;
    named.ReadFault = fault;
    listed.clear();
    ListFolderFiles(dir / "locked/", false, listed, {"*"}, {}, false, nullptr, &named);
    ListFolderFiles(dir / "missing", true, listed, {"*"}, {}, false, nullptr, &named);
    ListSubfolders(dir / "plain.txt", listed, true, &named);
    EXPECT_THAT(listed, IsEmpty());
    EXPECT_THAT(reported(named), ElementsAre(dir / "locked" + ": Permission denied"));

    // Without the stand-in, where the user is one whom the mode keeps out.
    if (geteuid() == 0) return;
    ASSERT_EQ(chmod((dir / "locked").c_str(), 0), 0);
    TListingReport real;
    ListFolderFiles(dir.Path(), true, listed, {"*"}, {}, false, nullptr, &real);
    chmod((dir / "locked").c_str(), 0755);
    EXPECT_THAT(reported(real), ElementsAre(dir / "locked" + ": Permission denied"));
}

// The kernel's own refusal, not the report's stand-in: listed by an ordinary user (nobody where the tests run as
// root, whom no mode refuses, in a folder every user may reach), a folder of mode 000 below the one named, and the
// one named itself, are told with "Permission denied", and the rest is listed.
TEST_F(FolderListingTest, AFolderTheKernelRefusesIsReportedWithItsReason) {
    TempDir open(std::filesystem::temp_directory_path());
    open.WriteFile("plain.txt");
    open.WriteFile("open/a.txt");
    open.WriteFile("locked/inside.txt");
    open.WriteFile("locked/deeper/b.txt");
    test::LetOthersRead(open.Path());
    ASSERT_EQ(chmod((open / "locked").c_str(), 0), 0);
    const std::optional<std::string> answer = test::AnswerAsOrdinaryUser([&open] {
        std::string lines;
        const auto listBy = [&](const char* title, auto list) {
            TListingReport report;
            std::vector<std::string> listed;
            list(listed, report);
            lines += std::string(title) + ":";
            for (const std::string& path : listed)
                lines += " " + path.substr(open.Path().size() + 1);
            for (const TUnreadableFolder& folder : report.UnreadableFolders)
                lines += " [" + folder.Path.substr(open.Path().size() + 1) + ": " + std::strerror(folder.Reason) + "]";
            lines += "\n";
        };
        listBy("files", [&](auto& listed, auto& report) {
            ListFolderFiles(open.Path(), true, listed, {"*"}, {}, false, nullptr, &report);
        });
        listBy("folders", [&](auto& listed, auto& report) { ListSubfolders(open.Path(), listed, true, &report); });
        listBy("named", [&](auto& listed, auto& report) {
            ListFolderFiles(open / "locked", true, listed, {"*"}, {}, false, nullptr, &report);
        });
        return lines;
    });
    chmod((open / "locked").c_str(), 0755);
    ASSERT_TRUE(answer) << "the listing could not be run as an ordinary user";
    EXPECT_EQ(*answer, "files: plain.txt open/a.txt [locked: Permission denied]\n"
                       "folders: locked open [locked: Permission denied]\n"
                       "named: [locked: Permission denied]\n");
}

// The kernel refuses whole paths past PATH_MAX; the listing opens each folder from the one above it, so a
// deep tree is listed to its end.
TEST_F(FolderListingTest, ATreeDeeperThanPathMaxIsListedCompletely) {
    const std::string folder(60, 'd');
    constexpr int kLevels = 90; // about 5.5 KiB
    const std::string deepest = test::MakeDeepTree(dir.Path(), folder, kLevels, "f");
    ASSERT_GT(deepest.size(), std::size_t{PATH_MAX});
    std::vector<std::string> listed = Files(dir.Path(), true, {"*"});
    std::vector<std::string> subfolders;
    ListSubfolders(dir.Path(), subfolders, true);
    const int root = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    test::RemoveTreeAt(root, folder.c_str());
    close(root);
    ASSERT_EQ(listed.size(), std::size_t{kLevels});
    EXPECT_EQ(listed.front(), dir / folder + "/f1");
    EXPECT_EQ(listed.back(), deepest);
    EXPECT_EQ(subfolders.size(), std::size_t{kLevels});
}

TEST_F(FolderListingTest, CountFolderEntries) {
    dir.WriteFile("a.txt");
    dir.WriteFile("b");
    dir.MakeDir("sub/deeper");
    dir.WriteFile("sub/c.txt");
    const FolderEntryCounts counts = CountFolderEntries(dir.Path());
    EXPECT_EQ(counts.FileCount, 2);
    EXPECT_EQ(counts.SubfolderCount, 1);
}

} // namespace
} // namespace qorv
