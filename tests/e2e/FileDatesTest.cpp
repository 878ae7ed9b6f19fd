// Dates a run sets, on the file systems they land on: what the test run shows for each item is what the real run
// does, for folders as for files, for dates before 1900 and for dates past what a file system stores.
#include "QorvcFixture.h"

#include "tests/support/MediaTools.h"
#include "tests/support/OtherFileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace qorv::e2e {
namespace {

namespace fs = std::filesystem;
using QorvcFileDatesTest = QorvcTest;

constexpr long kExt4Magic = 0xEF53;
constexpr long kTmpfsMagic = 0x01021994;

long FileSystemMagicOf(const std::string& path) {
    struct statfs info {};
    return ::statfs(path.c_str(), &info) == 0 ? static_cast<long>(info.f_type) : 0;
}

// A list with a New Name "<Name>_x" and a Timestamp method that sets the modification time to year-01-02 00:00;
// extraKeys are further top-level members.
std::string RenameAndRedateList(int year, const std::string& extraKeys = {}) {
    return R"({"type": "preset", )" + extraKeys + R"("methods": [{"methodname": "newname", "mask": "<Name>_x"},
        {"methodname": "timestamp", "applyto": "modified", "change": "absolute", "year": )" +
           std::to_string(year) + R"(, "month": 1, "day": 2, "hour": 0, "minute": 0, "second": 0}]})";
}

// The local year of an entry's modification time (following links); 0 when it cannot be read.
int ModifiedYear(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    std::tm local{};
    const std::time_t seconds = info.st_mtim.tv_sec;
    if (!::localtime_r(&seconds, &local)) return 0;
    return local.tm_year + 1900;
}

std::time_t ModifiedSeconds(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mtim.tv_sec : 0;
}

// Before 1900 a date is a day count below 0, which a folder's time once took as "leave unchanged": it was shown
// as done and never written. A folder now goes as a file goes: ext4 cannot hold the year 1800 and both runs say
// so, tmpfs holds it and gets it.
TEST_F(QorvcFileDatesTest, DatesBefore1900AreWrittenToFoldersAsToFilesOrRefusedInBothRuns) {
    const test::OtherFileSystemFolder tmpfs("qorv-dates");
    if (FileSystemMagicOf(Work()) != kExt4Magic) GTEST_SKIP() << "the test folder is not on ext4";
    if (FileSystemMagicOf(tmpfs.Path()) != kTmpfsMagic) GTEST_SKIP() << "no tmpfs at /dev/shm";
    Write("list.qorv", RenameAndRedateList(1800));
    struct TCase {
        const char* Label;
        std::string Base; // the folder that holds the item
        bool Folder;
        bool Stored;
    };
    const std::vector<TCase> cases = {
        {"folder on ext4", WorkPath("ext4"), true, false},
        {"file on ext4", WorkPath("ext4"), false, false},
        {"folder on tmpfs", tmpfs / "tmpfs", true, true},
        {"file on tmpfs", tmpfs / "tmpfs", false, true},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Label);
        fs::remove_all(test.Base);
        fs::create_directories(test.Base + "/item");
        const std::string item = test.Folder ? test.Base + "/item" : test.Base + "/item/f.txt";
        if (!test.Folder) std::ofstream(item) << "F";
        const std::string renamed = test.Folder ? test.Base + "/item_x" : test.Base + "/item/f_x.txt";
        const std::time_t before = ModifiedSeconds(item);
        const std::vector<std::string> arguments = {"-e", "list.qorv",
                                                    "-p", test.Folder ? test.Base : test.Base + "/item",
                                                    "-t", test.Folder ? "folders" : "files"};
        std::vector<std::string> previewArguments = arguments;
        previewArguments.insert(previewArguments.begin(), "-v");
        const RunResult preview = Run(previewArguments);
        const RunResult real = Run(arguments);
        EXPECT_EQ(ResultLines(real.Out), ResultLines(preview.Out));
        const std::string status = test.Stored ? "OK" : "Unknown error: the file system cannot store this date";
        EXPECT_EQ(ResultLines(real.Out), "Result: " + status + ", \"" + item + "\" -> \"" + renamed + "\"\n");
        EXPECT_EQ(preview.ExitCode, test.Stored ? 0 : 3) << preview.Out;
        EXPECT_EQ(real.ExitCode, test.Stored ? 0 : 3) << real.Out;
        if (test.Stored) {
            EXPECT_EQ(ModifiedYear(renamed), 1800);
        } else {
            EXPECT_TRUE(fs::exists(item));
            EXPECT_EQ(ModifiedSeconds(item), before);
        }
    }
    // Every real run has its job; those of the refused items have no entry.
    std::size_t entries = 0;
    for (const auto& job : UndoJobs())
        entries += job["files"].size();
    EXPECT_EQ(UndoJobs().size(), cases.size());
    EXPECT_EQ(entries, 2u);
}

// The times are written where the entry ends up: before its rename or move (a move to another file system takes
// them along), on the copy in copy mode. Where that file system is known not to hold them, both runs refuse the
// item and nothing is touched; a move from tmpfs to ext4 once set 1800 on the source and then silently lost it
// in the copy.
TEST_F(QorvcFileDatesTest, ADateIsCheckedAgainstTheFileSystemTheEntryEndsUpOn) {
    const test::OtherFileSystemFolder tmpfs("qorv-dates");
    if (FileSystemMagicOf(Work()) != kExt4Magic) GTEST_SKIP() << "the test folder is not on ext4";
    if (FileSystemMagicOf(tmpfs.Path()) != kTmpfsMagic) GTEST_SKIP() << "no tmpfs at /dev/shm";
    struct TCase {
        const char* Label;
        const char* Mode;           // "" for a rename
        std::string Source, Target; // folders; no target for a rename
        int Year;
        bool Stored;
    };
    const std::vector<TCase> cases = {
        {"2500 on ext4", "", WorkPath("docs"), "", 2500, false},
        {"1800 moved from tmpfs to ext4", "move", tmpfs / "docs", WorkPath("out"), 1800, false},
        {"1800 copied from tmpfs to ext4", "copy", tmpfs / "docs", WorkPath("out"), 1800, false},
        {"1800 copied from ext4 to tmpfs", "copy", WorkPath("docs"), tmpfs / "out", 1800, true},
        {"2400 on ext4", "", WorkPath("docs"), "", 2400, true},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Label);
        for (const std::string& folder : {test.Source, test.Target})
            if (!folder.empty()) fs::remove_all(folder);
        fs::remove_all(DataFolder());
        fs::create_directories(test.Source);
        const std::string source = test.Source + "/f.txt";
        std::ofstream(source) << "F";
        const std::time_t before = ModifiedSeconds(source);
        const std::string target = (test.Target.empty() ? test.Source : test.Target) + "/f_x.txt";
        const std::string mode = *test.Mode ? std::string(R"("batchmode": ")") + test.Mode + R"(", "outputfolder": ")" +
                                                  test.Target + R"(", )"
                                            : std::string();
        Write("list.qorv", RenameAndRedateList(test.Year, mode));

        const RunResult preview = Run({"-v", "-e", "list.qorv", "-f", source});
        const RunResult real = Run({"-e", "list.qorv", "-f", source});
        EXPECT_EQ(ResultLines(real.Out), ResultLines(preview.Out));
        const std::string status = test.Stored ? "OK" : "Unknown error: the file system cannot store this date";
        EXPECT_EQ(ResultLines(real.Out), "Result: " + status + ", \"" + source + "\" -> \"" + target + "\"\n");
        EXPECT_EQ(real.ExitCode, test.Stored ? 0 : 3) << real.Out;
        EXPECT_EQ(fs::exists(target), test.Stored);
        if (test.Stored) {
            EXPECT_EQ(ModifiedYear(target), test.Year);
        }
        // Only a move takes the source away; the original of a copy keeps its times.
        if (!test.Stored || std::string(test.Mode) == "copy") {
            EXPECT_EQ(ModifiedSeconds(source), before);
        }
        ASSERT_EQ(UndoJobs().size(), 1u);
        EXPECT_EQ(UndoJobs()[0]["files"].size(), test.Stored ? 1u : 0u);
    }
}

// An ext4 made with 128-byte inodes (mkfs.ext4 -I 128, still found on old or small disks) has no room for the
// extra time bits and stores 1901 to 2038 only; such an inode has no birth time either, which is how the run
// tells it from the common large inode without reading the superblock. Made in a file and mounted through a loop
// device, so only as root and where the kernel lets this process mount.
TEST_F(QorvcFileDatesTest, AnExt4WithSmallInodesHoldsDatesUpTo2038) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    const std::string image = WorkPath("small-inodes.img"), mountPoint = MakeDir("mnt");
    if (::truncate(Write("small-inodes.img", "").c_str(), 16 << 20) != 0 ||
        test::RunTool("mkfs.ext4", {"-q", "-F", "-I", "128", image}).ExitCode != 0 ||
        test::RunTool("mount", {"-o", "loop", image, mountPoint}).ExitCode != 0)
        GTEST_SKIP() << "an ext4 image cannot be made or mounted here";
    struct TUnmount {
        std::string Path;
        ~TUnmount() { test::RunTool("umount", {Path}); }
    } unmount{mountPoint};
    ASSERT_EQ(FileSystemMagicOf(mountPoint), kExt4Magic);
    for (const int year : {2100, 2030}) {
        SCOPED_TRACE(year);
        const bool stored = year < 2038;
        const std::string source = mountPoint + "/" + std::to_string(year) + ".txt";
        std::ofstream(source) << "F";
        const std::string target = mountPoint + "/" + std::to_string(year) + "_x.txt";
        Write("list.qorv", RenameAndRedateList(year));
        const RunResult preview = Run({"-v", "-e", "list.qorv", "-f", source});
        const RunResult real = Run({"-e", "list.qorv", "-f", source});
        EXPECT_EQ(ResultLines(real.Out), ResultLines(preview.Out));
        const std::string status = stored ? "OK" : "Unknown error: the file system cannot store this date";
        EXPECT_EQ(ResultLines(real.Out), "Result: " + status + ", \"" + source + "\" -> \"" + target + "\"\n");
        EXPECT_EQ(fs::exists(target), stored);
        if (stored) {
            EXPECT_EQ(ModifiedYear(target), year);
        }
    }
}

} // namespace
} // namespace qorv::e2e
