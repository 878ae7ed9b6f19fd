// Real runs of qorvc killed or stopped by a signal at a random point: the undo job they leave must bring back
// every original name and touch no other file, also when each item takes the name the one before gave up.
#include "QorvcFixture.h"

#include "core/FileOperations.h"
#include "methods/Undo.h"

#include "../support/OtherFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <poll.h>
#include <random>
#include <signal.h>
#include <string>
#include <string_view>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qorv::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFileCount = 3000;
// Rounds of four signals at most, until one lands while files are being renamed.
constexpr int kMaxRounds = 3;

enum class TKill { None, Kill, Term, IntTwice };

const char* KillName(TKill kill) {
    switch (kill) {
    case TKill::None:
        return "not signalled";
    case TKill::Kill:
        return "SIGKILL";
    case TKill::Term:
        return "SIGTERM";
    case TKill::IntTwice:
        return "SIGINT twice";
    }
    return "";
}

class QorvcInterruptedRunTest : public QorvcTest {
protected:
    std::string UndoFolder() const { return DataFolder() + "UndoLists/"; }

    // Not yet ended: a process that has ended stays a zombie until Wait, and kill() still reaches it.
    static bool Running(pid_t child) {
        std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t state = text.rfind(") ");
        return state != std::string::npos && state + 2 < text.size() && text[state + 2] != 'Z';
    }

    bool JournalExists() const { return !JournalPath().empty(); }

    std::string JournalPath() const {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(UndoFolder(), ignored))
            if (entry.path().extension() == ".journal") return entry.path().string();
        return {};
    }

    // The lines the run has written to its journal so far: the file is reserved ahead of them, so they end at the
    // first 0 byte.
    static int JournalLines(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        int lines = 0;
        char chunk[65536];
        while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
            const std::string_view read(chunk, static_cast<std::size_t>(file.gcount()));
            const std::size_t end = std::min(read.size(), read.find('\0'));
            lines += static_cast<int>(std::count(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
            if (end < read.size()) break;
        }
        return lines;
    }

    // Starts a real run over the folder "d" and signals it once its journal holds `operations` operations (the line
    // after the first is the first operation's), or at once when the run ends first; waits for the program's end.
    // Watching the journal rather than a clock lands the signal among the renames however busy the machine is.
    void RunAndSignal(TKill kill, int operations, RunResult& result) const {
        const pid_t child = Start({"-e", "list.qorv", "-p", "d"});
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(120);
        for (;;) {
            const std::string journal = JournalPath();
            if (!Running(child) || Clock::now() > deadline || (!journal.empty() && JournalLines(journal) > operations))
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (kill == TKill::Kill) ::kill(child, SIGKILL);
        if (kill == TKill::Term) ::kill(child, SIGTERM);
        if (kill == TKill::IntTwice) {
            ::kill(child, SIGINT);
            // Sent at once, the second would merge with the first while that is still pending.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ::kill(child, SIGINT);
        }
        result = Wait(child);
    }

    // What the signal must have left, as far as the program's own report tells; then the newest undo job,
    // undone entry by entry from the last, must give back exactly the tree before the run.
    void CheckUndone(TKill kill, const RunResult& result, const std::map<std::string, std::string>& before,
                     int& partial) const {
        switch (kill) {
        case TKill::None:
            EXPECT_EQ(result.ExitCode, 0);
            break;
        case TKill::Kill:
            EXPECT_TRUE(result.ExitCode == 128 + SIGKILL || result.ExitCode == 0) << result.ExitCode;
            break;
        case TKill::Term:
            // Stopped between two operations, or too late to stop anything.
            if (result.ExitCode != 0) {
                EXPECT_EQ(result.ExitCode, 1);
                EXPECT_NE(result.Out.find("\nBatch stopped by signal\nBatch ended\nOK: "), std::string::npos);
            }
            break;
        case TKill::IntTwice:
            EXPECT_TRUE(result.ExitCode == 128 + SIGINT || result.ExitCode == 1 || result.ExitCode == 0)
                << result.ExitCode;
            break;
        }
        if (kill == TKill::None || kill == TKill::Term) {
            EXPECT_FALSE(JournalExists()) << "a run that ended itself removes its journal";
        }

        TUndoJobList jobs;
        jobs.Load(UndoFolder());
        EXPECT_FALSE(JournalExists()) << "loading the jobs turns a dead run's journal into a job";
        ASSERT_LE(jobs.Count(), 1);
        if (jobs.Count() == 1) {
            TUndoList undo;
            undo.LoadFromFile(jobs.GetItem(0).FileName);
            if (undo.Count() > 0 && undo.Count() < kFileCount) ++partial;
            for (int i = undo.Count() - 1; i >= 0; --i) {
                const TUndoItem& item = undo.GetItem(i);
                ASSERT_TRUE(RevertFileOperation(undo.BatchMode, item.NewFileName, item.OldFileName))
                    << item.NewFileName << " -> " << item.OldFileName;
            }
        }
        EXPECT_TRUE(Tree() == before) << "the tree after the undo differs from the one before the run";
        fs::remove_all(UndoFolder());
    }

    // Files named by name(i), each holding its own name; every run and undo starts and ends with them.
    void CheckScenario(const std::string& mask, const std::function<std::string(int)>& name) {
        Write("list.qorv", NewNameList(mask));
        for (int i = 0; i < kFileCount; ++i)
            Write("d/" + name(i), name(i));
        const auto before = Tree();
        int partial = 0;
        RunResult result;
        RunAndSignal(TKill::None, 0, result);
        CheckUndone(TKill::None, result, before, partial);
        ASSERT_FALSE(HasFailure()) << result.Out;
        std::mt19937 random(std::random_device{}());
        // Each signal lands after a random number of operations in the first part of the run, none at all now and
        // then (a journal with its first line only); a signal the run outlives by chance is followed by another
        // round, up to a few.
        for (int round = 0; round < kMaxRounds && partial == 0; ++round) {
            for (const TKill kill : {TKill::Kill, TKill::Kill, TKill::Term, TKill::IntTwice}) {
                const int operations = std::uniform_int_distribution<int>(0, kFileCount * 6 / 10)(random);
                SCOPED_TRACE(std::string(KillName(kill)) + " after " + std::to_string(operations) + " operations");
                RunAndSignal(kill, operations, result);
                CheckUndone(kill, result, before, partial);
                if (HasFatalFailure()) return;
            }
        }
        EXPECT_GT(partial, 0) << "no signal landed while files were being renamed";
    }
};

std::string Numbered(const char* prefix, int number) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%06d", prefix, number);
    return text;
}

TEST_F(QorvcInterruptedRunTest, AKilledPrefixRenameIsUndoneCompletely) {
    CheckScenario("new_<Name>", [](int i) { return Numbered("p", i) + ".txt"; });
}

// f_000002 ... take f_000001 ...: every target is the name the item before gave up, so an undo that misses the
// last operation finds the first name it needs taken, and would give back nothing.
TEST_F(QorvcInterruptedRunTest, AKilledShiftChainIsUndoneCompletely) {
    CheckScenario("f_<Inc Nr:000000>", [](int i) { return Numbered("f_", i + 2) + ".txt"; });
}

// A stop signal before the first item, however early, ends a real run as one between two items does: "Batch
// stopped by signal", exit code 1, nothing touched. The log is a named pipe that nobody reads yet, so the program
// waits in opening it, before it lists a single item, until the signal has been sent: no timing decides where
// the signal lands.
class QorvcSignalBeforeTheFirstItemTest : public QorvcTest {
protected:
    static constexpr int kSignalledFileCount = 300;

    void SetUp() override {
        Write("list.qorv", NewNameList("new_<Name>"));
        for (int i = 0; i < kSignalledFileCount; ++i)
            Write("d/" + Numbered("p", i) + ".txt", "x");
        // Outside the tree, which Tree() reads file by file: opening the pipe to read it would wait for a writer.
        std::string folder = (fs::temp_directory_path() / "qorv-e2e-pipe-XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        pipeFolder_ = folder;
        logPipe_ = folder + "/log.fifo";
        ASSERT_EQ(::mkfifo(logPipe_.c_str(), 0600), 0);
    }

    void TearDown() override {
        std::error_code ignored;
        if (!pipeFolder_.empty()) fs::remove_all(pipeFolder_, ignored);
    }

    // The program waits for a reader of the named pipe it opens for writing.
    static bool WaitsToOpenAPipe(pid_t child) {
        std::ifstream wchan("/proc/" + std::to_string(child) + "/wchan");
        std::string where;
        return std::getline(wchan, where) && where == "wait_for_partner";
    }

    static bool HasEnded(pid_t child) {
        std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t state = text.rfind(") ");
        return state == std::string::npos || state + 2 >= text.size() || text[state + 2] == 'Z';
    }

    // Starts the program with the named pipe as its log, sends the signal while it waits to open it, then reads
    // the log to its end and waits for the program.
    RunResult SignalBeforeTheListing(const std::vector<std::string>& options, int signal, std::string& log) const {
        std::vector<std::string> arguments = options;
        for (const char* argument : {"-e", "list.qorv", "-p", "d", "-l"})
            arguments.emplace_back(argument);
        arguments.push_back(logPipe_);
        const pid_t child = Start(arguments);
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(120);
        while (!WaitsToOpenAPipe(child) && !HasEnded(child) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        EXPECT_TRUE(WaitsToOpenAPipe(child)) << "the program never waited to open its log";
        ::kill(child, signal);
        // Both ends open here: the program's opening meets a reader even when the signal makes it start over (it
        // lets go of the pipe meanwhile), and a program the signal ended leaves nothing to wait for. The log is
        // read until the program has ended; the check comes before each read, so the last read takes it all.
        const int pipe = ::open(logPipe_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(pipe, 0);
        for (bool ended = false; pipe >= 0 && !ended;) {
            ended = HasEnded(child);
            pollfd ready{pipe, POLLIN, 0};
            ::poll(&ready, 1, 20);
            char chunk[4096];
            for (ssize_t got; (got = ::read(pipe, chunk, sizeof chunk)) > 0;)
                log.append(chunk, static_cast<std::size_t>(got));
        }
        if (pipe >= 0) ::close(pipe);
        return Wait(child);
    }

    // Steps a traced program from one system call to the next until `reached` answers true at one of them; false when
    // the program ended first (it has then been waited for). A signal meant for the program reaches it as it would
    // have untraced.
    static bool StepUntil(pid_t child, const std::function<bool()>& reached) {
        const long options = PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL;
        if (::ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void*>(options)) != 0) return false;
        long pass = 0;
        for (;;) {
            if (::ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(pass)) != 0) return false;
            int status = 0;
            while (::waitpid(child, &status, 0) < 0)
                if (errno != EINTR) return false;
            if (!WIFSTOPPED(status)) return false;
            pass = 0;
            if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
                if (reached()) return true;
            } else if (WSTOPSIG(status) != SIGTRAP) {
                pass = WSTOPSIG(status);
            }
        }
    }

    // The program has a handler of its own for SIGTERM.
    static bool CatchesTerm(pid_t child) {
        std::ifstream status("/proc/" + std::to_string(child) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("SigCgt:"))
                return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1) & 1) != 0;
        return false;
    }

    bool HasUndoJob() const {
        std::error_code ignored;
        return fs::exists(DataFolder() + "UndoLists", ignored) && !fs::is_empty(DataFolder() + "UndoLists", ignored);
    }

    std::string pipeFolder_;
    std::string logPipe_;
};

TEST_F(QorvcSignalBeforeTheFirstItemTest, AnyStopSignalEndsARealRunWithNothingTouched) {
    const auto before = Tree();
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        std::string log;
        const RunResult result = SignalBeforeTheListing({}, signal, log);
        EXPECT_EQ(result.ExitCode, 1) << result.Out;
        const std::string end = "\nBatch stopped by signal\nBatch ended\nOK: 0\nFailed: 0\n";
        EXPECT_NE(result.Out.find(end), std::string::npos) << result.Out;
        EXPECT_NE(log.find("Items: " + std::to_string(kSignalledFileCount) + " files"), std::string::npos) << log;
        EXPECT_NE(log.find("Batch stopped by signal"), std::string::npos) << log;
        EXPECT_TRUE(Tree() == before) << "a file was touched";
        EXPECT_FALSE(HasUndoJob());
    }
}

// A stop signal that comes before the handlers are there waits for them. The program is held at each of its system
// calls (ptrace) until it has made its data folder to read its settings, which it does before it knows whether a real
// run takes the signals; sent there, the signal ends the run before its first item. Unheld, it would end the program.
TEST_F(QorvcSignalBeforeTheFirstItemTest, ASignalBeforeTheHandlersAreInstalledWaitsForThem) {
    const auto before = Tree();
    const pid_t child = StartTraced({"-e", "list.qorv", "-p", "d"});
    if (child < 0) GTEST_SKIP() << "no process may trace its child here";
    const std::string settingsFolder = DataFolder();
    ASSERT_TRUE(StepUntil(child, [&] {
        std::error_code ignored;
        return fs::exists(settingsFolder, ignored);
    })) << "the program ended before it read its settings";
    EXPECT_FALSE(CatchesTerm(child)) << "the handlers are there already: the signal would not come before them";
    ::kill(child, SIGTERM);
    ASSERT_EQ(::ptrace(PTRACE_DETACH, child, nullptr, nullptr), 0) << std::strerror(errno);
    const RunResult result = Wait(child);
    EXPECT_EQ(result.ExitCode, 1) << result.Out;
    EXPECT_NE(result.Out.find("\nBatch stopped by signal\nBatch ended\nOK: 0\nFailed: 0\n"), std::string::npos)
        << result.Out;
    EXPECT_TRUE(Tree() == before) << "a file was touched";
    EXPECT_FALSE(HasUndoJob());
}

// A test run touches nothing and ends at once on a signal, also on one that came before its first step.
TEST_F(QorvcSignalBeforeTheFirstItemTest, ATestRunEndsAtOnce) {
    const auto before = Tree();
    std::string log;
    const RunResult result = SignalBeforeTheListing({"-v"}, SIGTERM, log);
    EXPECT_EQ(result.ExitCode, 128 + SIGTERM) << result.Out;
    EXPECT_TRUE(log.empty()) << log.size() << " bytes of log";
    EXPECT_TRUE(Tree() == before);
}

// Started to outlive a hang-up (nohup), a real run goes on to its end when one comes.
TEST_F(QorvcSignalBeforeTheFirstItemTest, AnIgnoredHangUpLeavesTheRunGoing) {
    if (::access("/usr/bin/nohup", X_OK) != 0) GTEST_SKIP() << "nohup missing";
    program_ = "/usr/bin/nohup";
    std::string log;
    const RunResult result = SignalBeforeTheListing({QORVC_PATH}, SIGHUP, log);
    EXPECT_EQ(result.ExitCode, 0) << result.Out;
    EXPECT_EQ(result.Out.find("Batch stopped by signal"), std::string::npos) << result.Out;
    EXPECT_TRUE(Exists("d/new_" + Numbered("p", 0) + ".txt"));
    EXPECT_TRUE(Exists("d/new_" + Numbered("p", kSignalledFileCount - 1) + ".txt"));
}

// A move from a tmpfs to the test's file system killed while it copies a large file: the hidden partial copy and
// the folders made for that file go when the jobs are next listed, and the job of the files moved before it,
// undone, takes away the folders their moves made.
class QorvcKilledMoveAcrossFileSystemsTest : public QorvcTest {
protected:
    void SetUp() override {
        if (const std::string why = shm_.WhyNotAcross(Work()); !why.empty()) GTEST_SKIP() << why;
    }

    // Starts a move of the folder source into target and kills it once the partial copy of name shows in target;
    // false when the run ended first.
    bool KillDuringCopy(const std::string& source, const std::string& target, const std::string& name) const {
        const pid_t run = Start({"-e", "list.qorv", "-p", source, "-m", "move", "-d", target});
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
        bool seen = false;
        while (!seen && Clock::now() < deadline && Running(run)) {
            std::error_code ignored;
            for (const auto& entry : fs::directory_iterator(target, ignored))
                seen = seen || entry.path().filename().string().starts_with("." + name + ".qorv-partial-");
            if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ::kill(run, SIGKILL);
        Wait(run);
        return seen;
    }

    static bool Running(pid_t child) {
        std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t state = text.rfind(") ");
        return state != std::string::npos && state + 2 < text.size() && text[state + 2] != 'Z';
    }

    // Lists the jobs (which recovers the dead run's journal) and undoes the one there is, last entry first.
    int UndoTheJob() const {
        TUndoJobList jobs;
        jobs.Load(DataFolder() + "UndoLists/");
        EXPECT_TRUE(jobs.Problems().empty());
        if (jobs.Count() == 0) return 0;
        TUndoList undo;
        undo.LoadFromFile(jobs.GetItem(0).FileName);
        RevertFromLastToFirst(undo);
        return undo.Count();
    }

    test::OtherFileSystemFolder shm_{"qorv-e2e-killed-move"};
};

TEST_F(QorvcKilledMoveAcrossFileSystemsTest, LeavesNoPartialCopyAndNoFolderOnceUndone) {
    Write("list.qorv", NewNameList("<Name>"));
    const std::string large(96 << 20, 'L');
    const std::string source = shm_ / "in";
    fs::create_directories(source);
    std::ofstream(source + "/b.bin", std::ios::binary) << large;
    const auto before = Tree();

    // The large file alone: the folders were made for it.
    ASSERT_TRUE(KillDuringCopy(source, WorkPath("out/2024/new"), "b.bin")) << "the copy was over before it was seen";
    EXPECT_EQ(UndoTheJob(), 0);
    EXPECT_TRUE(Tree() == before) << "a partial copy or a folder made for it is left";
    EXPECT_EQ(fs::file_size(source + "/b.bin"), large.size());

    // A small file moved first makes the folders; its undo removes them once the large file's partial copy is gone.
    std::ofstream(source + "/a.bin") << "a";
    ASSERT_TRUE(KillDuringCopy(source, WorkPath("out/2024/new"), "b.bin")) << "the copy was over before it was seen";
    EXPECT_TRUE(Exists("out/2024/new/a.bin"));
    EXPECT_EQ(UndoTheJob(), 1);
    EXPECT_TRUE(Tree() == before) << "a partial copy or a folder made for the moves is left";
    EXPECT_EQ(fs::file_size(source + "/b.bin"), large.size());
    std::ifstream moved(source + "/a.bin");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(moved), {}), "a");
}

} // namespace
} // namespace qorv::e2e
