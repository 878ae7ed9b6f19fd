// A real run started from an interactive shell whose terminal is closed while it renames: the hang-up comes twice
// (the shell forwards it to its job, and the kernel sends it to the terminal's foreground group once the shell has
// gone), and the two together are one stop, as Ctrl+C would be.
//
// The run's main thread is held (ptrace) at a rename deep in the list from before the terminal is closed until both
// hang-ups have come and been taken, so no machine is fast or busy enough for the run to end before them: the stop
// finds it mid-way, with many pairs begun, every time.
#include "QorvcFixture.h"

#include "methods/Undo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <set>
#include <string>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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
// The run is held at this rename while its terminal is closed: well into its renames, with many pairs begun, and
// far from their end.
constexpr int kRenameHeldAt = 200;
constexpr auto kGuard = std::chrono::seconds(120);
constexpr const char* kShell = "/bin/bash";

std::string PairName(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "p%05d", number);
    return text;
}

bool SignalWaits(pid_t process, int signal) {
    // A signal sent to the process waits in the shared set, one sent to its main thread in that thread's own.
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:"))
            if ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0) return true;
    return false;
}

// A thread of the process, other than the main one, that is running (or waits to run): one that has taken a signal
// is, until its handler has returned.
bool OtherThreadRuns(pid_t process) {
    std::error_code ignored;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(process) + "/task", ignored)) {
        if (task.path().filename() == std::to_string(process)) continue;
        std::ifstream file(task.path() / "stat");
        std::string stat;
        std::getline(file, stat);
        const std::size_t close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'R') return true;
    }
    return false;
}

// A run whose main thread this process traces: stopped at system calls of the test's choosing, so that it goes no
// further than the test lets it, and let go again at the end. Its other threads run untraced.
class THeldRun {
public:
    explicit THeldRun(pid_t run) : run_(run) {}
    THeldRun(const THeldRun&) = delete;
    THeldRun& operator=(const THeldRun&) = delete;
    ~THeldRun() { Release(); }

    // Takes the run and stops it where it is; false when this process may not trace it.
    bool Seize() {
        const long options = PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL;
        if (::ptrace(PTRACE_SEIZE, run_, nullptr, reinterpret_cast<void*>(options)) != 0) return false;
        traced_ = true;
        int signal = 0;
        return ::ptrace(PTRACE_INTERRUPT, run_, nullptr, nullptr) == 0 && Wait(signal) == TStop::Other;
    }

    // Lets the run go from one system call to the next until it enters its `count`th rename, and holds it there;
    // false when it ended first.
    bool HoldAtRename(int count) {
        int renames = 0;
        for (int signal = 0;;) {
            switch (Next(signal, signal)) {
            case TStop::Ended:
                return false;
            case TStop::SystemCall:
                if (EntersRename() && ++renames == count) return true;
                break;
            case TStop::Signal:
            case TStop::Other:
                break;
            }
        }
    }

    // Held, the run takes each hang-up as it arrives, until the shell has ended (the kernel's hang-up comes as it
    // ends), none waits any more and no other thread of the run is still in its handler. A thread other than the
    // held one takes a signal at once; where none can, the held thread is let go to take each hang-up on its own and
    // held again at its next system call.
    void PassHangupsUntilShellEnds(pid_t shell) {
        bool shellEnded = false;
        const Clock::time_point deadline = Clock::now() + kGuard;
        while (!ended_) {
            int status = 0;
            if (!shellEnded) shellEnded = ::waitpid(shell, &status, WNOHANG) == shell;
            if (SignalWaits(run_, SIGHUP)) {
                TakeHangup();
                continue;
            }
            if (shellEnded && !OtherThreadRuns(run_)) return;
            if (Clock::now() > deadline) {
                ADD_FAILURE() << (shellEnded ? "a thread of the run kept running" : "the shell did not end");
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    // Lets the run go on untraced; one that has ended meanwhile (a thread of it ended the program) is waited for,
    // so that its parent learns of its end.
    void Release() {
        if (!traced_) return;
        traced_ = false;
        if (ended_ || ::ptrace(PTRACE_DETACH, run_, nullptr, nullptr) == 0) return;
        int status = 0;
        while (::waitpid(run_, &status, __WALL) < 0 && errno == EINTR) {
        }
    }

private:
    enum class TStop { SystemCall, Signal, Other, Ended };

    // Lets the held run go on, handing it `pass` (a signal it stopped with, or 0), until its next stop.
    TStop Next(int pass, int& signal) {
        signal = 0;
        if (::ptrace(PTRACE_SYSCALL, run_, nullptr, reinterpret_cast<void*>(static_cast<long>(pass))) != 0) {
            ended_ = true;
            return TStop::Ended;
        }
        return Wait(signal);
    }

    TStop Wait(int& signal) {
        int status = 0;
        while (::waitpid(run_, &status, __WALL) < 0)
            if (errno != EINTR) {
                ended_ = true;
                return TStop::Ended;
            }
        if (!WIFSTOPPED(status)) {
            ended_ = true;
            return TStop::Ended;
        }
        if (WSTOPSIG(status) == (SIGTRAP | 0x80)) return TStop::SystemCall;
        // An event stop (the interrupt) has the event above the signal; a signal meant for the run has none.
        if ((status >> 16) != 0) return TStop::Other;
        signal = WSTOPSIG(status);
        return TStop::Signal;
    }

    bool EntersRename() const {
        __ptrace_syscall_info info{};
        return ::ptrace(PTRACE_GET_SYSCALL_INFO, run_, reinterpret_cast<void*>(sizeof info), &info) > 0 &&
               info.op == PTRACE_SYSCALL_INFO_ENTRY && info.entry.nr == SYS_renameat2;
    }

    // Lets the run go until the hang-up that waits has been taken (and any signal before it), and holds it at its
    // next system call: the handler's return, or the program's end.
    void TakeHangup() {
        for (int signal = 0;;) {
            const TStop stop = Next(signal, signal);
            if (stop == TStop::Ended) return;
            if (stop == TStop::SystemCall && !SignalWaits(run_, SIGHUP)) return;
        }
    }

    pid_t run_;
    bool traced_ = false;
    bool ended_ = false;
};

// What a run whose terminal was closed left.
struct TClosedRun {
    bool Traced = false;
    int ExitCode = -1;
    std::string Log;
    // What the terminal showed before it was closed.
    std::string Shown;
};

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

    // Appends what the terminal shows now, without waiting, to `shown`.
    static void ReadTerminal(int master, std::string& shown) {
        pollfd ready{master, POLLIN, 0};
        char chunk[4096];
        while (::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
            const ssize_t got = ::read(master, chunk, sizeof chunk);
            if (got <= 0) break;
            shown.append(chunk, static_cast<std::size_t>(got));
        }
    }

    // The run in the terminal's session: waits until it has started (it then waits for a reader of its log, which
    // this process opens only once it holds it). 0 when it does not start within the guard.
    pid_t FindRun(pid_t session, int master, std::string& shown) const {
        const std::string name = fs::path(program_).filename().string().substr(0, 15);
        const Clock::time_point deadline = Clock::now() + kGuard;
        while (Clock::now() < deadline) {
            std::error_code ignored;
            for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
                const std::string id = entry.path().filename().string();
                if (id.find_first_not_of("0123456789") != std::string::npos) continue;
                std::ifstream file(entry.path() / "stat");
                std::string stat;
                std::getline(file, stat);
                // "pid (name) state parent group session ...": the name may hold spaces and parentheses.
                const std::size_t open = stat.find('('), close = stat.rfind(')');
                if (open == std::string::npos || close == std::string::npos || close < open) continue;
                int parent = 0, group = 0, itsSession = 0;
                char state = 0;
                if (std::sscanf(stat.c_str() + close + 1, " %c %d %d %d", &state, &parent, &group, &itsSession) != 4)
                    continue;
                if (itsSession == session && stat.substr(open + 1, close - open - 1) == name) return std::stoi(id);
            }
            ReadTerminal(master, shown);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return 0;
    }

    // Reads the log, a pipe, until the run closes it.
    static void ReadLogToItsEnd(int log, std::string& text) {
        const Clock::time_point deadline = Clock::now() + kGuard;
        char chunk[65536];
        while (Clock::now() < deadline) {
            pollfd ready{log, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) continue;
            const ssize_t got = ::read(log, chunk, sizeof chunk);
            if (got == 0) return;
            if (got > 0) text.append(chunk, static_cast<std::size_t>(got));
        }
        ADD_FAILURE() << "the run did not close its log";
    }

    // Types the command line into an interactive shell on a terminal, holds the run at its kRenameHeldAt-th rename,
    // closes the terminal, lets the run take its hang-ups and then go on to its end. The run's log is a pipe that
    // this process reads: the run opens it before its first item and waits there until this process, which holds
    // it by then, opens the other end. The run is started by a shell of its own that outlives the hang-up (its trap
    // waits for the run) only to write the exit code to a file: the run itself is in the terminal's foreground
    // group and gets both hang-ups.
    TClosedRun CloseTerminalDuringRun(const std::string& run) const {
        TClosedRun result;
        if (::mkfifo(WorkPath("log").c_str(), 0600) != 0) {
            ADD_FAILURE() << "cannot make the log pipe: " << std::strerror(errno);
            return result;
        }
        int master = -1;
        const pid_t shell = StartShellOnTerminal(master);
        if (shell < 0) {
            ADD_FAILURE() << "cannot open a pseudo-terminal";
            return result;
        }
        const std::string line = "bash -c 'trap : HUP; " + run + "; echo $? > rc.tmp && mv rc.tmp rc' '" + program_ +
                                 "' -e list.qorv -p d -o size -l log\n";
        EXPECT_EQ(::write(master, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        const pid_t runId = FindRun(shell, master, result.Shown);
        if (runId == 0) {
            ADD_FAILURE() << "the run did not start; the terminal showed:\n" << result.Shown;
            ::close(master);
            ::waitpid(shell, nullptr, 0);
            return result;
        }
        THeldRun held(runId);
        result.Traced = held.Seize();
        const int log = ::open(WorkPath("log").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(log, 0) << std::strerror(errno);
        if (result.Traced) {
            EXPECT_TRUE(held.HoldAtRename(kRenameHeldAt)) << "the run ended before its rename " << kRenameHeldAt;
        }
        ReadTerminal(master, result.Shown);
        ::close(master);
        if (result.Traced)
            held.PassHangupsUntilShellEnds(shell);
        else
            ::waitpid(shell, nullptr, 0);
        held.Release();
        if (log >= 0) {
            ReadLogToItsEnd(log, result.Log);
            ::close(log);
        }
        const Clock::time_point deadline = Clock::now() + kGuard;
        while (!Exists("rc") && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(Exists("rc")) << "the run did not end; the terminal showed:\n" << result.Shown;
        if (Exists("rc")) result.ExitCode = std::stoi(Read("rc"));
        return result;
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
    const TClosedRun run = CloseTerminalDuringRun("\"$0\" \"$@\" > out");
    if (!run.Traced) GTEST_SKIP() << "no process may trace the run here";
    const std::string out = Read("out");
    EXPECT_EQ(run.ExitCode, 1) << out << "\nthe terminal showed:\n" << run.Shown;
    const int renamed = CheckNoPairSplit();
    EXPECT_LT(renamed, 2 * kPairCount) << "the run renamed every pair";
    const std::string end = "\nBatch stopped by signal\nBatch ended\nOK: " + std::to_string(renamed) + "\nFailed: 0\n";
    EXPECT_NE(out.find(end), std::string::npos) << out.substr(out.size() - std::min<size_t>(out.size(), 300));
    CheckUndoGivesBack(before);
}

// The result lines go to the terminal, which fails every write once it is closed (EIO, no signal): the run neither
// ends nor stops for that, it stops for the hang-up as above, and its log has the summary.
TEST_F(QorvcClosedTerminalTest, ResultLinesOnTheClosedTerminalLeaveTheStopWhole) {
    const std::set<std::string> before = Names();
    const TClosedRun run = CloseTerminalDuringRun("\"$0\" \"$@\"");
    if (!run.Traced) GTEST_SKIP() << "no process may trace the run here";
    // 1 for the stop, and for the output that could not be written.
    EXPECT_EQ(run.ExitCode, 1) << run.Log;
    const int renamed = CheckNoPairSplit();
    EXPECT_LT(renamed, 2 * kPairCount) << "the run renamed every pair";
    // The log's lines end with CR LF.
    EXPECT_NE(run.Log.find("\r\nBatch stopped by signal\r\nBatch ended\r\nOK: " + std::to_string(renamed) +
                           "\r\nFailed: 0\r\n"),
              std::string::npos)
        << run.Log.substr(run.Log.size() - std::min<size_t>(run.Log.size(), 300));
    CheckUndoGivesBack(before);
}

} // namespace
} // namespace qorv::e2e
