// A real run started from an interactive shell whose terminal is closed while it renames: the hang-up comes twice
// (the shell forwards it to its job, and the kernel sends it to the terminal's foreground group once the shell has
// gone), and the two together are one stop, as Ctrl+C would be.
#include "QorvcFixture.h"

#include "methods/Undo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qorv::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Photos with sidecars, ordered by size so that the two files of a pair lie far apart in the run: a stop that
// split pairs would split many.
constexpr int kPairCount = 2000;
// The terminal is closed once this many files have their new names: the run is then well into its renames, with
// many pairs begun, and far from their end.
constexpr int kRenamesBeforeClose = 400;
constexpr auto kGuard = std::chrono::seconds(120);
constexpr const char* kShell = "/bin/bash";

std::string PairName(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "p%05d", number);
    return text;
}

class QorvcClosedTerminalTest : public QorvcTest {
protected:
    void SetUp() override {
        if (::access(kShell, X_OK) != 0) GTEST_SKIP() << kShell << " missing";
        Write("list.qorv", NewNameList("new_<Name>"));
        // Sizes that mix the photos and the sidecars in the order of the run.
        for (int i = 0; i < kPairCount; ++i) {
            Write("d/" + PairName(i) + ".jpg", std::string(100 + i * 7919 % 3000, 'j'));
            Write("d/" + PairName(i) + ".xmp", std::string(10 + i * 104729 % 3000, 'x'));
        }
    }

    // An interactive shell on a new pseudo-terminal, in Work(), with the environment the runs get; the terminal's
    // master end is `master`.
    pid_t StartShellOnTerminal(int& master) const {
        std::vector<std::string> environment = ProgramEnvironment();
        environment.insert(environment.end(), {"HISTFILE=", "PS1=$ ", "TERM=dumb"});
        std::vector<std::string> arguments = {"bash", "--norc", "--noprofile", "--noediting", "-i"};
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        const std::string folder = Work();

        const pid_t shell = ::forkpty(&master, nullptr, nullptr, nullptr);
        if (shell == 0) {
            // Only system calls from here on: the test process may have other threads. The signals as a login
            // leaves them, however the tests were started.
            struct sigaction defaults {};
            defaults.sa_handler = SIG_DFL;
            for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU})
                ::sigaction(signal, &defaults, nullptr);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            if (::chdir(folder.c_str()) == 0) ::execve(kShell, argv.data(), envp.data());
            ::_exit(127);
        }
        return shell;
    }

    // Reads what the terminal shows until the run has renamed kRenamesBeforeClose files; false when it does not
    // get there within the guard. What is read is kept for the messages of a failure: unread, the output of a run
    // that writes to the terminal would fill it and hold the run.
    bool ReadTerminalUntilRenamesBegun(int master, std::string& shown) const {
        const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (watch < 0 || ::inotify_add_watch(watch, WorkPath("d").c_str(), IN_MOVED_TO) < 0) {
            ADD_FAILURE() << "cannot watch the folder: " << std::strerror(errno);
            return false;
        }
        const Clock::time_point deadline = Clock::now() + kGuard;
        int renamed = 0;
        while (renamed < kRenamesBeforeClose && Clock::now() < deadline) {
            pollfd ready[2] = {{master, POLLIN, 0}, {watch, POLLIN, 0}};
            if (::poll(ready, 2, 100) <= 0) continue;
            alignas(inotify_event) char events[65536];
            for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;)
                for (ssize_t at = 0; at < got; ++renamed)
                    at += static_cast<ssize_t>(sizeof(inotify_event) +
                                               reinterpret_cast<inotify_event*>(events + at)->len);
            char chunk[4096];
            const ssize_t got = (ready[0].revents & POLLIN) != 0 ? ::read(master, chunk, sizeof chunk) : 0;
            if (got > 0) shown.append(chunk, static_cast<std::size_t>(got));
            if (shown.size() > 8192) shown.erase(0, shown.size() - 8192);
        }
        ::close(watch);
        return renamed >= kRenamesBeforeClose;
    }

    // Types the command line into an interactive shell on a terminal, closes the terminal once the run has begun
    // to rename, and gives the run's exit code. The run is started by a shell of its own that outlives the hang-up
    // (its trap waits for the run) only to write the exit code to a file: the run itself is in the terminal's
    // foreground group and gets both hang-ups.
    int CloseTerminalDuringRun(const std::string& run, std::string& shown) const {
        int master = -1;
        const pid_t shell = StartShellOnTerminal(master);
        if (shell < 0) {
            ADD_FAILURE() << "cannot open a pseudo-terminal";
            return -1;
        }
        const std::string line = "bash -c 'trap : HUP; " + run + "; echo $? > rc.tmp && mv rc.tmp rc' '" + program_ +
                                 "' -e list.qorv -p d -o size\n";
        EXPECT_EQ(::write(master, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        const bool begun = ReadTerminalUntilRenamesBegun(master, shown);
        ::close(master);
        int status = 0;
        while (::waitpid(shell, &status, 0) < 0 && errno == EINTR) {
        }
        EXPECT_TRUE(begun) << "the run never began to rename; the terminal showed:\n" << shown;
        const Clock::time_point deadline = Clock::now() + kGuard;
        while (!Exists("rc") && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(Exists("rc")) << "the run did not end; the terminal showed:\n" << shown;
        return Exists("rc") ? std::stoi(Read("rc")) : -1;
    }

    // No photo without its sidecar: each pair is renamed whole or not at all. Gives the number of files renamed.
    int CheckNoPairSplit() const {
        int renamed = 0;
        std::vector<std::string> split;
        for (int i = 0; i < kPairCount; ++i) {
            const bool photo = Exists("d/new_" + PairName(i) + ".jpg");
            const bool sidecar = Exists("d/new_" + PairName(i) + ".xmp");
            if (photo != sidecar) split.push_back(PairName(i));
            renamed += (photo ? 1 : 0) + (sidecar ? 1 : 0);
        }
        EXPECT_TRUE(split.empty()) << split.size() << " pairs split, the first " << split.front();
        return renamed;
    }

    // The names in the folder of the pairs, sorted. A rename leaves what a file holds alone, so the names say what
    // the run and its undo did.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(WorkPath("d")))
            names.insert(entry.path().filename().string());
        return names;
    }

    // The run's own undo job holds every rename done: undone from its last entry, it gives back the names before
    // the run.
    void CheckUndoGivesBack(const std::set<std::string>& before) const {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(DataFolder() + "UndoLists", ignored))
            EXPECT_NE(entry.path().extension(), ".journal") << "a run that ended itself leaves no journal";
        TUndoList undo;
        undo.LoadFromFile(OnlyUndoJobFile());
        RevertFromLastToFirst(undo);
        EXPECT_TRUE(Names() == before) << "the names after the undo differ from those before the run";
    }
};

// The summary goes to a file; the terminal had only the program's standard error.
TEST_F(QorvcClosedTerminalTest, AClosedTerminalStopsTheRunOnceAndTheSummaryReachesTheFile) {
    const std::set<std::string> before = Names();
    std::string shown;
    const int exitCode = CloseTerminalDuringRun("\"$0\" \"$@\" > out", shown);
    const std::string out = Read("out");
    EXPECT_EQ(exitCode, 1) << out << "\nthe terminal showed:\n" << shown;
    const int renamed = CheckNoPairSplit();
    EXPECT_LT(renamed, 2 * kPairCount) << "the hang-up came after the run's end";
    const std::string end = "\nBatch stopped by signal\nBatch ended\nOK: " + std::to_string(renamed) + "\nFailed: 0\n";
    EXPECT_NE(out.find(end), std::string::npos) << out.substr(out.size() - std::min<size_t>(out.size(), 300));
    CheckUndoGivesBack(before);
}

// The result lines go to the terminal, which fails every write once it is closed (EIO, no signal): the run neither
// ends nor stops for that, it stops for the hang-up as above, and its log has the summary.
TEST_F(QorvcClosedTerminalTest, ResultLinesOnTheClosedTerminalLeaveTheStopWhole) {
    const std::set<std::string> before = Names();
    std::string shown;
    const int exitCode = CloseTerminalDuringRun("\"$0\" \"$@\" -l log", shown);
    const std::string log = Read("log");
    // 1 for the stop, and for the output that could not be written.
    EXPECT_EQ(exitCode, 1) << log;
    const int renamed = CheckNoPairSplit();
    EXPECT_LT(renamed, 2 * kPairCount) << "the hang-up came after the run's end";
    // The log's lines end with CR LF.
    EXPECT_NE(
        log.find("\r\nBatch stopped by signal\r\nBatch ended\r\nOK: " + std::to_string(renamed) + "\r\nFailed: 0\r\n"),
        std::string::npos)
        << log.substr(log.size() - std::min<size_t>(log.size(), 300));
    CheckUndoGivesBack(before);
}

} // namespace
} // namespace qorv::e2e
