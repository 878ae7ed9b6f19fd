#include "console/ConsoleOutput.h"

#include "base/NameTexts.h"
#include "console/ExitCodes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace qorv {

namespace {

// The reason of the first failed write: the stream's error flag stays set, but errno moves on.
int firstOutputError = 0;

void NoteOutputError() {
    if (firstOutputError == 0 && ferror_unlocked(stdout)) firstOutputError = errno != 0 ? errno : EIO;
}

} // namespace

void WriteOutputLine(std::string_view line) {
    // A file name may hold a line break or a terminal's escape sequence: shown as it is, it would split its
    // result line in two, or recolour and rewrite the screen.
    std::string storage;
    const std::string_view shown = PrintableView(line, storage);
    // Only the main thread writes the output: a run of a hundred thousand result lines need not lock the stream
    // for each of them.
    fwrite_unlocked(shown.data(), 1, shown.size(), stdout);
    fputc_unlocked('\n', stdout);
    NoteOutputError();
}

int FinishOutput(int exitCode) {
    errno = 0;
    if (std::fflush(stdout) != 0 && firstOutputError == 0) firstOutputError = errno != 0 ? errno : EIO;
    NoteOutputError();
    if (firstOutputError == 0) return exitCode;
    std::fprintf(stderr, "Error: Unable to write to standard output: %s\n", std::strerror(firstOutputError));
    std::fflush(stderr);
    return kExitUnexpectedError;
}

} // namespace qorv
