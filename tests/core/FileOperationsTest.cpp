/*
 * Tests the file operations of a batch run: the mode words, and ApplyFileOperation and
 * RevertFileOperation, which rename (mode 0), move (mode 1) or copy (mode 2) one entry. Most cases
 * build a fresh TempDir, run one call, and compare its yes/no answer and the whole resulting tree,
 * as Tree gives it, with the expected map of relative path to content ("<dir>" for a folder). A
 * failing call must leave the tree as it was, with no new folders and no replaced file, and must
 * leave the system's reason in errno. A fixture repeats the moves between a tmpfs folder and the
 * disk, and skips itself when both lie on one file system. Where root would pass a permission
 * check, the operation runs as an ordinary user through AnswerAsOrdinaryUser.
 */
#include "core/FileOperations.h"

#include "platform/DateTime.h"
#include "platform/PlatformUtils.h"
#include "support/ErrorOf.h"
#include "support/FileTree.h"
#include "support/OrdinaryUser.h"
#include "support/OtherFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace qorv;
using qorv::test::ReadWholeFile;
using qorv::test::TempDir;
using qorv::test::Tree;

namespace fs = std::filesystem;
using qorv::test::ErrorOf;

namespace {

// Uses lstat, so a symbolic link gives its own inode and not its target's; a path that cannot be
// examined gives 0.
ino_t InodeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

// ---- Batch mode words

TEST(FileOperations, BatchModeNames) {
    // The mode numbers used by every test below: 0 renames, 1 moves, 2 copies.
    EXPECT_EQ(BatchModeName(0), "Rename");
    EXPECT_EQ(BatchModeName(1), "Move");
    EXPECT_EQ(BatchModeName(2), "Copy");
    // A number outside 0..2 raises, and the message carries the number as given, negative ones
    // included.
    EXPECT_EQ(ErrorOf([] { BatchModeName(3); }), "Unknown batch mode (3)");
    EXPECT_EQ(ErrorOf([] { BatchModeName(-1); }), "Unknown batch mode (-1)");
}

// Accepted words are matched without regard to letter case.
TEST(FileOperations, ParseBatchMode) {
    const struct {
        std::string text;
        int mode;
    } accepted[] = {{"rename", 0}, {"Rename", 0}, {"move", 1}, {"MOVE", 1}, {"copy", 2}, {"COPY", 2}};
    for (const auto& row : accepted)
        EXPECT_EQ(ParseBatchMode(row.text), row.mode) << row.text;

    // Refused text is echoed lower-cased in the message, but it is neither trimmed nor otherwise
    // changed, so " copy" fails and keeps its leading space.
    const struct {
        std::string text;
        std::string error;
    } refused[] = {
        {" copy", "Batch mode not recognized ( copy)"},     // not trimmed
        {"", "Batch mode not recognized ()"},               // empty
        {"RENAMED", "Batch mode not recognized (renamed)"}, // shown lower-cased
        {"Kopieren", "Batch mode not recognized (kopieren)"},
    };
    for (const auto& row : refused)
        EXPECT_EQ(ErrorOf([&] { ParseBatchMode(row.text); }), row.error) << row.text;
}

// ---- ApplyFileOperation on a real folder

TEST(FileOperations, ApplyInEveryModeNeverReplacesAnything) {
    using Tree_t = std::map<std::string, std::string>;
    // ok is the expected answer of the call; after is the whole tree expected afterwards, so an
    // extra folder left behind fails the case just as a wrong file would.
    const struct {
        const char* name;
        int mode;
        std::string from, to;
        Tree_t before;
        bool ok;
        Tree_t after;
    } cases[] = {
        {"rename", 0, "a.txt", "b.txt", {{"a.txt", "A"}}, true, {{"b.txt", "A"}}},
        {"rename onto a different file",
         0,
         "a.txt",
         "B.txt",
         {{"a.txt", "A"}, {"B.txt", "B"}},
         false,
         {{"a.txt", "A"}, {"B.txt", "B"}}},
        {"rename onto its own path", 0, "a.txt", "a.txt", {{"a.txt", "A"}}, true, {{"a.txt", "A"}}},
        {"rename of a missing file", 0, "gone.txt", "b.txt", {{"a.txt", "A"}}, false, {{"a.txt", "A"}}},
        {"letter case only, the other name free",
         0,
         "photo.jpg",
         "Photo.jpg",
         {{"photo.jpg", "P"}},
         true,
         {{"Photo.jpg", "P"}}},
        {"letter case only, onto a different file",
         0,
         "photo.jpg",
         "Photo.jpg",
         {{"photo.jpg", "small"}, {"Photo.jpg", "BIG"}},
         false,
         {{"photo.jpg", "small"}, {"Photo.jpg", "BIG"}}},
        {"move into new folders",
         1,
         "a.txt",
         "x/y/a.txt",
         {{"a.txt", "A"}},
         true,
         {{"x", "<dir>"}, {"x/y", "<dir>"}, {"x/y/a.txt", "A"}}},
        {"move onto a different file",
         1,
         "a.txt",
         "x/a.txt",
         {{"a.txt", "A"}, {"x/a.txt", "X"}},
         false,
         {{"a.txt", "A"}, {"x", "<dir>"}, {"x/a.txt", "X"}}},
        {"copy into a new folder",
         2,
         "a.txt",
         "out/a.txt",
         {{"a.txt", "A"}},
         true,
         {{"a.txt", "A"}, {"out", "<dir>"}, {"out/a.txt", "A"}}},
        {"copy onto a different file",
         2,
         "a.txt",
         "out/a.txt",
         {{"a.txt", "A"}, {"out/a.txt", "O"}},
         false,
         {{"a.txt", "A"}, {"out", "<dir>"}, {"out/a.txt", "O"}}},
        {"copy onto itself", 2, "a.txt", "a.txt", {{"a.txt", "A"}}, false, {{"a.txt", "A"}}},
        {"a failed copy leaves no new folder", 2, "gone.txt", "new/gone.txt", {}, false, {}},
        {"a failed rename leaves no new folders, only the one that existed",
         0,
         "gone",
         "My Docs/Sub Folder/gone",
         {{"My Docs/kept.txt", "K"}},
         false,
         {{"My Docs", "<dir>"}, {"My Docs/kept.txt", "K"}}},
        {"a failed move leaves no new folders", 1, "gone", "x/y/z/gone", {}, false, {}},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so nothing one case leaves behind can affect the next.
        TempDir dir;
        for (const auto& [path, content] : c.before)
            dir.WriteFile(path, content);
        EXPECT_EQ(ApplyFileOperation(c.mode, dir / c.from, dir / c.to), c.ok) << c.name;
        EXPECT_EQ(Tree(dir.Path()), c.after) << c.name;
    }
}

// A failed operation says why through errno, whatever step failed; the runner shows it as the item's detail.
TEST(FileOperations, AFailureLeavesTheSystemsReasonInErrno) {
    // One tree serves every case; this only works because each case below fails and so changes
    // nothing.
    TempDir dir;
    dir.WriteFile("a.txt", "A");
    dir.WriteFile("b.txt", "B");
    dir.WriteFile("file", "F");
    dir.MakeDir("folder");
    struct Case {
        const char* Name;
        int Mode;
        const char* From;
        const char* To;
        int Error;
    };
    const Case cases[] = {
        {"missing source", 0, "gone.txt", "new.txt", ENOENT},
        {"missing source of a copy", 2, "gone.txt", "new.txt", ENOENT},
        {"taken target", 0, "a.txt", "b.txt", EEXIST},
        {"taken target of a copy", 2, "a.txt", "b.txt", EEXIST},
        {"a file in the way of the target folder", 1, "a.txt", "file/sub/a.txt", ENOTDIR},
        {"a folder copied", 2, "folder", "copy", EISDIR},
    };
    for (const Case& c : cases) {
        // Cleared first, so a value left by an earlier call cannot pass the check.
        errno = 0;
        EXPECT_FALSE(ApplyFileOperation(c.Mode, dir / c.From, dir / c.To)) << c.Name;
        // strerror prints the reason actually left, which makes a mismatch readable.
        EXPECT_EQ(errno, c.Error) << c.Name << ": " << std::strerror(errno);
    }
}

// The target's folder is made before the mode is looked at, so "sub" exists even though the call
// raised.
TEST(FileOperations, UnknownModeRaisesAfterCreatingTheFolder) {
    TempDir dir;
    const std::string file = dir.WriteFile("a.txt", "A");
    EXPECT_EQ(ErrorOf([&] { ApplyFileOperation(3, file, dir / "sub/a.txt"); }), "Unknown batch mode (3)");
    EXPECT_TRUE(fs::is_directory(dir / "sub"));
    // Undoing checks the mode the same way and raises with the same message.
    EXPECT_EQ(ErrorOf([&] { RevertFileOperation(7, dir / "sub/a.txt", file); }), "Unknown batch mode (7)");
}

// The kernel reads a path up to its first NUL byte: "a\0b" would become "a".
TEST(FileOperations, APathWithANulByteIsRefusedWhole) {
    TempDir dir;
    const std::string file = dir.WriteFile("a.txt", "A");
    // The explicit length 14 keeps the NUL and "evil/a.txt" in the string; built from the bare
    // literal, it would stop at "sub".
    const std::string withNul = dir / std::string("sub\0evil/a.txt", 14);
    for (const int mode : {0, 1, 2}) {
        // Goes through the overload that takes a TFolderHandle, so that form refuses the path too.
        TFolderHandle folder;
        errno = 0;
        EXPECT_FALSE(ApplyFileOperation(mode, file, withNul, folder)) << mode;
        EXPECT_EQ(errno, EINVAL) << mode;
        // Here the NUL sits in the file name rather than in a folder name.
        EXPECT_FALSE(ApplyFileOperation(mode, file, dir / std::string("b\0.txt", 6))) << mode;
        EXPECT_FALSE(RevertFileOperation(mode, withNul, file)) << mode;
    }
    // Only the original file is left: no "sub" folder was made for any mode.
    EXPECT_EQ(Tree(dir.Path()), (std::map<std::string, std::string>{{"a.txt", "A"}}));
}

TEST(FileOperations, FoldersAreRenamedButNeverReplaceAFolder) {
    TempDir dir;
    dir.WriteFile("photos/1.jpg", "1");
    dir.MakeDir("empty");
    // A plain rename would silently replace the empty folder.
    EXPECT_FALSE(ApplyFileOperation(0, dir / "photos", dir / "empty"));
    // A whole folder moves with its contents, and the missing "sorted" is created on the way.
    EXPECT_TRUE(ApplyFileOperation(1, dir / "photos", dir / "sorted/2024"));
    EXPECT_EQ(Tree(dir.Path()),
              (std::map<std::string, std::string>{
                  {"empty", "<dir>"}, {"sorted", "<dir>"}, {"sorted/2024", "<dir>"}, {"sorted/2024/1.jpg", "1"}}));
}

// On a case-insensitive file system photo.jpg and Photo.jpg are one entry; two hard links behave the same way
// here and show that the detour through a free name puts the entry back when the target is really taken.
TEST(FileOperations, TwoNamesOfOneFileAreNeitherMergedNorLost) {
    TempDir dir;
    const std::string lower = dir.WriteFile("photo.jpg", "P");
    const std::string upper = dir / "Photo.jpg";
    // Two hard links give two names for one inode, standing in for the two spellings of one entry.
    ASSERT_EQ(::link(lower.c_str(), upper.c_str()), 0);
    // rename(2) between two links of one file does nothing and reports success, so the false
    // answer here shows the taken target was noticed.
    EXPECT_FALSE(ApplyFileOperation(0, lower, upper));
    EXPECT_EQ(Tree(dir.Path()), (std::map<std::string, std::string>{{"photo.jpg", "P"}, {"Photo.jpg", "P"}}));
    // Still one file under both names: the detour neither split the names into separate files nor
    // removed one of them.
    EXPECT_EQ(InodeOf(lower), InodeOf(upper));
}

// ---- Undoing one operation

TEST(FileOperations, RevertPutsEveryModeBack) {
    using Tree_t = std::map<std::string, std::string>;
    // current is where the entry is now and old is where the operation found it; undoing a copy
    // removes current rather than moving it.
    const struct {
        const char* name;
        int mode;
        std::string current, old;
        Tree_t before;
        bool ok;
        Tree_t after;
    } cases[] = {
        {"rename back", 0, "b.txt", "a.txt", {{"b.txt", "A"}}, true, {{"a.txt", "A"}}},
        {"move back into a folder removed since",
         1,
         "x/a.txt",
         "gone/a.txt",
         {{"x/a.txt", "A"}},
         true,
         {{"x", "<dir>"}, {"gone", "<dir>"}, {"gone/a.txt", "A"}}},
        {"never over a file that appeared at the old path",
         0,
         "b.txt",
         "a.txt",
         {{"b.txt", "A"}, {"a.txt", "new"}},
         false,
         {{"b.txt", "A"}, {"a.txt", "new"}}},
        {"copy removed while the original is there",
         2,
         "out/a.txt",
         "a.txt",
         {{"a.txt", "A"}, {"out/a.txt", "A"}},
         true,
         {{"a.txt", "A"}, {"out", "<dir>"}}},
        {"copy kept once the original is gone",
         2,
         "out/a.txt",
         "a.txt",
         {{"out/a.txt", "A"}},
         false,
         {{"out", "<dir>"}, {"out/a.txt", "A"}}},
        {"copy kept when a folder stands at the old path",
         2,
         "out/a.txt",
         "a.txt",
         {{"out/a.txt", "A"}, {"a.txt/inner", "I"}},
         false,
         {{"out", "<dir>"}, {"out/a.txt", "A"}, {"a.txt", "<dir>"}, {"a.txt/inner", "I"}}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        for (const auto& [path, content] : c.before)
            dir.WriteFile(path, content);
        // The arguments come in the order current, then old, the reverse of ApplyFileOperation's.
        EXPECT_EQ(RevertFileOperation(c.mode, dir / c.current, dir / c.old), c.ok) << c.name;
        EXPECT_EQ(Tree(dir.Path()), c.after) << c.name;
    }
}

TEST(FileOperations, RevertOfACopyNeverDeletesTheOriginalUnderASecondName) {
    TempDir dir;
    const std::string original = dir.WriteFile("a.txt", "A");
    // b.txt is a second name of the original, not a separate copy.
    ASSERT_EQ(::link(original.c_str(), (dir / "b.txt").c_str()), 0);
    // Removing b.txt as "the copy" would remove the original's data under another name, so the
    // undo refuses.
    EXPECT_FALSE(RevertFileOperation(2, dir / "b.txt", original));
    EXPECT_TRUE(fs::exists(dir / "b.txt"));
}

// ---- Across file systems: /dev/shm is a tmpfs, the test folders live on the disk.

class FileOperationsAcrossFileSystems : public testing::Test {
protected:
    void SetUp() override {
        // WhyNotAcross gives an empty text when the two folders sit on different file systems; any
        // other text is shown as the reason for skipping.
        if (const std::string why = shm_.WhyNotAcross(disk_.Path()); !why.empty()) GTEST_SKIP() << why;
    }
    std::string Shm(const std::string& relative) const { return shm_ / relative; }
    std::string WriteShm(const std::string& relative, const std::string& content) const {
        // Parent folders are made first, since ofstream cannot create them; binary mode keeps the
        // content byte for byte.
        fs::create_directories(fs::path(Shm(relative)).parent_path());
        std::ofstream(Shm(relative), std::ios::binary) << content;
        return Shm(relative);
    }

    // Declared before shm_, so the disk folder exists by the time shm_ is built.
    TempDir disk_;
    qorv::test::OtherFileSystemFolder shm_{"qorv-fileops"};
};

TEST_F(FileOperationsAcrossFileSystems, AFileIsCopiedWithItsTimesThenItsSourceRemoved) {
    const std::string source = WriteShm("a.txt", "payload");
    FileTimes times;
    ASSERT_TRUE(TPlatformUtils::GetFileTimes(source, times));
    // Only the modification time, the last argument, is checked after the move.
    TPlatformUtils::SetFileTimes(source, times.Created, EncodeDate(2021, 2, 3), EncodeDate(2020, 5, 6));
    // Confirms the cross-file-system path is taken; the target folder does not exist yet.
    EXPECT_FALSE(IsSameDrive(source, disk_ / "new/deeper/a.txt"));

    const std::string target = disk_ / "new/a.txt";
    ASSERT_TRUE(ApplyFileOperation(1, source, target));
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(ReadWholeFile(target), "payload");
    FileTimes moved;
    ASSERT_TRUE(TPlatformUtils::GetFileTimes(target, moved));
    // The copy took the source's modification time rather than the time it was written.
    EXPECT_DOUBLE_EQ(moved.Modified, EncodeDate(2020, 5, 6));

    // And back again, by undoing the move.
    ASSERT_TRUE(RevertFileOperation(1, target, source));
    EXPECT_EQ(ReadWholeFile(source), "payload");
    EXPECT_FALSE(fs::exists(target));
}

// The copy is made under a hidden temporary name and renamed into place; what a killed earlier move left there
// goes with the first move into the folder, while anything else stays.
TEST_F(FileOperationsAcrossFileSystems, AMoveLeavesNoPartialCopyAndRemovesAbandonedOnes) {
    // The name with a suffix after ".qorv-partial" is removed by the move; the bare one is
    // expected to survive.
    disk_.WriteFile("new/.a.txt.qorv-partial-K1lled", "half");
    disk_.WriteFile("new/.a.txt.qorv-partial", "not ours");
    // One MiB (1 << 20 = 1048576 bytes), large enough that the data is not written in one small
    // piece.
    const std::string source = WriteShm("a.txt", std::string(1 << 20, 'p'));
    ASSERT_TRUE(ApplyFileOperation(1, source, disk_ / "new/a.txt"));
    // A copy back to tmpfs, so the hidden temporary name is also tested in the other direction.
    ASSERT_TRUE(ApplyFileOperation(2, disk_ / "new/a.txt", Shm("b.txt")));
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(disk_ / "new"))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"a.txt", ".a.txt.qorv-partial"}));
    EXPECT_EQ(ReadWholeFile(Shm("b.txt")), std::string(1 << 20, 'p'));
    // Exactly one entry in the tmpfs folder: a.txt has left and b.txt stands alone, with no
    // temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(shm_.Path()), fs::directory_iterator()), 1);
}

TEST_F(FileOperationsAcrossFileSystems, ATakenTargetLeavesBothFiles) {
    const std::string source = WriteShm("a.txt", "mine");
    const std::string target = disk_.WriteFile("a.txt", "theirs");
    // A move between file systems refuses a taken target just as a rename does.
    EXPECT_FALSE(ApplyFileOperation(1, source, target));
    EXPECT_EQ(ReadWholeFile(source), "mine");
    EXPECT_EQ(ReadWholeFile(target), "theirs");
}

// Root may remove files from read-only folders, so the move runs as an ordinary user (nobody, where the tests run as
// root), from a folder it may read but not change into one it may write, both reachable by every user.
TEST_F(FileOperationsAcrossFileSystems, ASourceThatCannotBeRemovedLeavesNoCopy) {
    const std::string source = WriteShm("locked/a.txt", "A");
    const TempDir open(fs::temp_directory_path());
    const std::string target = open.MakeDir("target") + "/a.txt";
    // Each folder on the way becomes readable and enterable by every user, so the ordinary user
    // can reach the source.
    for (const std::string& folder : {shm_.Path(), Shm("locked"), open.Path()})
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(source, fs::perms::others_read | fs::perms::group_read, fs::perm_options::add);
    // The target folder is open to every user, so only removing the source can fail.
    fs::permissions(open / "target", fs::perms::all);
    ::chmod(Shm("locked").c_str(), 0555);
    const std::optional<std::string> answer = qorv::test::AnswerAsOrdinaryUser([&source, &target] {
        // The answer travels back as text because the work runs as another user.
        return ApplyFileOperation(1, source, target) ? std::string("moved") : std::string(std::strerror(errno));
    });
    ::chmod(Shm("locked").c_str(), 0755);
    ASSERT_TRUE(answer) << "the move could not be run as an ordinary user";
    // EACCES from the source's removal, after the copy had succeeded.
    EXPECT_EQ(*answer, "Permission denied");
    EXPECT_EQ(ReadWholeFile(source), "A");
    // The finished copy was taken away again, so the file exists only at its source.
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(FileOperationsAcrossFileSystems, ASymbolicLinkStaysALink) {
    const std::string link = Shm("link");
    // The link points nowhere that exists; its text is what must survive the move.
    ASSERT_EQ(::symlink("../somewhere/else", link.c_str()), 0);
    ASSERT_TRUE(ApplyFileOperation(1, link, disk_ / "link"));
    EXPECT_FALSE(fs::is_symlink(link));
    // The link text is kept as written, relative and unresolved, not the content it would point
    // to.
    EXPECT_EQ(fs::read_symlink(disk_ / "link"), "../somewhere/else");
}

TEST_F(FileOperationsAcrossFileSystems, AFolderIsRefused) {
    WriteShm("folder/inner.txt", "I");
    EXPECT_FALSE(IsSameDrive(Shm("folder"), disk_ / "folder"));
    // Moving a folder between file systems is refused, and its contents stay where they were.
    EXPECT_FALSE(ApplyFileOperation(1, Shm("folder"), disk_ / "folder"));
    EXPECT_EQ(ReadWholeFile(Shm("folder/inner.txt")), "I");
    EXPECT_FALSE(fs::exists(disk_ / "folder"));
}
