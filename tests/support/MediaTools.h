// Runs the command-line tools that make real media files for reader tests (ffmpeg) and the one that reads them as
// the oracle (exiftool). A test skips its case when a tool is missing.
#pragma once

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qorv::test {

struct ToolResult {
    bool Started = false;
    int ExitCode = -1;
    std::string Output; // standard output; standard error is dropped
};

// Runs program (looked up in PATH) with the arguments, no shell in between, standard input from /dev/null.
inline ToolResult RunTool(const std::string& program, const std::vector<std::string>& arguments) {
    ToolResult result;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return result;
    }
    result.Started = true;
    char buffer[65536];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        result.Output.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// True when program is found in PATH.
inline bool HasTool(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// `exiftool -j -n <path>`: the object of the one file; an empty object when exiftool fails.
inline nlohmann::json ExifToolNumbers(const std::string& path) {
    const ToolResult run = RunTool("exiftool", {"-j", "-n", path});
    if (!run.Started || run.ExitCode != 0) return nlohmann::json::object();
    const nlohmann::json parsed = nlohmann::json::parse(run.Output, nullptr, false);
    if (!parsed.is_array() || parsed.empty()) return nlohmann::json::object();
    return parsed[0];
}

} // namespace qorv::test
