/*
 * Tests TPlatformUtils on real files in a fresh TempDir per test: the monotonic tick count,
 * CopyFileNoOverwrite (content, times and mode kept, an existing target left alone, no partial or
 * hidden leftovers on failure), the hidden partial-copy naming rule and the clean-up of abandoned
 * copies, setting times under a fixed time zone, the error text for missing paths, and moving
 * files and folders to the trash. Times are compared as EncodeDate values, and each failing call
 * is expected to raise EPlatformError or return false with errno set.
 */
#include "platform/PlatformUtils.h"

#include "support/ScopedTimeZone.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qorv;
using qorv::test::TempDir;

namespace fs = std::filesystem;

TEST(PlatformUtils, TickCountNeverGoesBack) {
    // Two reads in a row: the second may equal the first but must never be smaller.
    const auto first = TPlatformUtils::TickCount();
    EXPECT_GE(TPlatformUtils::TickCount(), first);
}

TEST(PlatformUtils, CopyNeverOverwritesAndKeepsTimesAndMode) {
    TempDir dir;
    // Three MiB of 'x' followed by "end", so a copy that stops early or loses its tail fails the
    // content comparison below.
    const std::string source = dir.WriteFile("a.txt", std::string(3 << 20, 'x') + "end");
    const std::string taken = dir.WriteFile("taken.txt", "keep me");
    chmod(source.c_str(), 0640);
    FileTimes original;
    ASSERT_TRUE(TPlatformUtils::GetFileTimes(source, original));
    // The creation time is passed back unchanged; the third argument is the access time and the
    // fourth the modified time, which the copy must carry over.
    TPlatformUtils::SetFileTimes(source, original.Created, EncodeDate(2020, 1, 2), EncodeDate(2019, 3, 4));

    // The target already exists, so the copy is refused and "keep me" must survive.
    EXPECT_FALSE(TPlatformUtils::CopyFileNoOverwrite(source, taken));
    EXPECT_EQ(test::ReadWholeFile(taken), "keep me");

    const std::string copy = dir / "copy.txt";
    ASSERT_TRUE(TPlatformUtils::CopyFileNoOverwrite(source, copy));
    EXPECT_EQ(test::ReadWholeFile(copy), test::ReadWholeFile(source));
    FileTimes copied;
    ASSERT_TRUE(TPlatformUtils::GetFileTimes(copy, copied));
    EXPECT_DOUBLE_EQ(copied.Modified, EncodeDate(2019, 3, 4));
    // The 0640 mode given to the source must reach the copy.
    struct stat st {};
    ASSERT_EQ(stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(PlatformUtils, FailedCopyLeavesNoPartialTarget) {
    TempDir dir;
    // A missing source and, below, a folder as source both fail without leaving "out" behind.
    EXPECT_FALSE(TPlatformUtils::CopyFileNoOverwrite(dir / "missing", dir / "out"));
    EXPECT_FALSE(fs::exists(dir / "out"));
    dir.MakeDir("folder");
    EXPECT_FALSE(TPlatformUtils::CopyFileNoOverwrite(dir / "folder", dir / "out"));
    EXPECT_FALSE(fs::exists(dir / "out"));
}

// A pipe opened without O_NONBLOCK would wait for a writer for ever.
TEST(PlatformUtils, CopyRefusesAPipeAndLeavesTheFolderAsItWas) {
    TempDir dir;
    const std::string pipe = dir / "pipe.txt";
    // A FIFO as source must be refused with EINVAL instead of blocking.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(TPlatformUtils::CopyFileNoOverwrite(pipe, dir / "out.txt"));
    EXPECT_EQ(errno, EINVAL);
    const std::string source = dir.WriteFile("a.txt", "A");
    dir.WriteFile("taken.txt", "T");
    EXPECT_FALSE(TPlatformUtils::CopyFileNoOverwrite(source, dir / "taken.txt"));
    ASSERT_TRUE(TPlatformUtils::CopyFileNoOverwrite(source, dir / "b.txt"));
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        names.insert(entry.path().filename().string());
    // Only the four visible names remain, so neither the refused copies nor the successful one
    // left a hidden partial file.
    EXPECT_EQ(names, (std::set<std::string>{"a.txt", "b.txt", "pipe.txt", "taken.txt"}));
}

// A folder made append-only after a run was checked (by root, on a file system with the attribute) takes the
// hidden partial copy but neither its renaming nor its removal: the copy is refused before anything is written.
TEST(PlatformUtils, CopyIntoAnAppendOnlyFolderIsRefusedBeforeAnythingIsWritten) {
    TempDir dir;
    const std::string source = dir.WriteFile("a.txt", "A");
    const std::string folder = dir.MakeDir("kept");
    // Setting the append-only attribute needs root and a supporting file system; otherwise the
    // test is skipped.
    if (std::system(("chattr +a '" + folder + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "chattr cannot set attributes here (it takes root and a file system that has them)";
    const bool copied = TPlatformUtils::CopyFileNoOverwrite(source, folder + "/b.txt");
    // errno is saved at once, before the next std::system call can change it.
    const int error = errno;
    const bool empty = fs::is_empty(folder);
    // The attribute is removed before any expectation so the folder can still be deleted; the
    // command's result is ignored.
    [[maybe_unused]] const int unlocked = std::system(("chattr -a '" + folder + "' 2>/dev/null").c_str());
    EXPECT_FALSE(copied);
    EXPECT_EQ(error, EPERM);
    EXPECT_TRUE(empty) << "not even a hidden file";
}

// A partial name is a leading dot, a non-empty name, ".qorv-partial-" and exactly six characters
// with no dot among them; each false case breaks one of these.
TEST(PlatformUtils, PartialCopyNames) {
    const struct {
        const char* Name;
        bool Partial;
    } cases[] = {
        {".a.txt.qorv-partial-Ab3xZ9", true},      {".a.qorv-partial-000000", true},
        {"a.txt.qorv-partial-Ab3xZ9", false},  // not hidden
        {".a.txt.qorv-partial-Ab3xZ", false},  // five random characters
        {".a.txt.qorv-partial-Ab3x.9", false}, // a dot among them
        {"..qorv-partial-Ab3xZ9", false},      // no name
        {".a.txt.qorv-partial-Ab3xZ9.jpg", false}, {".a.txt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TPlatformUtils::IsPartialCopyName(c.Name), c.Partial) << c.Name;
}

// Only what is clearly a partial copy nobody is writing goes: a copy under way holds its lock, and an entry of
// another kind or with another name is never ours.
TEST(PlatformUtils, OnlyAbandonedPartialCopiesAreRemoved) {
    TempDir dir;
    dir.WriteFile(".a.txt.qorv-partial-Ab3xZ9", "abandoned");
    const std::string live = dir.WriteFile(".b.txt.qorv-partial-Qw12er", "being written");
    dir.WriteFile(".c.txt.qorv-partial-Ab3xZ", "other name");
    dir.WriteFile("d.txt", "plain");
    dir.MakeDir(".e.qorv-partial-Folder");
    ASSERT_EQ(symlink("d.txt", (dir / ".f.qorv-partial-Link00").c_str()), 0);
    // An exclusive flock on the file makes it look like a copy under way, which clean-up must
    // skip.
    const int writer = open(live.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(flock(writer, LOCK_EX), 0);

    // The folder is given with a trailing slash.
    TPlatformUtils::RemoveAbandonedPartialCopies(dir.Path() + "/");
    close(writer);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        names.insert(entry.path().filename().string());
    // Only ".a.txt.qorv-partial-Ab3xZ9" goes: the locked file, the five-character name, the plain
    // file, the folder and the symlink all stay.
    EXPECT_EQ(names, (std::set<std::string>{".b.txt.qorv-partial-Qw12er", ".c.txt.qorv-partial-Ab3xZ", "d.txt",
                                            ".e.qorv-partial-Folder", ".f.qorv-partial-Link00"}));
}

TEST(PlatformUtils, SummerTimeSetInAnySeasonIsStoredWithTheSummerOffset) {
    // Berlin is UTC+2 in July, so 14:00 local on 1 July 2021 is 12:00 UTC, 1625140800 seconds.
    test::ScopedTimeZone berlin("Europe/Berlin");
    TempDir dir;
    const std::string file = dir.WriteFile("f");
    FileTimes before;
    ASSERT_TRUE(TPlatformUtils::GetFileTimes(file, before));
    TPlatformUtils::SetFileTimes(file, before.Created, EncodeDateTime({2021, 7, 1, 14, 0, 0, 0}),
                                 EncodeDateTime({2021, 7, 1, 14, 0, 0, 0}));
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1625140800); // 12:00 UTC
}

TEST(PlatformUtils, PathTimesLeaveUnsetAndAccessTimesAlone) {
    TempDir dir;
    const std::string folder = dir.MakeDir("sub");
    FileTimes before;
    ASSERT_TRUE(TPlatformUtils::GetFileTimes(folder, before));
    // A creation time of 0 means leave it unset; only the modified time changes and the access
    // time must stay as it was.
    TPlatformUtils::SetPathTimes(folder, 0, EncodeDate(2018, 5, 6));
    FileTimes after;
    ASSERT_TRUE(TPlatformUtils::GetFileTimes(folder, after));
    EXPECT_DOUBLE_EQ(after.Modified, EncodeDate(2018, 5, 6));
    EXPECT_DOUBLE_EQ(after.Accessed, before.Accessed);
}

TEST(PlatformUtils, CreationTimeCannotBeChangedAndSaysSo) {
    TempDir dir;
    const std::string file = dir.WriteFile("f");
    FileTimes before;
    ASSERT_TRUE(TPlatformUtils::GetFileTimes(file, before));
    try {
        // Asking for a new creation time must raise "Could not change timestamp" rather than
        // report success.
        TPlatformUtils::SetFileTimes(file, EncodeDate(2001, 1, 1), before.Accessed, EncodeDate(2002, 2, 2));
        FAIL() << "a new creation time was reported as set";
    } catch (const EPlatformError& e) {
        EXPECT_STREQ(e.what(), "Could not change timestamp");
    }
    FileTimes after;
    ASSERT_TRUE(TPlatformUtils::GetFileTimes(file, after));
    // The modified time asked for in the same call must not have been applied before the error.
    EXPECT_DOUBLE_EQ(after.Modified, before.Modified); // nothing half-done
    // SetPathTimes refuses a creation time the same way, with a modified time of 0 left unset.
    EXPECT_THROW(TPlatformUtils::SetPathTimes(file, EncodeDate(2001, 1, 1), 0), EPlatformError);
}

TEST(PlatformUtils, MissingPathsRaiseTheirMessages) {
    TempDir dir;
    const std::string missing = dir / "gone";
    struct Case {
        // A plain function pointer, so each case's lambda must capture nothing.
        void (*call)(const std::string&);
        std::string message;
    };
    // Only the trash message names the path; the two time setters use fixed texts.
    const Case cases[] = {
        {[](const std::string& p) { TPlatformUtils::SetFileTimes(p, 1, 1, 1); }, "Could not open file"},
        {[](const std::string& p) { TPlatformUtils::SetPathTimes(p, 0, 1); }, "Could not open path"},
        {[](const std::string& p) { TPlatformUtils::MoveToRecycleBin(p); },
         "File or directory does not exist: " + missing},
    };
    for (const auto& c : cases) {
        try {
            c.call(missing);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const EPlatformError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST(PlatformUtils, TrashTakesFilesAndFoldersWithContents) {
    TempDir dir;
    const std::string file = dir.WriteFile("old.txt", "x");
    dir.WriteFile("tree/inner/a.txt", "a");
    TPlatformUtils::MoveToRecycleBin(file);
    TPlatformUtils::MoveToRecycleBin(dir / "tree");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(dir / "tree"));
    // The trash is looked up under XDG_DATA_HOME, and a moved folder keeps its nested contents.
    const std::string trash = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files";
    EXPECT_TRUE(fs::exists(trash + "/old.txt"));
    EXPECT_TRUE(fs::exists(trash + "/tree/inner/a.txt"));
}
