// The exit codes of the console program.
#pragma once

namespace qorv {

inline constexpr int kExitDone = 0;
inline constexpr int kExitUnexpectedError = 1;
inline constexpr int kExitInvalidInput = 2;
inline constexpr int kExitItemsFailed = 3;
// A real run stopped by a signal between two file operations, no item having failed (with failed items the
// code is kExitItemsFailed).
inline constexpr int kExitStopped = 1;

} // namespace qorv
