/*
 * Answers three questions about the running process from the system: its executable (the
 * /proc/self/exe link), the home folder the user database lists for the real user id, and whether
 * standard output is a terminal. It also starts programs with posix_spawn from an argument vector
 * built over the caller's strings. StartProgram returns as soon as the child exists and leaves its
 * reaping to a background task.
 */
#include "platform/Process.h"

#include "platform/Parallel.h"

#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace qorv {

std::string OwnExecutablePath() {
    std::error_code ec;
    // The error_code form of read_symlink is used so that a missing or unreadable link gives an
    // empty string instead of an exception.
    std::string path = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec) return {};
    return path;
}

std::string AccountHomeFolder() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? std::string(entry->pw_dir) : std::string();
}

bool StandardOutputIsTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

std::vector<char*> SpawnArguments(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // exec-style calls find the end of argv only by this null pointer.
    argv.push_back(nullptr);
    return argv;
}

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv = SpawnArguments(program, arguments);
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0) return false;
    // The child must never wait for, or take, what someone types at this program.
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // posix_spawn reports failure through its return value, an error number, rather than through
    // errno.
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    // Reaped in the background, so that no finished child lingers as a zombie.
    RunInBackground([pid] { ::waitpid(pid, nullptr, 0); }).Detach();
    return true;
}

} // namespace qorv
