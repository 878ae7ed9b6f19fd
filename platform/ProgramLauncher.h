// Running another program to its end and taking what it wrote: started directly (no shell), standard input
// from /dev/null, standard output and standard error read separately, with a time-out after which the
// program (and what it started) is killed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qorv {

// A run that could not be started, ended with an exit code other than 0 or ran out of time.
class EFileLauncherException : public std::runtime_error {
public:
    explicit EFileLauncherException(const std::string& program) : std::runtime_error("Failed to open: " + program) {}
};

// At most this much of each output stream is kept; the rest is read and dropped, so that a program that
// writes without end neither blocks nor fills the memory.
inline constexpr std::size_t kDefaultOutputCap = std::size_t{64} << 20;
// The exit code of a program ended at its time-out.
inline constexpr int kTimedOutExitCode = 255;

struct TProgramRun {
    std::string Output;      // standard output, up to the cap
    std::string ErrorOutput; // standard error, up to the cap
    int ExitCode = -1;       // 128 + the signal when a signal ended the program
    bool Started = false;
    bool TimedOut = false;
    bool OutputCut = false; // some output was dropped at the cap
};

struct TRunLimits {
    std::optional<std::int64_t> TimeOutMs; // none: wait as long as the program runs; 0 ends it at once
    std::size_t OutputCap = kDefaultOutputCap;
};

// Runs program (a path; also its argv[0]) with the arguments and the environment of this process, waits for
// its end or its time-out, and fills run. True only when it ran to its end in time with exit code 0.
bool RunCommandWithTimeOut(const std::string& program, const std::vector<std::string>& arguments,
                           const TRunLimits& limits, TProgramRun& run);

class TFileLauncher {
public:
    // Standard output of the program run with one argument, without time-out; raises on failure.
    static std::string RunProgram(const std::string& program, const std::string& argument);
    static std::string RunProgramList(const std::string& program, const std::vector<std::string>& arguments);
    // Standard output of a run without time-out. On failure: raises EFileLauncherException unless
    // ignoreFailure, which returns what was read.
    static std::string Run(const std::string& program, const std::vector<std::string>& arguments, bool ignoreFailure);
    // The same with a time-out in milliseconds.
    static std::string RunProgramArgs(const std::string& program, const std::vector<std::string>& arguments,
                                      std::int64_t timeOutMs, bool ignoreFailure);
};

// A regular file this process may execute.
bool IsExecutableFile(const std::string& path);

// The first executable regular file called name in the folders of $PATH; empty when there is none. Empty
// entries (the current folder) are skipped: a program found there could be anyone's.
std::string FindProgramOnPath(const std::string& name);

} // namespace qorv
