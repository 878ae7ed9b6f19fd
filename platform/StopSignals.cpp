#include "platform/StopSignals.h"

#include <csignal>
#include <pthread.h>
#include <unistd.h>

namespace qorv {

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Written by the handler: only a lock-free atomic is safe to touch there.
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// The signal mask from before HoldStopSignals; touched only by the main thread, before and after the hold.
sigset_t maskBeforeHold;
bool held = false;

// Nothing here but the flag and, for a person who insists, _exit: every operation done is in the journal
// already, which the next load of the undo jobs turns into a job.
//
// A hang-up never insists. A closed terminal delivers it twice within milliseconds (the shell forwards it to
// its jobs, and the kernel sends it to the terminal's foreground group when the shell has gone), and a system
// shutdown or the end of a login session sends SIGTERM followed at once by SIGHUP: each is one request, and
// the run finishes the pairs it has begun. A second SIGINT or SIGTERM, also after a hang-up, ends the program
// at once: Ctrl+C cannot come from a closed terminal, so it is someone's `kill`, and a SIGTERM after the
// terminal went away is a shutdown or a person that will not wait for the stop.
void RequestStop(int signal) {
    const bool askedBefore = stopRequested.exchange(true);
    if (askedBefore && signal != SIGHUP) ::_exit(128 + signal);
}

} // namespace

const std::atomic<bool>& InstallStopSignals() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = RequestStop;
        sigemptyset(&action.sa_mask);
        // Restarted calls: an operation under way completes instead of failing half-way with EINTR.
        action.sa_flags = SA_RESTART;
        for (const int signal : kStopSignals) {
            // Ignored from the start, the signal was meant not to reach the program (nohup, a shell's background
            // job): a hang-up must not stop a run started to outlive it.
            struct sigaction current {};
            if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
            ::sigaction(signal, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
    return stopRequested;
}

void HoldStopSignals() {
    if (held) return;
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (const int signal : kStopSignals)
        sigaddset(&stopSignals, signal);
    held = ::pthread_sigmask(SIG_BLOCK, &stopSignals, &maskBeforeHold) == 0;
}

void ReleaseStopSignals() {
    if (!held) return;
    held = false;
    ::pthread_sigmask(SIG_SETMASK, &maskBeforeHold, nullptr);
}

} // namespace qorv
