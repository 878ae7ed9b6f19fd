// Work that must meet a refusal the kernel gives an ordinary user (a folder it may not list) also where the tests
// run as root, whom no mode bit refuses: the work runs in a forked child that, when it is root, becomes the user
// nobody first.
#pragma once

#include <cerrno>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qorv::test {

// The user and group nobody and nogroup.
inline constexpr uid_t kNobodyUser = 65534;
inline constexpr gid_t kNobodyGroup = 65534;

// Lets every user read the tree's files and list and enter its folders (what a usual umask gives, made sure of).
inline void LetOthersRead(const std::string& tree) {
    namespace fs = std::filesystem;
    const auto open = [](const fs::path& path, bool folder) {
        const fs::perms read = fs::perms::group_read | fs::perms::others_read;
        const fs::perms enter = fs::perms::group_exec | fs::perms::others_exec;
        fs::permissions(path, folder ? read | enter : read, fs::perm_options::add);
    };
    open(tree, true);
    for (const auto& entry : fs::recursive_directory_iterator(tree))
        if (!entry.is_symlink()) open(entry.path(), entry.is_directory());
}

// What work answers when it runs as an ordinary user in a forked child: a root process becomes nobody first. Whatever
// work is to reach must let others in, up from the root folder: a TempDir made in the system's temporary folder (not
// in the tests' own root, which is its owner's alone), opened with LetOthersRead. The child is a copy of
// this process with only the calling thread, so work must not wait for another thread (the pools' threads are not
// there). An exception work raises is answered as "exception: " and its text. nullopt when the child could not
// become nobody or died before it answered.
inline std::optional<std::string> AnswerAsOrdinaryUser(const std::function<std::string()>& work) {
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobodyGroup) != 0 || ::setuid(kNobodyUser) != 0))
            ::_exit(1);
        std::string answer;
        try {
            answer = work();
        } catch (const std::exception& error) {
            answer = std::string("exception: ") + error.what();
        }
        for (std::size_t written = 0; written < answer.size();) {
            const ssize_t part = ::write(channel[1], answer.data() + written, answer.size() - written);
            if (part < 0 && errno == EINTR) continue;
            if (part <= 0) ::_exit(1);
            written += static_cast<std::size_t>(part);
        }
        // Without the exit handlers: they belong to the parent (the leak check among them).
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string answer;
    char buffer[4096];
    for (;;) {
        const ssize_t part = ::read(channel[0], buffer, sizeof buffer);
        if (part < 0 && errno == EINTR) continue;
        if (part <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(part));
    }
    ::close(channel[0]);
    if (child < 0) return std::nullopt;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return answer;
}

} // namespace qorv::test
