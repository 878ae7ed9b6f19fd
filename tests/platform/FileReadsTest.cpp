#include "platform/FileReads.h"

#include "support/FileTree.h"
#include "support/OrdinaryUser.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qorv {
namespace {

TEST(FileReads, ReadFileBytesAsText) {
    test::TempDir dir;
    const std::string path = dir.WriteFile("data.bin", "0123456789");
    EXPECT_EQ(ReadFileBytesAsText(path, 2, 3), "234");
    EXPECT_EQ(ReadFileBytesAsText(path, 8, 2), "89");
    EXPECT_EQ(ReadFileBytesAsText(path, 8, 3), "") << "the file ends early";
    EXPECT_EQ(ReadFileBytesAsText(path, 20, 1), "");
    EXPECT_EQ(ReadFileBytesAsText(path, -1, 2), "");
    EXPECT_EQ(ReadFileBytesAsText(path, 0, 0), "");
    EXPECT_EQ(ReadFileBytesAsText(dir / "missing", 0, 1), "");
    EXPECT_EQ(ReadFileBytesAsText(dir.Path(), 0, 1), "");
}

// A file that cannot be opened is told from one that ends early or has fewer lines, so a tag can fail its item.
TEST(FileReads, TagReadsTellAFileThatCannotBeReadFromAShortOne) {
    test::TempDir dir;
    const std::string path = dir.WriteFile("data.txt", "one\ntwo");
    struct Case {
        std::string Path;
        int Error;
    };
    const Case cases[] = {{path, 0}, {dir / "missing", ENOENT}, {dir.Path(), EINVAL}, {"/dev/zero", EINVAL}};
    for (const Case& c : cases) {
        int unreadable = -1;
        ReadFileBytesAsText(c.Path, 4, 100, &unreadable);
        EXPECT_EQ(unreadable, c.Error) << c.Path;
        unreadable = -1;
        ReadTextFileLine(c.Path, 5, &unreadable);
        EXPECT_EQ(unreadable, c.Error) << c.Path;
    }
}

TEST(FileReads, ReadFileBytesAsTextCapsTheCount) {
    test::TempDir dir;
    const std::string path = dir.WriteFile("big.bin", std::string(kMaxFileBytesCount + 10, 'x'));
    EXPECT_EQ(ReadFileBytesAsText(path, 0, std::numeric_limits<std::int64_t>::max()).size(),
              static_cast<std::size_t>(kMaxFileBytesCount));
}

TEST(FileReads, ReadWholeFileUpToALimit) {
    test::TempDir dir;
    const std::string path = dir.WriteFile("data.bin", std::string("01234\0\xFF"
                                                                   "89",
                                                                   9));
    EXPECT_EQ(ReadWholeFile(path, 9), std::string("01234\0\xFF"
                                                  "89",
                                                  9));
    EXPECT_EQ(ReadWholeFile(path, 8), std::nullopt);
    EXPECT_EQ(ReadWholeFile(dir.WriteFile("empty.bin"), 0), "");
    EXPECT_EQ(ReadWholeFile(dir / "missing", 10), std::nullopt);
    EXPECT_EQ(ReadWholeFile(dir.Path(), 10), std::nullopt);
    EXPECT_EQ(ReadWholeFile("/dev/zero", 10), std::nullopt);
}

// Each failure is told apart, with errno saying why where the system said it, so callers can word it.
TEST(FileReads, ReadWholeFileIntoTellsWhyItFailed) {
    test::TempDir dir;
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string Path;
        std::int64_t MaxBytes;
        TWholeFileRead Result;
        int Error; // checked when not 0
    };
    const Case cases[] = {
        {dir.WriteFile("ten.bin", "0123456789"), 10, TWholeFileRead::Done, 0},
        {dir / "ten.bin", 9, TWholeFileRead::TooLarge, 0},
        {dir / "missing", 10, TWholeFileRead::CannotOpen, ENOENT},
        {dir.Path(), 10, TWholeFileRead::NotAFile, EISDIR},
        {fifo, 10, TWholeFileRead::NotAFile, EINVAL}, // refused at once, never waiting for a writer
        {"/dev/zero", 10, TWholeFileRead::NotAFile, EINVAL},
    };
    for (const Case& c : cases) {
        std::string bytes = "left over";
        errno = 0;
        const TWholeFileRead result = ReadWholeFileInto(c.Path, c.MaxBytes, bytes);
        const int error = errno;
        EXPECT_EQ(result, c.Result) << c.Path;
        if (c.Error != 0) {
            EXPECT_EQ(error, c.Error) << c.Path;
        }
        EXPECT_EQ(bytes, c.Result == TWholeFileRead::Done ? "0123456789" : "") << c.Path;
    }
}

TEST(FileReads, ReadTextFileLine) {
    test::TempDir dir;
    const std::string path = dir.WriteFile("lines.txt", "a\r\nb\rc\n\nd");
    const std::vector<std::string> lines = {"a", "b", "c", "", "d", ""};
    for (std::size_t n = 0; n < lines.size(); ++n)
        EXPECT_EQ(ReadTextFileLine(path, static_cast<std::int64_t>(n)), lines[n]) << n;
    EXPECT_EQ(ReadTextFileLine(path, -1), "");
    EXPECT_EQ(ReadTextFileLine(dir / "missing", 0), "");
    EXPECT_EQ(ReadTextFileLine(dir.WriteFile("empty.txt"), 0), "");
    // Lines beyond the first MiB of a file are out of reach.
    const std::string big = dir.WriteFile("big.txt", std::string(1 << 20, 'x') + "\nlast\n");
    EXPECT_EQ(ReadTextFileLine(big, 1), "");
    EXPECT_EQ(ReadTextFileLine(dir.WriteFile("near.txt", std::string(1000, 'x') + "\nsecond\n"), 1), "second");
}

std::filesystem::file_time_type OldTime() {
    return std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
}

TEST(FileReads, CopyFolderTreeOverwritesAndKeepsTimes) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    const std::string top = dir.WriteFile("src/top.txt", "top");
    const std::string inner = dir.WriteFile("src/sub/deeper/inner.txt", "inner");
    fs::last_write_time(top, OldTime());
    fs::last_write_time(inner, OldTime());
    dir.WriteFile("dst/top.txt", "old content of the target");

    EXPECT_TRUE(CopyFolderTree(dir / "src", dir / "dst", false).empty());
    EXPECT_EQ(test::ReadWholeFile(dir / "dst/top.txt"), "top");
    EXPECT_EQ(test::ReadWholeFile(dir / "dst/sub/deeper/inner.txt"), "inner");
    EXPECT_EQ(fs::last_write_time(dir / "dst/top.txt"), fs::last_write_time(top));
    EXPECT_EQ(fs::last_write_time(dir / "dst/sub/deeper/inner.txt"), fs::last_write_time(inner));

    EXPECT_TRUE(CopyFolderTree(dir / "src", dir / "fresh/new", true).empty());
    EXPECT_EQ(test::ReadWholeFile(dir / "fresh/new/sub/deeper/inner.txt"), "inner");
    EXPECT_GT(fs::last_write_time(dir / "fresh/new/top.txt"), fs::last_write_time(top));
}

// Hidden entries stay behind wherever they stand, folders that begin with a dot with all they hold; the data
// folder itself lies below a hidden folder ("~/.config") and is copied all the same.
TEST(FileReads, CopyFolderTreeLeavesHiddenEntriesBehind) {
    test::TempDir dir;
    const std::string source = dir / ".config/Data";
    for (const char* name : {"config.json", "UndoLists/job.json", ".hiddenfile", ".git/HEAD", ".git/refs/main",
                             "UndoLists/.lock", "Sub/.inner/deep.txt", "Sub/..twodots"})
        dir.WriteFile(std::string(".config/Data/") + name, name);

    EXPECT_TRUE(CopyFolderTree(source, dir / "new/Data", false).empty());
    const std::map<std::string, std::string> expected = {{"config.json", "config.json"},
                                                         {"UndoLists", "<dir>"},
                                                         {"UndoLists/job.json", "UndoLists/job.json"},
                                                         {"Sub", "<dir>"}};
    EXPECT_EQ(test::Tree(dir / "new/Data"), expected);
}

// A file that cannot be copied (here: a folder stands in its place in the target) is named, and every other one
// is copied all the same; a subfolder that cannot be made is named whole. The source is left as it was.
TEST(FileReads, CopyFolderTreeGoesOnPastWhatItCannotCopy) {
    test::TempDir dir;
    for (const char* name : {"a.txt", "config.json", "methods.qorv", "UndoLists/1.json", "UndoLists/2.json",
                             "UndoLists/3.json", "Sub/x.txt"})
        dir.WriteFile(std::string("src/") + name, name);
    dir.MakeDir("dst/config.json/inside");
    dir.MakeDir("dst/UndoLists/2.json");
    dir.WriteFile("dst/Sub", "a file where the folder goes");
    const auto sourceBefore = test::Tree(dir / "src");

    std::vector<std::string> notCopied = CopyFolderTree(dir / "src", dir / "dst", false);
    std::sort(notCopied.begin(), notCopied.end());
    EXPECT_EQ(notCopied,
              (std::vector<std::string>{dir / "src/Sub", dir / "src/UndoLists/2.json", dir / "src/config.json"}));
    for (const char* name : {"a.txt", "methods.qorv", "UndoLists/1.json", "UndoLists/3.json"})
        EXPECT_EQ(test::ReadWholeFile(dir / (std::string("dst/") + name)), name);
    EXPECT_EQ(test::Tree(dir / "src"), sourceBefore);
}

// A subfolder that cannot be listed is named whole among what was not copied: which of its files would have gone
// along is unknown. The rest of the tree is copied. Met as an ordinary user, whom the kernel refuses a folder of
// mode 000 (root never is: the child becomes nobody, in a folder every user may reach).
TEST(FileReads, CopyFolderTreeNamesASubfolderItCannotListWhole) {
    namespace fs = std::filesystem;
    test::TempDir dir(fs::temp_directory_path());
    for (const char* name : {"a.txt", "open/b.txt", "locked/c.txt", "locked/deeper/d.txt"})
        dir.WriteFile(std::string("src/") + name, name);
    test::LetOthersRead(dir.Path());
    fs::permissions(dir.MakeDir("dst"), fs::perms::all);
    fs::permissions(dir / "src/locked", fs::perms::none);
    const std::optional<std::string> notCopied = test::AnswerAsOrdinaryUser([&dir] {
        std::string lines;
        for (const std::string& path : CopyFolderTree(dir / "src", dir / "dst", false))
            lines += path + "\n";
        return lines;
    });
    fs::permissions(dir / "src/locked", fs::perms::owner_all);
    ASSERT_TRUE(notCopied) << "the copy could not be run as an ordinary user";
    EXPECT_EQ(*notCopied, dir / "src/locked\n");
    const std::map<std::string, std::string> expected = {
        {"a.txt", "a.txt"}, {"open", "<dir>"}, {"open/b.txt", "open/b.txt"}, {"locked", "<dir>"}};
    EXPECT_EQ(test::Tree(dir / "dst"), expected);
}

// A symbolic link standing where a copied file goes is replaced by the file, never written through: the data folder's
// copy must not change what lies outside it, whether the link leads to a file there or to none.
TEST(FileReads, CopyFolderTreeReplacesALinkWhereAFileGoesAndWritesNothingOutside) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    dir.WriteFile("src/config.json", "new settings");
    dir.WriteFile("src/UndoLists/1.json", "job");
    const std::string outside = dir.WriteFile("outside/keep.txt", "not the data folder's");
    dir.MakeDir("dst/UndoLists");
    fs::create_symlink(outside, dir / "dst/config.json");
    fs::create_symlink(dir / "outside/none.json", dir / "dst/UndoLists/1.json");
    const auto outsideBefore = test::Tree(dir / "outside");

    EXPECT_TRUE(CopyFolderTree(dir / "src", dir / "dst", false).empty());
    EXPECT_EQ(test::Tree(dir / "outside"), outsideBefore);
    EXPECT_EQ(test::Tree(dir / "dst"), test::Tree(dir / "src"));
}

TEST(FileReads, CopyFolderTreeRefusesATargetInsideTheSource) {
    test::TempDir dir;
    dir.WriteFile("src/a.txt", "a");
    EXPECT_THROW((void)CopyFolderTree(dir / "src", dir / "src/copy", false), std::filesystem::filesystem_error);
    EXPECT_THROW((void)CopyFolderTree(dir / "src", dir / "src", false), std::filesystem::filesystem_error);
    EXPECT_THROW((void)CopyFolderTree(dir / "missing", dir / "dst", false), std::filesystem::filesystem_error);
    EXPECT_FALSE(std::filesystem::exists(dir / "src/copy"));
}

} // namespace
} // namespace qorv
