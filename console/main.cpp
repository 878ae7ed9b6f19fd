// qorvc: runs a saved method list over files or folders named on the command line.
#include "base/NameTexts.h"
#include "console/ConsoleOutput.h"
#include "console/QorvConsole.h"
#include "platform/Process.h"
#include "platform/StopSignals.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

// A run makes a few small allocations per item and lives only as long as the run: the heap grows in large steps
// rather than a call per few pages, large buffers are taken from the heap and reused instead of being mapped
// and faulted in afresh each time, and nothing is handed back to the system before the end.
void TuneAllocatorForRun() {
    constexpr int kTopPad = 16 << 20;
    constexpr int kMmapThreshold = 32 << 20;
    constexpr int kTrimThreshold = 512 << 20;
    mallopt(M_TOP_PAD, kTopPad);
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

} // namespace

int main(int argc, char** argv) {
    // Before anything else: a stop signal that comes while the command line is read waits until the program
    // knows whether a real run takes it.
    qorv::HoldStopSignals();
    TuneAllocatorForRun();
    // A reader of our output that goes away must not kill a real run between two file operations.
    std::signal(SIGPIPE, SIG_IGN);
    // A result line per item: into a file or a pipe they go in large writes (a terminal keeps its lines).
    static char outputBuffer[1 << 16];
    if (!qorv::StandardOutputIsTerminal()) std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    try {
        qorv::TQorvConsole application(std::vector<std::string>(argv + 1, argv + argc));
        // Output that did not arrive is an error, but only once the run is over: a real run is never left
        // half done for it.
        const int code = qorv::FinishOutput(application.ParseAndRun());
#ifndef __SANITIZE_ADDRESS__
        // Freeing a list of a million items one by one takes longer than the system needs to take the whole
        // process back; everything that must reach a file has been flushed. (Builds with the address checker
        // still free everything, so that it can look for leaks.)
        std::_Exit(code);
#endif
        return code;
    } catch (const std::exception& error) {
        std::printf("Error: %s\n", qorv::PrintableText(error.what()).c_str());
        return 1;
    }
}
