#include "platform/StopSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The child's exit codes when it outlives its signals: with the stop asked for, and without.
constexpr int kStillRunningStopAsked = 10;
constexpr int kStillRunningNoStop = 11;

// Sends the signals, one after the other, to a forked child that installed the handlers; each is handled before
// the next is sent (raise in a process of one thread). Gives the child's exit code, 128 + the signal when the
// handler ended it. The handlers are installed only in the child: this process keeps its own.
int ExitCodeAfter(const std::vector<int>& signals) {
    const pid_t child = ::fork();
    if (child == 0) {
        // The stop signals as a shell's foreground command has them: a signal the test program was started to
        // ignore would stay ignored.
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        sigset_t none;
        sigemptyset(&none);
        for (const int signal : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(signal, &defaults, nullptr);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        const std::atomic<bool>& stopRequested = qorv::InstallStopSignals();
        for (const int signal : signals)
            ::raise(signal);
        ::_exit(stopRequested.load() ? kStillRunningStopAsked : kStillRunningNoStop);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

std::string Names(const std::vector<int>& signals) {
    std::string names;
    for (const int signal : signals)
        names += std::string(names.empty() ? "" : ", ") + sigabbrev_np(signal);
    return names;
}

} // namespace

// A closed terminal hangs up the program twice; a shutdown sends SIGTERM and then SIGHUP. A hang-up only asks for
// the stop, however often and after whatever came first; a second SIGINT or SIGTERM ends the program at once.
TEST(StopSignals, AHangUpOnlyAsksForTheStopAndASecondInterruptOrTermEndsTheProgram) {
    struct TCase {
        std::vector<int> Signals;
        int ExitCode;
    };
    const TCase cases[] = {
        {{SIGHUP}, kStillRunningStopAsked},
        {{SIGHUP, SIGHUP}, kStillRunningStopAsked},
        {{SIGHUP, SIGHUP, SIGHUP}, kStillRunningStopAsked},
        {{SIGINT}, kStillRunningStopAsked},
        {{SIGTERM}, kStillRunningStopAsked},
        {{SIGINT, SIGHUP}, kStillRunningStopAsked},
        {{SIGTERM, SIGHUP, SIGHUP}, kStillRunningStopAsked},
        {{SIGINT, SIGINT}, 128 + SIGINT},
        {{SIGTERM, SIGTERM}, 128 + SIGTERM},
        {{SIGINT, SIGTERM}, 128 + SIGTERM},
        {{SIGHUP, SIGINT}, 128 + SIGINT},
        {{SIGHUP, SIGHUP, SIGTERM}, 128 + SIGTERM},
    };
    for (const TCase& test : cases)
        EXPECT_EQ(ExitCodeAfter(test.Signals), test.ExitCode) << Names(test.Signals);
}
