// The signals that ask a real run to stop (SIGTERM, SIGINT, SIGHUP): the first one only sets a flag that the
// runner reads between two file operations; a second one ends the program at once.
#pragma once

#include <atomic>

namespace qorv {

// Installs the handlers (once; later calls only return the flag) and returns the flag they set.
const std::atomic<bool>& InstallStopSignals();

} // namespace qorv
