#include "platform/JournalFile.h"
#include "platform/ReplacementFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qorv;
using qorv::test::TempDir;

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kJournalTestMaxBytes = std::int64_t(1) << 30;

bool MappedHere(const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    return text.find(path) != std::string::npos;
}

// A child that keeps a copy of this process's mappings and no descriptor at all, until it is killed. Returns once
// the child has closed the descriptors it inherited (the writer's lock among them): the end of file on a pipe whose
// writing end only the child still holds says so, however late the child gets to run.
pid_t ForkMappingHolder() {
    int closed[2];
    if (::pipe2(closed, O_CLOEXEC) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close_range(0, ~0U, 0);
        for (;;)
            ::pause();
    }
    ::close(closed[1]);
    char byte = 0;
    if (child > 0)
        while (::read(closed[0], &byte, 1) < 0 && errno == EINTR) {
        }
    ::close(closed[0]);
    return child;
}

void EndChild(pid_t child) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

// A process number that no process has: that of a child already reaped.
pid_t GonePid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace

// The writer's lock must end with its descriptors. A shared mapping of the file holds the description it was made
// from for as long as the address space lives, and that can outlast the process (here a child holds a copy of the
// mapping, as anything that still holds a dead process's address space would): a lock on that description made a
// run killed a moment ago look alive to the job list.
TEST(JournalFile, TheLockEndsWithTheWriterWhileItsMappingLivesOn) {
    TempDir dir;
    const std::string path = dir / "1700000000.json.journal";
    pid_t holder = -1;
    {
        TJournalFile writer;
        ASSERT_TRUE(writer.Create(path, "first\n", kJournalTestMaxBytes));
        ASSERT_TRUE(writer.Append("second\n"));
        if (!MappedHere(path)) GTEST_SKIP() << "the file system here takes no reservation, so nothing is mapped";
        holder = ForkMappingHolder();
        ASSERT_GT(holder, 0);
        TJournalFile reader;
        EXPECT_FALSE(reader.OpenAbandoned(path));
        EXPECT_EQ(reader.Error(), EWOULDBLOCK) << "a live writer holds its lock";
    } // gone without removing its file, as a killed writer goes
    TJournalFile reader;
    const bool opened = reader.OpenAbandoned(path);
    const int error = reader.Error();
    EndChild(holder);
    ASSERT_TRUE(opened) << "still locked: " << std::strerror(error);
    EXPECT_EQ(reader.ReadUpToFirstZero(kJournalTestMaxBytes), "first\nsecond\n");
}

// Each reason a file named like a journal cannot be taken up is told apart, and nothing that is not a regular file
// stalls the reader.
TEST(JournalFile, OpenAbandonedTellsWhyNot) {
    TempDir dir;
    TJournalFile live;
    ASSERT_TRUE(live.Create(dir / "live.journal", "x\n", kJournalTestMaxBytes));
    dir.MakeDir("folder.journal");
    ASSERT_EQ(::mkfifo((dir / "pipe.journal").c_str(), 0600), 0);
    fs::create_symlink("loop.journal", dir / "loop.journal");
    for (const auto& [name, error] : {std::pair{"live.journal", EWOULDBLOCK},
                                      {"folder.journal", EISDIR},
                                      {"pipe.journal", EINVAL},
                                      {"loop.journal", ELOOP},
                                      {"none.journal", ENOENT}}) {
        TJournalFile reader;
        EXPECT_FALSE(reader.OpenAbandoned(dir / name)) << name;
        EXPECT_EQ(reader.Error(), error) << name << ": " << std::strerror(reader.Error());
    }
}

// A writer killed between creating its file and writing the first bytes leaves an empty file, which records
// nothing: it goes. One with bytes stays, and so does an empty one a live writer holds.
TEST(JournalFile, OnlyAnEmptyAbandonedFileIsRemoved) {
    TempDir dir;
    const std::string empty = dir.WriteFile("empty.journal");
    const std::string written = dir.WriteFile("written.journal", "{}\n");
    TJournalFile reader;
    ASSERT_TRUE(reader.OpenAbandoned(written));
    EXPECT_FALSE(reader.RemoveIfEmpty());
    ASSERT_TRUE(reader.OpenAbandoned(empty));
    EXPECT_TRUE(reader.RemoveIfEmpty());
    EXPECT_FALSE(fs::exists(empty));
    EXPECT_TRUE(fs::exists(written));
}

// A save whose process died leaves its new file beside the target; once that process is gone the file is removed.
// A live process's file is being written, and other names are not ours.
TEST(ReplacementFile, LeftoversOfProcessesThatAreGoneAreRemoved) {
    TempDir dir;
    const std::string gone = std::to_string(GonePid());
    const std::string live = std::to_string(::getppid());
    for (const std::string& name : {"1.json.tmp" + gone + "-0", "2.json.tmp" + gone + "-13"})
        dir.WriteFile(name, "{");
    const std::vector<std::string> kept = {"3.json.tmp" + live + "-0", "4.txt.tmp" + gone + "-0",
                                           "5.json.tmp" + gone + "-",  "6.json.tmp" + gone + "x-0",
                                           ".json.tmp" + gone + "-0",  "7.json"};
    for (const std::string& name : kept)
        dir.WriteFile(name, "{");
    dir.MakeDir("8.json.tmp" + gone + "-0");

    RemoveAbandonedReplacementFiles(dir.Path(), ".json");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = kept;
    expected.push_back("8.json.tmp" + gone + "-0");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}
