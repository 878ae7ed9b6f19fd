/*
 * Runs a program with posix_spawn, giving its standard output and standard error separate pipes
 * whose read ends are non-blocking. A loop polls both pipes in turns of at most 100 ms and keeps
 * each stream up to the cap. After every turn it asks waitpid whether the child has ended, and
 * drains what is left once it has. If both pipes close before the end is seen, the code polls
 * waitpid every 5 ms instead. Reaching the deadline kills the child's whole process group. The
 * TFileLauncher methods wrap this and raise EFileLauncherException on failure, and
 * FindProgramOnPath searches $PATH for a program by name.
 */
#include "platform/ProgramLauncher.h"

#include "platform/FileDescriptor.h"
#include "platform/Process.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace qorv {

namespace {

using TClock = std::chrono::steady_clock;

// The longest a turn waits without looking at the clock and at the program's state: a program that has
// ended while something it started still holds its output open is noticed within this time.
constexpr int kTurnMs = 100;
// Bytes read from one stream in one turn, so that a program writing without pause still lets the time-out
// be checked between reads.
constexpr std::size_t kReadChunk = 64 * 1024;
// How often the program's end is looked for once both of its streams are closed.
constexpr auto kExitPoll = std::chrono::milliseconds(5);

// Shell convention: a child killed by SIGKILL (9) gives 128 + 9 = 137, and any other status gives
// -1.
int ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Fd is invalid once the stream has ended; Kept is the string in TProgramRun that its bytes go to.
struct TStream {
    TFileDescriptor Fd;
    std::string* Kept = nullptr;
};

enum class TRead { Data, Nothing, Ended };

// Reads at most one chunk; a stream at its end (or failing) is closed.
TRead ReadChunk(TStream& stream, std::size_t cap, bool& cut) {
    std::array<char, kReadChunk> buffer;
    const ssize_t got = ::read(stream.Fd.Get(), buffer.data(), buffer.size());
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return TRead::Nothing;
    if (got <= 0) {
        stream.Fd.Close();
        return TRead::Ended;
    }
    // room is clamped at 0. With cap 100, 90 bytes kept and 30 read, keep is 10 and cut is set.
    // Bytes over the cap are still read, so the writer never blocks on a full pipe.
    const std::size_t room = cap - std::min(cap, stream.Kept->size());
    const std::size_t keep = std::min(room, static_cast<std::size_t>(got));
    stream.Kept->append(buffer.data(), keep);
    if (keep < static_cast<std::size_t>(got)) cut = true;
    return TRead::Data;
}

// What is left in a stream whose writer has ended.
void Drain(TStream& stream, std::size_t cap, bool& cut) {
    // Stops on Nothing as well as Ended: when a grandchild still holds the pipe open, the
    // non-blocking read returns EAGAIN and the drain ends instead of waiting.
    while (stream.Fd.Valid() && ReadChunk(stream, cap, cut) == TRead::Data) {
    }
}

// Both objects exist only when okay_ is true: if the attributes fail to initialise, the
// constructor destroys the file actions, so the destructor never frees a half-made pair.
class TSpawnSetup {
public:
    TSpawnSetup() {
        okay_ = ::posix_spawn_file_actions_init(&actions_) == 0;
        if (okay_ && ::posix_spawnattr_init(&attributes_) != 0) {
            ::posix_spawn_file_actions_destroy(&actions_);
            okay_ = false;
        }
    }
    ~TSpawnSetup() {
        if (!okay_) return;
        ::posix_spawn_file_actions_destroy(&actions_);
        ::posix_spawnattr_destroy(&attributes_);
    }
    TSpawnSetup(const TSpawnSetup&) = delete;
    TSpawnSetup& operator=(const TSpawnSetup&) = delete;

    // The dup2 actions give the child the pipe write ends as descriptors 1 and 2. The originals
    // carry O_CLOEXEC and close at exec, so the child keeps only 1 and 2.
    bool Prepare(int outputFd, int errorFd) {
        if (!okay_) return false;
        sigset_t none;
        sigset_t reset;
        sigemptyset(&none);
        sigemptyset(&reset);
        // This program may ignore a broken pipe; the child must get the usual behaviour.
        sigaddset(&reset, SIGPIPE);
        // Its own process group: a time-out kills what the program started as well.
        return ::posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0) == 0 &&
               ::posix_spawn_file_actions_adddup2(&actions_, outputFd, 1) == 0 &&
               ::posix_spawn_file_actions_adddup2(&actions_, errorFd, 2) == 0 &&
               ::posix_spawnattr_setflags(
                   &attributes_,
                   static_cast<short>(POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF)) == 0 &&
               ::posix_spawnattr_setpgroup(&attributes_, 0) == 0 &&
               ::posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
               ::posix_spawnattr_setsigdefault(&attributes_, &reset) == 0;
    }
    const posix_spawn_file_actions_t* Actions() const { return &actions_; }
    const posix_spawnattr_t* Attributes() const { return &attributes_; }

private:
    bool okay_ = false;
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
};

// Only the read end becomes non-blocking; the write end is for the child.
bool MakePipe(TFileDescriptor& readEnd, TFileDescriptor& writeEnd) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    readEnd = TFileDescriptor(fds[0]);
    writeEnd = TFileDescriptor(fds[1]);
    return ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK) == 0;
}

// Signals the whole group, then the child itself as well.
void KillGroup(pid_t pid) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
}

int WaitBlocking(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return ExitCodeOf(status);
}

} // namespace

bool RunCommandWithTimeOut(const std::string& program, const std::vector<std::string>& arguments,
                           const TRunLimits& limits, TProgramRun& run) {
    run = TProgramRun{};
    TStream streams[2];
    streams[0].Kept = &run.Output;
    streams[1].Kept = &run.ErrorOutput;
    TFileDescriptor outputWrite, errorWrite;
    if (!MakePipe(streams[0].Fd, outputWrite) || !MakePipe(streams[1].Fd, errorWrite)) return false;

    std::vector<char*> argv = SpawnArguments(program, arguments);

    pid_t pid = 0;
    {
        TSpawnSetup setup;
        if (!setup.Prepare(outputWrite.Get(), errorWrite.Get())) return false;
        if (::posix_spawn(&pid, program.c_str(), setup.Actions(), setup.Attributes(), argv.data(), environ) != 0)
            return false;
    }
    // The parent must drop its write ends, or the read ends would never reach end of file while
    // this process still holds a writer.
    run.Started = true;
    outputWrite.Close();
    errorWrite.Close();

    const TClock::time_point start = TClock::now();
    // A negative time-out is clamped to 0, which is already past at the first check, so the
    // program is killed at once.
    const std::optional<TClock::time_point> deadline =
        limits.TimeOutMs
            ? std::optional(start + std::chrono::milliseconds(std::max<std::int64_t>(0, *limits.TimeOutMs)))
            : std::nullopt;
    // Without a deadline this is always kTurnMs and never reaches 0. ceil keeps 0.3 ms left at 1,
    // so the run is not cut short early.
    const auto timeLeftMs = [&]() -> std::int64_t {
        if (!deadline) return kTurnMs;
        return std::chrono::ceil<std::chrono::milliseconds>(*deadline - TClock::now()).count();
    };
    // The child is reaped after the kill so that no zombie remains.
    const auto timeOut = [&] {
        KillGroup(pid);
        WaitBlocking(pid);
        run.TimedOut = true;
        run.ExitCode = kTimedOutExitCode;
        return false;
    };

    int status = 0;
    bool ended = false;
    while (streams[0].Fd.Valid() || streams[1].Fd.Valid()) {
        const std::int64_t left = timeLeftMs();
        if (left <= 0) return timeOut();
        // Only open streams are polled; order maps each poll slot back to its stream.
        pollfd watched[2];
        nfds_t count = 0;
        TStream* order[2];
        for (TStream& stream : streams) {
            if (!stream.Fd.Valid()) continue;
            watched[count] = pollfd{stream.Fd.Get(), POLLIN, 0};
            order[count++] = &stream;
        }
        // With 250 ms left a turn waits 100 ms; with 40 ms left it waits 40 ms.
        const int ready = ::poll(watched, count, static_cast<int>(std::min<std::int64_t>(left, kTurnMs)));
        // A poll error leaves the loop with ended false, so the end is then awaited by the waitpid
        // loop below.
        if (ready < 0 && errno != EINTR) break;
        for (nfds_t i = 0; ready > 0 && i < count; ++i)
            if (watched[i].revents != 0) ReadChunk(*order[i], limits.OutputCap, run.OutputCut);
        // Something the program started may hold its streams open after it ended: its end is what counts.
        const pid_t waited = ::waitpid(pid, &status, WNOHANG);
        if (waited == pid) {
            ended = true;
            for (TStream& stream : streams)
                Drain(stream, limits.OutputCap, run.OutputCut);
            break;
        }
    }
    // Both streams closed before the end was seen: waitpid is polled, with sleeps of at most 5 ms,
    // cut short by the deadline.
    if (!ended) {
        while (true) {
            const pid_t waited = ::waitpid(pid, &status, WNOHANG);
            if (waited == pid) break;
            // A waitpid error returns false with Started set and ExitCode still -1.
            if (waited < 0 && errno != EINTR) return false;
            const std::int64_t left = timeLeftMs();
            if (left <= 0) return timeOut();
            std::this_thread::sleep_for(
                std::min<std::chrono::milliseconds>(kExitPoll, std::chrono::milliseconds(left)));
        }
    }
    run.ExitCode = ExitCodeOf(status);
    return run.ExitCode == 0;
}

namespace {

// The output is moved out of run, not copied.
std::string OutputOrRaise(bool succeeded, const std::string& program, TProgramRun& run, bool ignoreFailure) {
    if (!succeeded && !ignoreFailure) throw EFileLauncherException(program);
    return std::move(run.Output);
}

} // namespace

// TRunLimits{} sets no time-out and the default cap.
std::string TFileLauncher::RunProgram(const std::string& program, const std::string& argument) {
    return Run(program, {argument}, false);
}

std::string TFileLauncher::RunProgramList(const std::string& program, const std::vector<std::string>& arguments) {
    return Run(program, arguments, false);
}

std::string TFileLauncher::Run(const std::string& program, const std::vector<std::string>& arguments,
                               bool ignoreFailure) {
    TProgramRun run;
    const bool succeeded = RunCommandWithTimeOut(program, arguments, TRunLimits{}, run);
    return OutputOrRaise(succeeded, program, run, ignoreFailure);
}

std::string TFileLauncher::RunProgramArgs(const std::string& program, const std::vector<std::string>& arguments,
                                          std::int64_t timeOutMs, bool ignoreFailure) {
    TProgramRun run;
    TRunLimits limits;
    limits.TimeOutMs = timeOutMs;
    const bool succeeded = RunCommandWithTimeOut(program, arguments, limits, run);
    return OutputOrRaise(succeeded, program, run, ignoreFailure);
}

// stat follows symbolic links, and access checks execute permission for the real user and group
// ids.
bool IsExecutableFile(const std::string& path) {
    struct stat facts {};
    return !path.empty() && ::stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::string FindProgramOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    // A name that contains '/' is a path, not something to look up, and gives an empty result, as
    // does a missing PATH.
    if (!path || name.empty() || name.find('/') != std::string::npos) return {};
    std::string_view folders(path);
    while (!folders.empty()) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        // "/usr/bin::/bin" yields "/usr/bin", "" (skipped) and "/bin"; the last entry has no colon
        // after it, so folders becomes empty and the loop ends.
        folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
        if (folder.empty()) continue;
        std::string candidate(folder);
        // "/opt/" with "tool" gives "/opt/tool"; "/opt" gets the slash added first.
        if (candidate.back() != '/') candidate += '/';
        candidate += name;
        if (IsExecutableFile(candidate)) return candidate;
    }
    return {};
}

} // namespace qorv
