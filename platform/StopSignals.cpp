#include "platform/StopSignals.h"

#include <csignal>
#include <unistd.h>

namespace qorv {

namespace {

// Written by the handler: only a lock-free atomic is safe to touch there.
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Nothing here but the flag and, for a person who insists, _exit: every operation done is in the journal
// already, which the next load of the undo jobs turns into a job.
void RequestStop(int signal) {
    if (stopRequested.exchange(true)) ::_exit(128 + signal);
}

} // namespace

const std::atomic<bool>& InstallStopSignals() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = RequestStop;
        sigemptyset(&action.sa_mask);
        // Restarted calls: an operation under way completes instead of failing half-way with EINTR.
        action.sa_flags = SA_RESTART;
        for (const int signal : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(signal, &action, nullptr);
        return true;
    }();
    (void)installed;
    return stopRequested;
}

} // namespace qorv
