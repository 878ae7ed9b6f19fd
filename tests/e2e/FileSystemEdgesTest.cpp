// Runs against what the file system can hold beyond plain files: pipes given as sources, a NUL byte in an
// output folder, trees deeper than PATH_MAX, and moves to another file system killed part-way.
#include "QorvcFixture.h"

#include "core/FileOperations.h"
#include "methods/Undo.h"

#include "../support/DeepTree.h"
#include "../support/OtherFileSystem.h"

#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qorv::e2e {
namespace {

namespace fs = std::filesystem;

using QorvcFileSystemEdgesTest = QorvcTest;

// Opens the pipe for writing every few milliseconds while it lives: that succeeds only while something holds
// the pipe open for reading, and lets a reader stuck in open go on, so that a fault fails the test instead of
// hanging it.
class TPipeWatch {
public:
    explicit TPipeWatch(std::string pipe)
        : thread_([this, pipe = std::move(pipe)] {
              std::unique_lock lock(mutex_);
              while (!cv_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; })) {
                  const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      sawReader_ = true;
                      ::close(fd);
                  }
              }
          }) {}
    ~TPipeWatch() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_one();
        thread_.join();
    }
    bool SawReader() {
        const std::lock_guard lock(mutex_);
        return sawReader_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    bool sawReader_ = false;
    std::thread thread_;
};

TEST_F(QorvcFileSystemEdgesTest, APipeGivenAsASourceFailsItsItemWithoutBeingOpened) {
    Write("list.qorv", NewNameList("<Name>_c"));
    Write("docs/a.txt", "A");
    const std::string pipe = WorkPath("docs/pipe.txt");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Write("items.txt", "docs/pipe.txt\ndocs/a.txt\n");
    const std::string refused = "Not a regular file or folder, \"" + pipe + "\"";
    TPipeWatch watch(pipe);
    const std::vector<std::vector<std::string>> runs = {
        {"-v", "-e", "list.qorv", "-f", "docs/pipe.txt;docs/a.txt", "-m", "copy", "-d", "out"},
        {"-v", "-e", "list.qorv", "-i", "items.txt", "-m", "copy", "-d", "out"},
        {"-e", "list.qorv", "-i", "items.txt", "-m", "copy", "-d", "out"},
        {"-e", "list.qorv", "-f", "docs/pipe.txt"},
    };
    for (const auto& arguments : runs) {
        const RunResult result = Run(arguments);
        EXPECT_EQ(result.ExitCode, 3) << result.Out;
        EXPECT_NE(result.Out.find(refused), std::string::npos) << result.Out;
    }
    EXPECT_FALSE(watch.SawReader());
    EXPECT_EQ(Read("out/a_c.txt"), "A");
    EXPECT_FALSE(Exists("out/pipe_c.txt"));
    EXPECT_FALSE(Exists("docs/pipe_c.txt"));
    struct stat info {};
    ASSERT_EQ(::lstat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// "\u0000" in JSON is a NUL byte in the text; the C calls would end the path there and the file would land in
// "out" while the run reported the path beyond it.
TEST_F(QorvcFileSystemEdgesTest, AnOutputFolderWithANulByteFailsItsItem) {
    Write("list.qorv", NewNameList("<Name>", R"("batchmode": "move", "outputfolder": "out\u0000side", )"));
    Write("docs/a.txt", "A");
    const auto before = Tree();
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-v", "-e", "list.qorv", "-f", "docs/a.txt"},
          std::vector<std::string>{"-e", "list.qorv", "-f", "docs/a.txt"}}) {
        const RunResult result = Run(arguments);
        EXPECT_EQ(result.ExitCode, 3) << result.Out;
        EXPECT_NE(result.Out.find("is not supported in filenames"), std::string::npos) << result.Out;
        EXPECT_EQ(Tree(), before);
    }
}

TEST_F(QorvcFileSystemEdgesTest, SubfoldersDeeperThanPathMaxAreListedAndRenamed) {
    Write("list.qorv", NewNameList("<Name>_x"));
    MakeDir("tree");
    const std::string folder(60, 'd');
    constexpr int kLevels = 90;
    ASSERT_GT(test::MakeDeepTree(WorkPath("tree"), folder, kLevels, "f").size(), std::size_t{PATH_MAX});
    const RunResult result = Run({"-e", "list.qorv", "-p", "tree", "-s"});
    int renamed = 0;
    const int tree = ::open(WorkPath("tree").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int fd = ::dup(tree);
    for (int level = 1; level <= kLevels && fd >= 0; ++level) {
        const int inner = ::openat(fd, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = inner;
        if (::faccessat(fd, ("f" + std::to_string(level) + "_x").c_str(), F_OK, 0) == 0) ++renamed;
    }
    if (fd >= 0) ::close(fd);
    test::RemoveTreeAt(tree, folder.c_str());
    ::close(tree);
    EXPECT_EQ(result.ExitCode, 0) << result.Out.substr(0, 2000);
    EXPECT_EQ(renamed, kLevels);
}

// ---- Moves to another file system

class QorvcMoveAcrossFileSystemsTest : public QorvcTest {
protected:
    void SetUp() override {
        if (const std::string why = shm_.WhyNotAcross(Work()); !why.empty()) GTEST_SKIP() << why;
    }

    test::OtherFileSystemFolder shm_{"qorv-e2e-move"};
};

std::string ContentOf(int round, int file) {
    std::string content(4 << 20, static_cast<char>('a' + file));
    content.replace(0, 16, "round " + std::to_string(round) + " file " + std::to_string(file));
    return content;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each round moves a few large-ish files from /dev/shm into one folder on the test's file system and kills the
// run at a random moment. The copy of a file goes under a temporary name and is renamed into place only once
// complete, so every file is complete at its old path or its new one (both right after the rename, before the
// source is removed), never partly under its final name; undoing the newest job puts every file back; a
// partial copy left by the kill goes with the next run into that folder.
TEST_F(QorvcMoveAcrossFileSystemsTest, AKilledMoveLosesNoFileLeavesNoPartialFileAndIsUndone) {
    constexpr int kRounds = 8;
    constexpr int kFiles = 4;
    Write("list.qorv", NewNameList("<Name>"));
    const std::string target = MakeDir("moved");
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delay(100, 700);
    for (int round = 0; round < kRounds; ++round) {
        const std::string source = shm_.Path() + "/round" + std::to_string(round);
        fs::create_directories(source);
        for (int file = 0; file < kFiles; ++file)
            std::ofstream(source + "/r" + std::to_string(round) + "_" + std::to_string(file) + ".bin", std::ios::binary)
                << ContentOf(round, file);

        const pid_t run = Start({"-e", "list.qorv", "-p", source, "-m", "move", "-d", target});
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        ::kill(run, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(run, &status, 0), run);

        for (int file = 0; file < kFiles; ++file) {
            const std::string name = "/r" + std::to_string(round) + "_" + std::to_string(file) + ".bin";
            const bool atSource = fs::exists(source + name);
            const bool atTarget = fs::exists(target + name);
            EXPECT_TRUE(atSource || atTarget) << "round " << round << name;
            if (atSource) {
                EXPECT_EQ(ReadAll(source + name), ContentOf(round, file)) << "round " << round << name;
            }
            if (atTarget) {
                EXPECT_EQ(ReadAll(target + name), ContentOf(round, file)) << "round " << round << name;
            }
        }
        for (const auto& entry : fs::directory_iterator(target)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(".")) {
                EXPECT_NE(name.find(".qorv-partial-"), std::string::npos) << name;
            }
        }

        // The newest undo job (a dead run's journal turned into one) puts every file back at its source. A file
        // the kill left at both places is not in the job (its move was not finished), so its source copy stays
        // and the complete copy at the target is the only thing left over.
        TUndoJobList jobs;
        jobs.Load(DataFolder() + "UndoLists/");
        ASSERT_LE(jobs.Count(), 1) << "round " << round;
        if (jobs.Count() == 1) {
            TUndoList undo;
            undo.LoadFromFile(jobs.GetItem(0).FileName);
            for (int i = undo.Count() - 1; i >= 0; --i) {
                const TUndoItem& item = undo.GetItem(i);
                EXPECT_TRUE(RevertFileOperation(undo.BatchMode, item.NewFileName, item.OldFileName))
                    << item.NewFileName << " -> " << item.OldFileName;
            }
        }
        int leftOver = 0;
        for (int file = 0; file < kFiles; ++file) {
            const std::string name = "/r" + std::to_string(round) + "_" + std::to_string(file) + ".bin";
            EXPECT_EQ(ReadAll(source + name), ContentOf(round, file)) << "round " << round << name << " after undo";
            if (fs::exists(target + name)) {
                EXPECT_EQ(ReadAll(target + name), ContentOf(round, file)) << "round " << round << name;
                ++leftOver;
                fs::remove(target + name);
            }
        }
        EXPECT_LE(leftOver, 1) << "round " << round;
        fs::remove_all(DataFolder() + "UndoLists/");
    }

    // A run to the end: whatever a kill left at its source is moved, and the partial copies are gone.
    for (int round = 0; round < kRounds; ++round) {
        const std::string source = shm_.Path() + "/round" + std::to_string(round);
        if (fs::is_empty(source)) continue;
        // A file a kill left at both places is the one case the run cannot finish; its copy is complete.
        const RunResult rest = Run({"-e", "list.qorv", "-p", source, "-m", "move", "-d", target});
        EXPECT_TRUE(rest.ExitCode == 0 || rest.ExitCode == 3) << rest.Out;
    }
    fs::create_directories(shm_ / "last");
    std::ofstream(shm_ / "last/z.bin") << "Z";
    EXPECT_EQ(Run({"-e", "list.qorv", "-p", shm_ / "last", "-m", "move", "-d", target}).ExitCode, 0);
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(target)) {
        EXPECT_EQ(entry.path().filename().string().find(".qorv-partial-"), std::string::npos) << entry.path();
        ++files;
    }
    EXPECT_EQ(files, std::size_t{kRounds * kFiles + 1});
}

} // namespace
} // namespace qorv::e2e
