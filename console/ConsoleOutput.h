// Standard output of the console program: its lines, written without locking the stream, and the first write
// that did not arrive, so that output lost to a full disk or a closed descriptor ends the program with an error
// instead of as if everything had been shown.
#pragma once

#include <string_view>

namespace qorv {

// The line in its printable form (PrintableText: control characters and bytes that are not UTF-8 as escapes)
// and a line break on standard output.
void WriteOutputLine(std::string_view line);

// Flushes standard output. When a write to it failed since the program started (or the flush itself fails), says so
// on standard error with the system's reason and returns kExitUnexpectedError; otherwise returns exitCode.
int FinishOutput(int exitCode);

} // namespace qorv
