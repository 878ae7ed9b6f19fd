#include "platform/ReplacementFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace qorv {

namespace {

// A fresh name is tried this many times before the folder is taken to be unusable.
constexpr unsigned kMaxNameAttempts = 100;
// The new file's name: the target's, this mark, the writer's process number, "-" and the attempt.
constexpr std::string_view kTemporaryMark = ".tmp";

std::string TemporaryName(const std::string& target, unsigned attempt) {
    return target + std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" + std::to_string(attempt);
}

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process number in a new file's name for a target ending in suffix; 0 for any other name.
pid_t WriterOf(std::string_view name, std::string_view suffix) {
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string_view::npos || mark <= suffix.size() ||
        name.substr(0, mark).substr(mark - suffix.size()) != suffix)
        return 0;
    const std::string_view tail = name.substr(mark + kTemporaryMark.size());
    const std::size_t dash = tail.find('-');
    if (dash == std::string_view::npos || !AllDigits(tail.substr(0, dash)) || !AllDigits(tail.substr(dash + 1)))
        return 0;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(tail.data(), tail.data() + dash, pid);
    return error == std::errc() && end == tail.data() + dash ? pid : 0;
}

std::string ResolveTarget(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        std::error_code ec;
        const std::filesystem::path target = std::filesystem::weakly_canonical(path, ec);
        if (!ec) return target.string();
    }
    return path;
}

} // namespace

TReplacementFile::~TReplacementFile() {
    if (replaced_ || temporary_.empty()) return;
    const TErrnoKept kept;
    fd_ = TFileDescriptor();
    ::unlink(temporary_.c_str());
}

bool TReplacementFile::Open(const std::string& path) {
    target_ = ResolveTarget(path);
    // Beside the target, so that the rename stays within one file system.
    for (unsigned attempt = 0; !fd_.Valid(); ++attempt) {
        const std::string name = TemporaryName(target_, attempt);
        fd_ = TFileDescriptor(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd_.Valid())
            temporary_ = name;
        else if (errno != EEXIST || attempt >= kMaxNameAttempts)
            return false;
    }
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0) ::fchmod(fd_.Get(), old.st_mode & 07777);
    return true;
}

bool TReplacementFile::Write(std::string_view bytes) {
    return WriteAllBytes(fd_.Get(), bytes);
}

bool TReplacementFile::Flush() {
    if (::fsync(fd_.Get()) != 0) return false;
    return fd_.Close();
}

bool TReplacementFile::Replace() {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
    replaced_ = true;
    // The content is already safe either way; this makes the rename itself survive a power failure.
    SyncFolderOf(target_);
    return true;
}

void RemoveAbandonedReplacementFiles(const std::string& folder, std::string_view suffix) {
    const TErrnoKept kept;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> gone;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t writer = WriterOf(entry->d_name, suffix);
        // A number no process has now; one that some process has may be the writer's, still writing.
        if (writer > 0 && writer != ::getpid() && ::kill(writer, 0) != 0 && errno == ESRCH)
            gone.emplace_back(entry->d_name);
    }
    for (const std::string& name : gone) {
        struct stat info {};
        if (::fstatat(::dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            ::unlinkat(::dirfd(dir), name.c_str(), 0);
    }
    ::closedir(dir);
}

} // namespace qorv
