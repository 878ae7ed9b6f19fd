// The signals that ask a real run to stop (SIGTERM, SIGINT, SIGHUP): the first one only sets a flag that the
// runner reads between two file operations; a second SIGTERM or SIGINT ends the program at once. A hang-up only
// ever asks for the stop, however often it comes.
#pragma once

#include <atomic>

namespace qorv {

// Installs the handlers (once; later calls only return the flag) and returns the flag they set. A signal the
// program was started to ignore (SIGHUP under nohup) stays ignored.
const std::atomic<bool>& InstallStopSignals();

// Holds the stop signals back from the program's first step until it knows whether it makes a real run: one that
// comes meanwhile waits instead of ending the program before the handlers are there.
void HoldStopSignals();
// Lets the held signals through (the signal mask the program started with): one that waited reaches the handlers
// if InstallStopSignals came first, and otherwise ends the program as it would have. Nothing when none are held.
void ReleaseStopSignals();

} // namespace qorv
